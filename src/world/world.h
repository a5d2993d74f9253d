// The world store's program-wide variables: the room record, the current
// and previous position, the file name of the next room read or written,
// and the item store.
#pragma once

#include <array>

#include "console/text.h"
#include "world/names.h"
#include "world/seen_files.h"

// The room record: title line with markers, four description lines, the
// exits north, south, east, west, up, down, and the room's Itemlist. One
// value, so a room is held back and put again by one assignment.
struct RoomRecord {
  Text80 Line1, Line2, Line3, Line4, Line5, Line6, Line7, Line8, Line9, Line10, Line11, Line12;
};

struct World {
  RoomRecord record;
  Text80 Position, Oldposition;
  Text20 FileName;
  std::array<Text80, 24> Items;
  NameIndex names;
  SeenFiles seen;  // the files an edit of this turn may write over
};

// Record line n, 1 to 12.
Text80& RoomLine(RoomRecord& r, int n);
const Text80& RoomLine(const RoomRecord& r, int n);
