// The map as a picture's data: each room's cell on a compass grid (north
// up, east right) and each edge's kind, for the DOT writer, the JSON map
// and any other front end. No threads and no system calls: it runs where
// the world map was read, through whatever disk fed it.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "map/world_map.h"

struct LayoutNode {
  std::uint32_t room = kNoRoom;       // the map's id; kNoRoom for a missing name
  std::string file;                   // the room's file, or the missing name as written
  std::string title;                  // the title line as the file holds it (markers kept)
  int x = 0, y = 0;                   // the cell: x grows east, y grows south
  int component = 0;                  // 0 the main map, then the rooms laid beside it
  bool start = false;                 // the room of Vorlan.cfg's position
  bool reached = false;               // a way in of the program leads here
  bool missing = false;               // a name that opens no room
  bool own_file = false;              // one of the program's own files, reached by a link
  std::vector<std::string> named_by;  // "start" and the commands that lead here by name
};

enum class EdgeKind {
  kTwoWay,  // an exit and the opposite exit back: one edge, arrows both ways
  kOneWay,  // an exit with no exit back
  kBent,    // an exit answered by another exit than the opposite one
  kUpDown,  // up or down (with or without its way back), drawn as a short stub
  kTake,    // TAKE answers
  kLook,    // LOOK, and LOOK answered READ... or UNR...
  kRead,    // READ, and UNR (label tells)
  kMarker,  // a "*" or "@" no command follows
};

struct LayoutEdge {
  std::uint32_t from = 0, to = 0;  // node indices
  EdgeKind kind = EdgeKind::kOneWay;
  int exit = -1;         // exits: from's exit, 0 to 5 north to down
  int back = -1;         // exits: to's exit back to from, or -1
  bool straight = true;  // compass exits: to's cell lies that way, next to from's
  bool missing = false;  // to is a missing name
  std::string label;     // one line per command, "\n" between them
};

struct MapLayout {
  std::vector<LayoutNode> nodes;  // the rooms in the map's order, then the missing names
  std::vector<LayoutEdge> edges;  // room by room in the map's order, exits first
  int width = 0, height = 0;      // cells: x from 0 to width - 1, y from 0 to height - 1
};

// Lays out the whole map. Rooms are placed from the start room (and then
// the rooms the program names itself) along their exits; a room whose cell
// is taken, or which two exits want in different places, goes to the
// nearest free cell that still lies the exit's way, and that exit is drawn
// bent. Rooms no exit connects to the main map form further components,
// laid beside it; the missing names sit next to the first room naming them.
MapLayout LayOut(const WorldMap& map);

// The kind's word in the JSON map: "two-way", "one-way", "bent", "up-down",
// "take", "look", "read", "marker".
const char* EdgeKindWord(EdgeKind kind);

// What a name that opens no room is drawn as: one node per key of the
// name's first 20 characters, which is all the lookup reads.
std::string MissingKey(std::string_view name);
