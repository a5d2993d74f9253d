// Room files: twelve lines, each ended by CR LF.
#pragma once

#include <string>
#include <string_view>

#include "console/io.h"
#include "world/world.h"

// GetRoom was asked for a room without a name: the run ends there, as Q
// ends it.
struct EmptyRoomName {};

// Loads the room file of that name into the record. A file that does not
// open puts Position back to Oldposition and leaves the record as it was.
// An empty name throws EmptyRoomName.
void GetRoom(Io& io, World& w, std::string_view name);

// Writes the record to the file FileName (to the console when FileName is
// empty). A failed write ends the run with exit code 4, the old file whole.
void MakeAddFile(Io& io, World& w);

// The twelve record lines as a room file.
std::string RoomFileText(const World& w);
