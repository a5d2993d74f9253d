// The packed record a room of the map is kept as, and the links it gives:
// shared by the map's reader and its store, used nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/world_map.h"

namespace map_record {

// Entry flags.
constexpr std::uint8_t kLoaded = 1;    // opened and read
constexpr std::uint8_t kInMap = 2;     // a room of the map
constexpr std::uint8_t kRoomFile = 4;  // not one of the program's own files
constexpr std::uint8_t kReached = 8;   // a command leads here

// Record header bits.
constexpr unsigned char kPage = 1;
constexpr unsigned char kStarWord = 2;  // the "*" word is kept: some link names it
constexpr unsigned char kAtWord = 4;
constexpr unsigned char kTakeTurns = 8;  // TAKE turns the page the Itemlist begins with

// A record begins with its header bits, a bit for each exit the room has
// (north the lowest), and where its link targets begin (two bytes, low
// first): enough for a room's exits without parsing the rest.
constexpr std::size_t kRecordPrefix = 4;
inline std::size_t TargetsOffset(const unsigned char* record) {
  return record[2] | static_cast<std::size_t>(record[3]) << 8;
}
inline unsigned char ExitBits(const unsigned char* record) {
  return record[1];
}

// A record as its parts.
struct RecordView {
  unsigned char header = 0;
  std::array<std::string_view, 12> lines;
  std::string_view star, at, items;  // items upper-cased
  int objects = 0;
  // per answer: offset, size, flags, eight's size, eight
  const unsigned char* object_at = nullptr;
  unsigned char* targets = nullptr;
};

RecordView Parse(unsigned char* r);

// The links of a record, targets aside.
void MakeLinks(const RecordView& v, std::vector<Link>& out);

// A room's record, from the lines the reader kept (the description's lines
// 3 to 5 not among them): everything its links need, and room for their
// targets.
std::string MakeRecord(const std::array<std::string, 12>& lines);

}  // namespace map_record
