// PRAY sends the player to HEAVEN or HELL by the name prayed to; cursing
// only earns an answer.
#include "actions/actions.h"
#include "actions/stayed.h"
#include "play/callbacks.h"
#include "play/state.h"
#include "world/named_rooms.h"

#ifndef VORLAN_PRAYER_URL
#error "the build sets VORLAN_PRAYER_URL, the address PRAY points to"
#endif

std::string_view PrayerUrl() {
  return VORLAN_PRAYER_URL;
}

void Prayer(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  Play& p = s.play;
  s.io.Trace("Prayer");
  p.InputLine.clear();
  con.NewLine();
  // Taken before the rows are tried, so it holds the room the prayer was said in.
  w.Oldposition = w.Position;
  con.NewLine();
  con.Write("To Whom - (be specific!)   ?: ");
  p.InputLine = con.ReadLine();
  p.InputLine = UpperCase(p.InputLine);
  // There is no break, so a later match overwrites an earlier one: "DEVIL GOD" matches a row for
  // each name and ends in HELL.
  for (const Addressee& row : Addressees()) {
    if (Matches(p.InputLine, row.name, row.test)) w.Position = row.room;
  }
  s.io.Trace("Prayer");
  SayIfStayed(s, "If you like to pray, check out " + std::string(PrayerUrl()));
}

// Position is left alone, so the player stays wherever the parser had put them.
void Curse(State& s) {
  s.io.Trace("Curse");
  s.io.con.WriteLine("If you like to curse, you may go to hell!");
  WaitKey(s);
}
