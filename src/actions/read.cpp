// READ and UNR turn the pages of a book: a page is a room whose item list
// holds "READ". Unlike TAKE and LOOK they load and show the target at once,
// so a target without a room file is reported.
#include "actions/actions.h"
#include "actions/stayed.h"
#include "play/callbacks.h"
#include "play/state.h"
#include "world/room.h"

namespace {

void TurnPage(State& s, void (*marker)(State&), const char* nothing) {
  Console& con = s.io.con;
  World& w = s.world;
  Play& p = s.play;
  Actions& a = s.actions;
  w.Oldposition = w.Position;
  s.io.Trace("ReadItem");
  p.InputLine.clear();
  con.NewLine();
  a.ItemsUpper = UpperCase(w.record.Line12);
  if (Contains(a.ItemsUpper, "READ")) {
    // Eight characters, never empty: GetRoom is not asked to end the run.
    marker(s);
    GetRoom(s.io, w, w.Position);
    SeeRoom(s);
  }
  SayIfStayed(s, nothing);
  if (s.io.Debug) {
    con.WriteLine("Itemlist = " + a.ItemsUpper.str());
    con.WriteLine("Debug1");
    con.WriteLine("Debug2");
    con.WriteLine("Debug3");
    con.WriteLine("DEBUG After ReadItem ...");
    con.WriteLine("Oldposition = " + w.Oldposition.str());
    con.WriteLine("Position = " + w.Position.str());
    con.WriteLine("Press a key to continue...");
    con.ReadLine();
  }
}

}  // namespace

void ReadItem(State& s) {
  TurnPage(s, Starword, "You find nothing to read! ");
}

void UnReadItem(State& s) {
  TurnPage(s, Atword, "You fume with impatience !  ");
}
