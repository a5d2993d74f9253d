// The whole world as the player's commands find it: every room file of the
// folder, the links between rooms, and the start room of the settings file.
//
// Worlds run to a million rooms, so the map keeps each room as one packed
// record in large blocks: the lines it shows, the names its title line and
// Itemlist give, and the room each link opens. A link is made again from the
// record whenever it is asked for; MapRoom is a room as a value, for a few
// rooms at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/disk.h"
#include "world/named_rooms.h"

enum class LinkKind {
  kExit,    // one of the six exits
  kRead,    // READ in a page: its "*" marker word
  kUnread,  // UNR in a page: its "@" marker word
  kLook,    // LOOK in a room with an Itemlist: its "*" marker word; in a
            // page also LOOK answered "READ..." or "UNR..." (via)
  kTake,    // TAKE answered with a piece of the Itemlist (via): the eight
            // characters after its first letter where the title line
            // holds it in capitals, else the title line's first eight
  kMarker,  // a "*" or "@" in a room that no command follows
};

constexpr std::uint32_t kNoRoom = 0xFFFFFFFFu;

// The texts are the map's own: they stay valid as long as the map.
struct Link {
  LinkKind kind = LinkKind::kExit;
  int exit = 0;                // kExit: 0 to 5, north, south, east, west, up, down
  char marker = 0;             // '*' or '@' for the marker links, else 0
  std::string_view via;        // kTake: the object; kLook: "READ" or "UNR" or empty
  std::string_view name;       // the room name as the room gives it
  std::string_view target;     // the file it opens; empty when none
  std::uint32_t to = kNoRoom;  // its room, when it opens one
  // kTake: an answer the author hardly meant (a letter inside a word, one
  // the title line does not hold, the blank answer): shown and followed
  // only when it opens a room.
  bool quiet = false;
  // The player can go along it.
  bool Followed() const { return kind != LinkKind::kMarker; }
};

constexpr int kMostLinesCounted = 9999;
constexpr std::size_t kLongestLine = 80;
// A line's length is counted up to this, and a longer one said to be "at
// least" this long: a sparse file's one line may run to terabytes.
constexpr std::size_t kLongestCounted = 100000000;

struct StartRoom {
  bool settings_file = false;  // "Vorlan.cfg" opened
  int counter_error = 0;       // the run-time error its line 1 gives, or 0
  std::string position;        // its line 2, as the player reads it
  std::string room;            // the file the position opens, or empty
};

class WorldMap {
 public:
  WorldMap();
  ~WorldMap();
  WorldMap(WorldMap&& o) noexcept;
  WorldMap& operator=(WorldMap&& o) noexcept;
  WorldMap(const WorldMap&) = delete;
  WorldMap& operator=(const WorldMap&) = delete;

  // Room ids run from 0 to Ids(), in byte order of the file names; only
  // those for which IsRoom holds are rooms of the map.
  std::uint32_t Ids() const { return static_cast<std::uint32_t>(entries_.size()); }
  bool IsRoom(std::uint32_t id) const;
  std::uint32_t RoomCount() const { return room_count_; }
  std::string_view File(std::uint32_t id) const;
  // Record line n, 1 to 12; lines 3 to 5 and 12 read as empty.
  std::string_view Line(std::uint32_t id, int n) const;
  // The Itemlist (line 12), upper-cased as TAKE compares it.
  std::string_view Items(std::uint32_t id) const;
  bool Page(std::uint32_t id) const;
  bool RoomFile(std::uint32_t id) const;
  bool Reached(std::uint32_t id) const;
  int LineCount(std::uint32_t id) const;
  int ReadError(std::uint32_t id) const;
  std::vector<std::pair<int, std::size_t>> LongLines(std::uint32_t id) const;
  std::vector<std::string> NamedBy(std::uint32_t id) const;
  // The room's links in a fixed order: exits north to down, the markers,
  // LOOK's answers, TAKE object by object; out is cleared first.
  void LinksOf(std::uint32_t id, std::vector<Link>& out) const;
  // The room each exit opens, north to down; kNoRoom for none.
  std::array<std::uint32_t, 6> ExitTargets(std::uint32_t id) const;
  // The rooms the program names itself that no file is found for, each
  // row of NamedRooms once, in its order.
  const std::vector<NamedRoom>& MissingNamed() const { return missing_named_; }
  // The start room's id, or kNoRoom.
  std::uint32_t StartId() const { return start_id_; }
  // The id of the room of that exact file name, or kNoRoom.
  std::uint32_t IdOf(std::string_view file) const;

  StartRoom start;

 private:
  friend class WorldMapReader;
  // Every name of the folder, a room or not (a folder, a file that does
  // not open): a lookup may find any of them.
  struct Entry {
    const char* name = nullptr;
    unsigned char* record = nullptr;  // null when not read
    std::uint16_t name_size = 0;
    std::uint16_t line_count = 0;
    std::uint8_t flags = 0;
  };
  // What few rooms have: long lines, a read error.
  struct Side {
    std::uint32_t id;
    int line;
    std::size_t value;
  };

  class Arena {
   public:
    char* Alloc(std::size_t n);
    // Takes over the other's blocks; what points into them stays valid.
    void Adopt(Arena&& other);

   private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, size_ = 0;
  };

  // The entry of that exact name, else of all entries of the key (the name
  // upper-cased without trailing spaces) the first in byte order.
  std::uint32_t Lookup(std::string_view exact, std::string_view key) const;

  std::vector<Entry> entries_;
  Arena arena_;
  std::vector<Side> long_lines_;                                 // by id
  std::vector<Side> read_errors_;                                // by id
  std::vector<std::pair<std::uint32_t, const char*>> named_by_;  // by id, then arrival
  std::vector<NamedRoom> missing_named_;
  std::uint32_t start_id_ = kNoRoom;
  std::uint32_t room_count_ = 0;
  // Ids + 1 by the hash of their key, the hash's high half above them; 0
  // for a free slot. Only while the folder is read.
  std::vector<std::uint64_t> table_;
};

// "TAKE KEY" for the answer KEY; the blank answer said in words.
std::string TakeWords(std::string_view answer);

// Exit names, north to down: "north" and "N" for exit 0.
const char* ExitWord(int exit);
const char* ExitLetter(int exit);
int OppositeExit(int exit);

// Reads the folder without writing anything to it.
WorldMap ReadWorldMap(Disk& disk);
