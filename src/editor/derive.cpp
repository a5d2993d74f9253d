#include "editor/dialogue.h"
#include "editor/edit_write.h"
#include "editor/editor.h"
#include "play/state.h"
#include "world/room.h"

void Justlike(State& s) {
  World& w = s.world;
  Editor& e = s.editor;
  s.play.Complain = false;
  e.Memo = "This is Just like + Position " + Ask(s, "Memo:", Style::kSameLine);
  w.Position = Ask(s, "Room to Copy", Style::kLineEnd);
  // A source without a file leaves the current room in the record: that is
  // what gets copied.
  w.seen.GetRoomSeen(s.io, w, w.Position);
  ZeeOut(s);
  AskFileName(s, "Save As File Name(8 Char):", Style::kLineEnd);
  w.record.Line1 = w.FileName.str() + "$" + w.record.Line1.str();
  WriteEdit(s, {Hold(s)});
}

void NextRoom(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  Editor& e = s.editor;
  s.play.Complain = false;
  w.seen.GetRoomSeen(s.io, w, w.Position);
  con.WriteLine("Room next to" + w.Position.str());
  std::string memo = Ask(s, "Memo:", Style::kSameLine);
  e.Memo = "Nextroom " + w.Position.str() + " " + memo;
  AskFileName(s, "Save As File Name(8 Char):", Style::kLineEnd);
  w.record.Line1 = w.FileName;
  if (w.FileName.empty()) {
    // The copy goes to the console, and there is no file to read back.
    MakeAddFile(s.io, w);
    GetRoom(s.io, w, w.record.Line1);
  }
  // The copy is written just before the room of the dialogue, once that is
  // approved, so a run cut short inside the dialogue leaves no file. The
  // record already holds what reading the copy back would give.
  RoomDialogue(s, Hold(s));
}
