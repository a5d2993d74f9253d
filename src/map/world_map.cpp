/*
 * Answers questions about a world that has been read in: an id indexes entries_, whose name and
 * packed record point into the arena's blocks. Records are parsed anew at each call, so the views
 * handed out point at the arena's bytes, not at copies. The rarer facts, such as long lines and
 * read errors, sit in side vectors that are searched by id and must be sorted by it first. Lookup
 * works only while the key table is filled, during reading; IdOf needs just the byte order of the
 * entries.
 */
#include "map/world_map.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "map/map_record.h"
#include "world/names.h"

using map_record::kInMap;
using map_record::kLoaded;
using map_record::kPage;
using map_record::kReached;
using map_record::kRoomFile;
using map_record::kTakeTurns;
using map_record::MakeLinks;
using map_record::MakeRecord;
using map_record::Parse;
using map_record::RecordView;

// used_ and size_ describe the last block only. With 100 bytes left, a request for 300 opens a new
// block and those 100 stay unused. The bytes come uninitialised and unaligned.
char* WorldMap::Arena::Alloc(std::size_t n) {
  if (used_ + n > size_) {
    // Blocks that are never moved: a buffer that doubles as it grows
    // would need twice the memory for a moment.
    size_ = std::max<std::size_t>(n, std::size_t{1} << 20);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size_));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  used_ += n;
  return at;
}

void WorldMap::Arena::Adopt(Arena&& other) {
  // The block in use stays last.
  auto at = blocks_.empty() ? blocks_.end() : blocks_.end() - 1;
  // Alloc writes into blocks_.back(), so the adopted blocks go in front of it. With no block of
  // its own, size_ stays 0 and the next non-empty request opens a fresh one.
  blocks_.insert(at, std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  other.blocks_.clear();
  other.used_ = other.size_ = 0;
}

WorldMap::WorldMap() = default;
WorldMap::~WorldMap() = default;
// The blocks change owner without moving, so views into them outlive the move.
WorldMap::WorldMap(WorldMap&& o) noexcept = default;
WorldMap& WorldMap::operator=(WorldMap&& o) noexcept = default;

bool WorldMap::IsRoom(std::uint32_t id) const {
  return entries_[id].flags & kInMap;
}
std::string_view WorldMap::File(std::uint32_t id) const {
  return {entries_[id].name, entries_[id].name_size};
}
// The entry must have a record, as every id with IsRoom does.
std::string_view WorldMap::Line(std::uint32_t id, int n) const {
  return Parse(entries_[id].record).lines[n - 1];
}
std::string_view WorldMap::Items(std::uint32_t id) const {
  return Parse(entries_[id].record).items;
}
bool WorldMap::Page(std::uint32_t id) const {
  return *entries_[id].record & kPage;
}
bool WorldMap::RoomFile(std::uint32_t id) const {
  return entries_[id].flags & kRoomFile;
}
bool WorldMap::Reached(std::uint32_t id) const {
  return entries_[id].flags & kReached;
}
// 10000 stands for more than kMostLinesCounted lines.
int WorldMap::LineCount(std::uint32_t id) const {
  return entries_[id].line_count;
}

namespace {

template <typename T>
auto ById(const std::vector<T>& v, std::uint32_t id) {
  // equal_range compares in both directions, so the id may be either argument.
  return std::equal_range(v.begin(), v.end(), id, [](const auto& a, const auto& b) {
    if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::uint32_t>)
      return a < b.id;
    else
      return a.id < b;
  });
}

}  // namespace

int WorldMap::ReadError(std::uint32_t id) const {
  auto [lo, hi] = ById(read_errors_, id);
  return lo == hi ? 0 : static_cast<int>(lo->value);
}

// Pairs of line number and length, in line order, as the sort by id was stable.
std::vector<std::pair<int, std::size_t>> WorldMap::LongLines(std::uint32_t id) const {
  std::vector<std::pair<int, std::size_t>> out;
  auto [lo, hi] = ById(long_lines_, id);
  for (auto it = lo; it != hi; ++it) out.emplace_back(it->line, it->value);
  return out;
}

std::vector<std::string> WorldMap::NamedBy(std::uint32_t id) const {
  std::vector<std::string> out;
  auto lo = std::lower_bound(named_by_.begin(), named_by_.end(), id,
                             [](const auto& a, std::uint32_t b) { return a.first < b; });
  for (; lo != named_by_.end() && lo->first == id; ++lo) out.emplace_back(lo->second);
  return out;
}

void WorldMap::LinksOf(std::uint32_t id, std::vector<Link>& out) const {
  out.clear();
  const Entry& e = entries_[id];
  RecordView v = Parse(e.record);
  MakeLinks(v, out);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint32_t to;
    // Target i belongs to link i, since the targets were stored in the order MakeLinks gives. They
    // are unaligned, hence memcpy.
    std::memcpy(&to, v.targets + 4 * i, 4);
    out[i].to = to;
    if (to != kNoRoom) out[i].target = File(to);
  }
}

std::array<std::uint32_t, 6> WorldMap::ExitTargets(std::uint32_t id) const {
  std::array<std::uint32_t, 6> out;
  out.fill(kNoRoom);
  const unsigned char* record = entries_[id].record;
  const unsigned char exits = map_record::ExitBits(record);
  // The exits are the first links.
  const unsigned char* target = record + map_record::TargetsOffset(record);
  // Only exits that exist have a target: with bits 0 and 2 set, the first goes to out[0] and the
  // second to out[2].
  for (int exit = 0; exit < 6; ++exit) {
    if (!(exits >> exit & 1)) continue;
    std::memcpy(&out[exit], target, 4);
    target += 4;
  }
  return out;
}

std::uint32_t WorldMap::Lookup(std::string_view exact, std::string_view key) const {
  if (table_.empty()) return kNoRoom;
  std::size_t mask = table_.size() - 1;
  std::uint32_t first = kNoRoom;
  const std::uint64_t hash = NameKeyHash(key);
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  // The table's size is a power of two at least twice the entries, so a free slot always ends the
  // probe.
  for (std::size_t h = hash & mask;; h = (h + 1) & mask) {
    std::uint64_t v = table_[h];
    if (v == 0) break;
    // Another key's slot is passed over by its hash alone.
    if (static_cast<std::uint32_t>(v >> 32) != tag) continue;
    std::uint32_t id = static_cast<std::uint32_t>(v) - 1;
    if (!HasNameKey(File(id), key)) continue;
    // An exact match may come later in the chain, so a mere key match is only remembered.
    if (File(id) == exact) return id;
    first = std::min(first, id);  // ids run in byte order
  }
  return first;
}

// May also give a name that is no room; IsRoom tells.
std::uint32_t WorldMap::IdOf(std::string_view file) const {
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), file,
      [](const Entry& e, std::string_view f) { return std::string_view(e.name, e.name_size) < f; });
  if (it == entries_.end() || std::string_view(it->name, it->name_size) != file) return kNoRoom;
  return static_cast<std::uint32_t>(it - entries_.begin());
}

std::string TakeWords(std::string_view answer) {
  return answer.empty() ? std::string("TAKE with a blank answer") : "TAKE " + std::string(answer);
}

const char* ExitWord(int exit) {
  static constexpr const char* kWords[] = {"north", "south", "east", "west", "up", "down"};
  return kWords[exit];
}

const char* ExitLetter(int exit) {
  static constexpr const char* kLetters[] = {"N", "S", "E", "W", "U", "D"};
  return kLetters[exit];
}

// Opposites are neighbours in the numbering: east 2 gives west 3, and back.
int OppositeExit(int exit) {
  return exit ^ 1;
}
