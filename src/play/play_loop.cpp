/*
 * Runs the game turn by turn: load the room, let its title set the darkness, show it, then parse
 * one command, until Quit is set. State carries the data between the steps; a turn that leaves
 * Position equal to Oldposition can end in CantGo. A TurnStart copy, renewed once the room is
 * shown, lets a run that is cut short put the player back.
 */
#include "play/play_loop.h"

#include "console/run_end.h"
#include "play/callbacks.h"
#include "play/dark_room.h"
#include "play/parser.h"
#include "play/state.h"
#include "play/tunes.h"
#include "world/room.h"

namespace {

const char* const kCantGo[] = {
    "             You can't go there !",
    "             You can't go that way...",
    "             You cannot go that way...",
    "             You blunder into something and stumble back...",
    "             You can't go that way...",
    "             You sit down and rest a minute...",
    "             When was the last time you prayed ?",
    "             You stop...",
    "             You go back and forth...",
    "             You stop and breathe heavily... ",
};
const char* const kCantGoOther = " You can't go that way...";

// Where the player stood when the turn began, so that a run cut short (the
// end of input, a room without a name to load) ends as Q would have there.
struct TurnStart {
  RoomRecord record;
  Text80 position;
};

TurnStart Remember(const World& w) {
  return {w.record, w.Position};
}

void Restore(World& w, const TurnStart& t) {
  w.record = t.record;
  w.Position = t.position;
}

}  // namespace

void PlayLoop(State& s) {
  World& w = s.world;
  Play& p = s.play;
  p.Quit = false;
  TurnStart start = Remember(w);
  do {
    try {
      GetRoom(s.io, w, w.Position);
    } catch (const EmptyRoomName&) {
      // Left without a position by the turn before (UNR goes up first):
      // the player is still where that turn began.
      Restore(w, start);
      p.Quit = true;
      return;
    }
    // The order matters: DARK with LIGHT ends lit, and TOGGLE flips whatever those two left.
    if (Contains(w.record.Line1, "DARK")) p.Dark = true;
    if (Contains(w.record.Line1, "LIGHT")) p.Dark = false;
    if (Contains(w.record.Line1, "TOGGLE")) p.Dark = !p.Dark;
    if (!p.Dark)
      SeeRoom(s);
    else
      DarkRoom(s);
    // ParseInput sets Oldposition, so a tune plays on arrival and not again while the player
    // stays.
    if (!(w.Position == w.Oldposition)) {
      if (Contains(w.record.Line1, "FLUTE")) PlayFlute(s);
      if (Contains(w.record.Line1, "BAD")) PlayBad(s);
    }
    // Taken after the load, so record and position belong to the same room when they are put back.
    start = Remember(w);
    try {
      ParseInput(s);
      // Inside the try, since its key wait can also meet the end of input.
      if (w.Position == w.Oldposition && !p.Quit && !Contains(p.InputLine, "H")) CantGo(s);
    } catch (const EndOfInput&) {
      Restore(w, start);
      p.Quit = true;
    } catch (const EmptyRoomName&) {
      Restore(w, start);
      p.Quit = true;
    }
  } while (!p.Quit);
}

void CantGo(State& s) {
  Console& con = s.io.con;
  Play& p = s.play;
  con.Clear();
  for (int i = 0; i < 7; ++i) con.NewLine();
  // The count wraps from 32767 to -32768, which takes kCantGoOther.
  p.CantGoCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(p.CantGoCount) + 1u);
  if (p.Complain) {
    // Counts 1 to 10 pick entries 0 to 9 of kCantGo; 11 to 20 get kCantGoOther.
    int n = p.CantGoCount;
    con.WriteLine(n >= 1 && n <= 10 ? kCantGo[n - 1] : kCantGoOther);
    WaitKey(s);
    if (p.CantGoCount == 20) p.CantGoCount = 0;
  }
  p.Complain = true;
}

void WaitKey(State& s) {
  s.play.LastKey = s.io.con.ReadKey();
  s.play.Complain = false;
}

void SeeRoom(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  s.io.Trace("SeeRoom");
  con.Clear();
  for (int i = 0; i < 7; ++i) con.NewLine();
  for (const Text80* line : {&w.record.Line2, &w.record.Line3, &w.record.Line4, &w.record.Line5})
    con.WriteLine(*line);
  for (int i = 0; i < 4; ++i) con.NewLine();
}
