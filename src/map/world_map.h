// The whole world as the player's commands find it: every room file of the
// folder, the links between rooms, and the start room of the settings file.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/disk.h"

enum class LinkKind {
  kExit,    // one of the six exits
  kRead,    // READ in a page: its "*" marker word
  kUnread,  // UNR in a page: its "@" marker word
  kLook,    // LOOK in a room with an Itemlist: its "*" marker word; in a
            // page also LOOK answered "READ..." or "UNR..." (via)
  kTake,    // TAKE of an object the Itemlist names (via): the eight
            // characters after the object's first letter in the title line
  kMarker,  // a "*" or "@" in a room that no command follows
};

struct MapRoom;

struct Link {
  LinkKind kind = LinkKind::kExit;
  int exit = 0;                 // kExit: 0 to 5, north, south, east, west, up, down
  char marker = 0;              // '*' or '@' for the marker links, else 0
  std::string via;              // kTake: the object; kLook: "READ" or "UNR" or empty
  std::string name;             // the room name as the room gives it
  std::string_view target;      // the file it opens (the map's own key); empty when none
  const MapRoom* to = nullptr;  // its room, when it opens one
  // The player can go along it.
  bool Followed() const { return kind != LinkKind::kMarker; }
};

struct MapRoom {
  std::string file;
  // The record as the player loads it, but for the description's lines 3
  // to 5, which nothing here shows (a million rooms' worth is large).
  std::array<std::string, 12> lines;
  bool page = false;      // the upper-cased Itemlist holds READ
  bool room_file = true;  // false: one of the program's own files, reached by a link
  int line_count = 0;     // counted up to kMostLinesCounted
  std::vector<std::pair<int, std::size_t>> long_lines;  // line number, length
  int read_error = 0;  // the system's code when reading failed part way
  std::vector<Link> links;
  bool reached = false;
  std::vector<std::string> named_by;  // "start" and the commands that lead here by name
};

constexpr int kMostLinesCounted = 9999;
constexpr std::size_t kLongestLine = 80;

struct StartRoom {
  bool settings_file = false;  // "Vorlan.cfg" opened
  int counter_error = 0;       // the run-time error its line 1 gives, or 0
  std::string position;        // its line 2, as the player reads it
  std::string room;            // the file the position opens, or empty
};

struct WorldMap {
  WorldMap() = default;
  // Links point into the keys of rooms: moved, never copied.
  WorldMap(WorldMap&&) = default;
  WorldMap& operator=(WorldMap&&) = default;
  WorldMap(const WorldMap&) = delete;
  WorldMap& operator=(const WorldMap&) = delete;

  std::map<std::string, MapRoom, std::less<>> rooms;  // by file name
  StartRoom start;
};

// Exit names, north to down: "north" and "N" for exit 0.
const char* ExitWord(int exit);
const char* ExitLetter(int exit);
int OppositeExit(int exit);

// Reads the folder without writing anything to it.
WorldMap ReadWorldMap(Disk& disk);
