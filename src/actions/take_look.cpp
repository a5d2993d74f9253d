// TAKE and LOOK: an answer found in the room's item list sends the player
// to a room named in the title line. Neither loads it; the next turn does.
#include "actions/actions.h"
#include "actions/stayed.h"
#include "play/state.h"

void TakeItem(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  Play& p = s.play;
  Actions& a = s.actions;
  s.io.Trace("TakeItem");
  p.InputLine.clear();
  con.NewLine();
  w.Oldposition = w.Position;
  con.NewLine();
  con.Write("TAKE WHAT ?: ");
  a.TakeWhat = con.ReadLine();
  a.TakeWhat = UpperCase(a.TakeWhat);
  // The item list stays in InputLine for the parser's later rows, so a
  // page (item list READ) is read at once.
  p.InputLine = UpperCase(w.record.Line12);
  if (Contains(p.InputLine, a.TakeWhat)) w.Position = Eightafter(a.TakeWhat, w.record.Line1);
  con.NewLine();
  SayIfStayed(s, "You can't take that.");
}

void LookatItem(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  Play& p = s.play;
  Actions& a = s.actions;
  w.Oldposition = w.Position;
  s.io.Trace("LookatItem");
  p.InputLine.clear();
  con.NewLine();
  a.ItemsUpper = UpperCase(w.record.Line12);
  con.NewLine();
  con.Write("What do you want to look at ?: ");
  // The answer stays in InputLine for the parser's later rows.
  p.InputLine = con.ReadLine();
  p.InputLine = UpperCase(p.InputLine);
  if (Contains(a.ItemsUpper, p.InputLine)) Starword(s);
  SayIfStayed(s, "You don't see anything interesting.");
}
