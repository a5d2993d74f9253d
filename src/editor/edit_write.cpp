#include "editor/edit_write.h"

#include "play/callbacks.h"
#include "play/state.h"
#include "world/room.h"

std::string ChangedFileMessage(std::string_view name) {
  return "File " + std::string(name) + " was changed by another program since it was read.";
}

void WriteEdit(State& s, const std::vector<HeldRoom>& rooms) {
  World& w = s.world;
  Console& con = s.io.con;
  // All are checked before any is written, so an edit is written whole or
  // not at all.
  for (const HeldRoom& room : rooms) {
    if (room.FileName.empty() || !w.seen.Changed(s.io.disk, w.names, room.FileName.view()))
      continue;
    con.NewLine();
    con.WriteLine(ChangedFileMessage(room.FileName.view()));
    con.WriteLine(kEditNotWritten);
    con.WriteLine("Press a key to continue...");
    WaitKey(s);
    throw EditRefused{};
  }
  for (const HeldRoom& room : rooms) {
    w.FileName = room.FileName;
    w.record = room.record;
    MakeAddFile(s.io, w);
    // The run's own write: a later write of the same file goes over it.
    w.seen.Wrote(s.io.disk, w.names, w.FileName.view(), RoomFileText(w));
  }
}
