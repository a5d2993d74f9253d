/*
 * Moves a room between its file and the record in World. GetRoom fills the record line by line
 * through TextReader, while MakeAddFile builds the text with RoomFileText and replaces the file.
 * Both work on w.FileName, which GetRoom sets and MakeAddFile takes as it stands.
 */
#include "world/room.h"

#include "console/run_end.h"
#include "world/room_format.h"
#include "world/text_file.h"

namespace {

// Record line n sits at index n - 1, so n outside 1 to 12 reads past the table.
constexpr Text80 RoomRecord::*kLines[kRoomLines] = {
    &RoomRecord::Line1, &RoomRecord::Line2,  &RoomRecord::Line3,  &RoomRecord::Line4,
    &RoomRecord::Line5, &RoomRecord::Line6,  &RoomRecord::Line7,  &RoomRecord::Line8,
    &RoomRecord::Line9, &RoomRecord::Line10, &RoomRecord::Line11, &RoomRecord::Line12};

}  // namespace

Text80& RoomLine(RoomRecord& r, int n) {
  return r.*kLines[n - 1];
}
const Text80& RoomLine(const RoomRecord& r, int n) {
  return r.*kLines[n - 1];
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
  // A file with fewer lines gives empty ones here, so nothing of the room loaded before stays in
  // the record.
  for (int n = 1; n < kRoomLines; ++n) RoomLine(w.record, n) = reader.ReadLine(kRoomLineLength);
  w.record.Line12 = reader.ReadLastLine(kRoomLineLength);
}

std::string RoomFileText(const World& w) {
  std::string text;
  for (int n = 1; n <= kRoomLines; ++n) {
    text += FileLine(RoomLine(w.record, n).view());
    text += "\r\n";
  }
  return text;
}

void MakeAddFile(Io& io, World& w) {
  io.Trace("MakeAddFile");
  if (w.FileName.empty()) {
    for (int n = 1; n <= kRoomLines; ++n) io.con.WriteLine(RoomLine(w.record, n));
    return;
  }
  if (ReplaceWorldFile(io.disk, w.names, w.FileName, RoomFileText(w)) != 0) {
    io.con.WriteLine("Error in Opening File " + w.FileName.str());
    throw RunEnd::Exit(4);
  }
}
