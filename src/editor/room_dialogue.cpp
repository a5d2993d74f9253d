/*
 * Asks for a room or a book page, shows it and asks again until the author approves. The answers
 * gather in the world's FileName and record, which ShowRoom prints and Hold picks up. WriteEdit is
 * reached only after approval.
 */
#include "editor/dialogue.h"
#include "editor/edit_write.h"
#include "editor/editor.h"
#include "play/state.h"
#include "world/room.h"

// Makefive changes the same record between calls, so each result must stand for the world at the
// moment of its call.
HeldRoom Hold(const State& s) {
  return {s.world.FileName, s.world.record};
}

void RoomDialogue(State& s, const std::optional<HeldRoom>& held) {
  Editor& e = s.editor;
  e.Accepted = false;
  s.play.Complain = false;
  do {
    s.io.con.WriteLine(e.Memo);
    AskRoom(s, "FILE AS... (8 Char)", "Describe (1 of 4)");
    ShowRoom(s);
    e.Accepted = Approve(s, "Is Room OK ?");
  } while (!e.Accepted);
  // A room held earlier goes first, in the same write as the new one.
  if (held)
    WriteEdit(s, {*held, Hold(s)});
  else
    WriteEdit(s, {Hold(s)});
}

void ModifyRoom(State& s) {
  RoomDialogue(s, std::nullopt);
}

void Writebook(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  Editor& e = s.editor;
  e.Accepted = false;
  s.play.Complain = false;
  do {
    con.WriteLine("Book = " + w.record.Line1.str());
    AskFileName(s, "This page will be Filed As (8 Char)", Style::kLineEnd);
    // Starting again from the bare name keeps a refused title out of the next try. Page1 with
    // target Next, asked in Hall, ends as "Page1*Next        @Hall".
    w.record.Line1 = w.FileName;
    w.record.Line2 = Ask(s, "Describe Page Line 1 (1 of 4)", Style::kLineEnd);
    w.record.Line3 = Ask(s, "Describe Page Line 2 (2 of 4)", Style::kLineEnd);
    w.record.Line4 = Ask(s, "Describe Page Line 3 (3 of 4)", Style::kLineEnd);
    w.record.Line5 = Ask(s, "Describe Page Line 4 (4 of 4)", Style::kLineEnd);
    e.ReadTo = Ask(s, "READ TO..", Style::kSameLine);
    // The eight spaces keep a short READ target clear of the "@" part.
    w.record.Line1 = w.record.Line1.str() + "*" + e.ReadTo.str() + "        @" + w.Position.str();
    // By ZeeOut's help, Read follows the star word of Line1 only if this word is in Line12.
    w.record.Line12 = "READ";
    ShowRoom(s);
    e.Accepted = Approve(s, "Is Page OK ?");
  } while (!e.Accepted);
  WriteEdit(s, {Hold(s)});
}

void ShowRoom(State& s) {
  Console& con = s.io.con;
  const World& w = s.world;
  con.Clear();
  s.io.Trace("ShowRoom");
  con.WriteLine(w.record.Line1);
  con.NewLine();
  for (int n = 2; n <= 5; ++n) con.WriteLine(RoomLine(w.record, n));
  con.NewLine();
  for (int n = 6; n <= 12; ++n) con.WriteLine(RoomLine(w.record, n));
  con.NewLine();
  con.WriteLine("To be saved as : " + w.FileName.str());
  con.NewLine();
}
