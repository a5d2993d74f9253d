/*
 * Turns one approved basic room into five numbered rooms linked in a row. AskRoom's answers stay
 * in the world's FileName and record, which the loop rewrites for each number and keeps with Hold.
 * WriteEdit gets all five in one call, after the last is built.
 */
#include <string>
#include <vector>

#include "editor/dialogue.h"
#include "editor/edit_write.h"
#include "editor/editor.h"
#include "play/callbacks.h"
#include "play/state.h"
#include "world/room.h"

void Makefive(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  Editor& e = s.editor;
  e.Accepted = false;
  do {
    AskRoom(s, "Give a base name: FILE AS... (7 Char)", "Temporarily Describe (1 of 4)", 5);
    ShowRoom(s);
    e.Accepted = Approve(s, "Is Basic Room OK ?");
    // A base name that fills FileName leaves no place for the room number:
    // all five rooms would land on one file.
    if (e.Accepted && w.FileName.size() >= Text20::kCapacity) {
      con.WriteLine("The base name is too long: at most " + std::to_string(Text20::kCapacity - 1) +
                    " characters, so that the room number fits.");
      e.Accepted = false;
    }
  } while (!e.Accepted);
  con.NewLine();
  con.WriteLine("Uplinks are South to start - you will modify later...");
  con.WriteLine("Write down the name of the base file for reference.");
  con.WriteLine("Press a key to continue...");
  WaitKey(s);
  // The loop overwrites FileName and Line2, so both are kept first; building on the live values
  // would name the second room Cave12.
  e.BaseName = w.FileName;
  e.MakeFiveLine2 = w.record.Line2;
  const std::string base = e.BaseName.str();
  std::vector<HeldRoom> rooms;
  for (int n = 1; n <= 5; ++n) {
    const std::string digit = std::to_string(n);
    w.FileName = base + digit;
    w.record.Line1 = base + digit;
    w.record.Line2 = e.MakeFiveLine2.str() + " Link #" + digit;
    // With base Cave, Cave3 gets Cave2 in Line6 and Cave4 in Line7; Cave1 leads back to
    // Oldposition, and Cave5 names itself in Line7.
    w.record.Line6 = n == 1 ? w.Oldposition.str() : base + std::to_string(n - 1);
    w.record.Line7 = base + std::to_string(n == 5 ? 5 : n + 1);
    rooms.push_back(Hold(s));
  }
  WriteEdit(s, rooms);
  con.WriteLine("Five files linked...");
  Pause(s);
}
