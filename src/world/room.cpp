#include "world/room.h"

#include "console/run_end.h"
#include "world/text_file.h"

Text80& RoomLine(World& w, int n) {
  Text80* lines[] = {&w.Line1, &w.Line2, &w.Line3, &w.Line4,  &w.Line5,  &w.Line6,
                     &w.Line7, &w.Line8, &w.Line9, &w.Line10, &w.Line11, &w.Line12};
  return *lines[n - 1];
}

const Text80& RoomLine(const World& w, int n) {
  return RoomLine(const_cast<World&>(w), n);
}

void ClearRecord(World& w) {
  for (int n = 1; n <= 12; ++n) RoomLine(w, n).clear();
}

void GetRoom(Io& io, World& w, std::string_view name) {
  w.FileName.clear();
  io.Trace("GetRoom");
  w.FileName = name;
  if (w.FileName.empty()) throw EmptyRoomName{};
  auto file = OpenWorldFile(io.disk, w.names, w.FileName);
  if (!file) {
    w.Position = w.Oldposition;
    return;
  }
  TextReader reader(*file, "GetRoom");
  for (int n = 1; n <= 11; ++n) RoomLine(w, n) = reader.ReadLine(80);
  w.Line12 = reader.ReadLastLine(80);
}

std::string RoomFileText(const World& w) {
  std::string text;
  for (int n = 1; n <= 12; ++n) {
    text += FileLine(RoomLine(w, n).view());
    text += "\r\n";
  }
  return text;
}

void MakeAddFile(Io& io, World& w) {
  io.Trace("MakeAddFile");
  if (w.FileName.empty()) {
    for (int n = 1; n <= 12; ++n) io.con.WriteLine(RoomLine(w, n));
    return;
  }
  if (ReplaceWorldFile(io.disk, w.names, w.FileName, RoomFileText(w)) != 0) {
    io.con.WriteLine("Error in Opening File " + w.FileName.str());
    throw RunEnd::Exit(4);
  }
}
