#include "map/world_map.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "console/run_end.h"
#include "console/text.h"
#include "map/threads.h"
#include "world/markers.h"
#include "world/named_rooms.h"
#include "world/names.h"
#include "world/own_files.h"
#include "world/text_file.h"

namespace {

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

// The record lines a room keeps, 0-based: the title, the first line of the
// description, the exits. Of the Itemlist its upper-cased form is kept, for
// the objects.
constexpr int kKept[] = {0, 1, 5, 6, 7, 8, 9, 10};

// TAKE answer flags.
constexpr unsigned char kMeant = 1;      // begins a word of the Itemlist
constexpr unsigned char kFromItems = 2;  // the answer is a piece of the Itemlist, not the title

// A letter or digit; bytes from 128 on are the code page's letters.
bool IsWordByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}
constexpr std::size_t kMarkerWordSize = 8;

// A file read whole, read back as the disk's files are read: its bytes,
// then the error that cut it short, or its end.
class BytesFile : public InFile {
 public:
  BytesFile(std::string_view bytes, int error) : bytes_(bytes), error_(error) {}
  int Get() override {
    if (at_ < bytes_.size()) return static_cast<unsigned char>(bytes_[at_++]);
    return error_ ? kError : kEnd;
  }
  int Block(std::string_view& bytes) override {
    if (at_ >= bytes_.size()) return error_ ? kError : kEnd;
    bytes = bytes_.substr(at_);
    at_ = bytes_.size();
    return 0;
  }
  int error() const override { return error_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  int error_;
};

// Room files are a few hundred bytes: those up to this size are read in
// one go.
constexpr std::size_t kSmallFile = 1 << 16;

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

RecordView Parse(unsigned char* r) {
  RecordView v;
  v.header = *r++;
  auto text = [&](std::size_t n) {
    std::string_view s(reinterpret_cast<const char*>(r), n);
    r += n;
    return s;
  };
  for (int n : kKept) {
    std::size_t size = *r++;
    v.lines[n] = text(size);
  }
  if (v.header & kStarWord) v.star = text(kMarkerWordSize);
  if (v.header & kAtWord) v.at = text(kMarkerWordSize);
  std::size_t size = *r++;
  v.items = text(size);
  v.objects = *r++;
  v.object_at = r;
  for (int i = 0; i < v.objects; ++i) r += 4 + r[3];
  v.targets = r;
  return v;
}

// The links of a record, targets aside.
void MakeLinks(const RecordView& v, std::vector<Link>& out) {
  for (int exit = 0; exit < 6; ++exit) {
    std::string_view name = v.lines[5 + exit];
    if (name.empty()) continue;  // no exit: the player stays
    Link link;
    link.exit = exit;
    link.name = name;
    out.push_back(link);
  }
  bool page = v.header & kPage;
  // LOOK goes to the "*" word whenever the Itemlist holds the answer, so
  // without a "*" to the title line's first eight characters.
  if (v.header & kStarWord) {
    Link link;
    link.kind = page ? LinkKind::kRead : !v.items.empty() ? LinkKind::kLook : LinkKind::kMarker;
    link.marker = '*';
    link.name = v.star;
    out.push_back(link);
  }
  if (v.header & kAtWord) {
    Link link;
    link.kind = page ? LinkKind::kUnread : LinkKind::kMarker;
    link.marker = '@';
    link.name = v.at;
    out.push_back(link);
  }
  if (page) {
    // LOOK's answer stays the command line for the parser's later rows,
    // so an answer that begins with READ or UNR turns the page.
    Link read;
    read.kind = LinkKind::kLook;
    read.via = "READ";
    read.marker = '*';
    read.name = v.star;
    out.push_back(read);
    Link unread = read;
    unread.via = "UNR";
    unread.marker = '@';
    unread.name = v.at;
    out.push_back(unread);
  }
  if (v.header & kTakeTurns) {
    // Every answer the Itemlist holds: the page turns whatever TAKE did.
    Link link;
    link.kind = LinkKind::kTake;
    link.via = v.items;
    link.name = BeginsWith(v.items, "READ") ? v.star : v.at;
    out.push_back(link);
    return;
  }
  const unsigned char* o = v.object_at;
  for (int i = 0; i < v.objects; ++i, o += 4 + o[3]) {
    Link link;
    link.kind = LinkKind::kTake;
    link.via = (o[2] & kFromItems ? v.items : v.lines[0]).substr(o[0], o[1]);
    link.quiet = !(o[2] & kMeant);
    link.name = std::string_view(reinterpret_cast<const char*>(o + 4), o[3]);
    out.push_back(link);
  }
}

// A room's record, from the lines the reader kept (the description's lines
// 3 to 5 not among them): everything its links need, and room for their
// targets.
std::string MakeRecord(const std::array<std::string, 12>& lines) {
  std::string r(1, '\0');
  for (int n : kKept) {
    r += static_cast<char>(lines[n].size());
    r += lines[n];
  }
  const std::string& title = lines[0];
  std::string items = UpperCase(lines[11]);
  bool page = Contains(items, "READ");
  bool star = page || Contains(title, "*") || !items.empty();
  bool at = page || Contains(title, "@");
  unsigned char header = (page ? kPage : 0) | (star ? kStarWord : 0) | (at ? kAtWord : 0);
  r[0] = static_cast<char>(header);
  int link_count = 0;
  for (int exit = 0; exit < 6; ++exit) link_count += !lines[5 + exit].empty();
  link_count += star + at + (page ? 2 : 0);
  if (star) r += MarkerWord(title, '*');
  if (at) r += MarkerWord(title, '@');
  r += static_cast<char>(items.size());
  r += items;
  // Every TAKE answer that leads somewhere the title line names: a piece
  // of the upper-cased Itemlist that the title line spells in capitals.
  // The room is the eight characters after the piece's first letter where
  // the title first holds it; of the answers that give the same eight, the
  // shortest (the first such) stands for them all.
  struct Answer {
    std::size_t at, size;
    unsigned char flags;
    std::string eight;
  };
  std::vector<Answer> answers;
  auto add = [&](std::size_t at, std::size_t size, unsigned char flags, std::string eight) {
    if (eight.empty()) return;  // the player stays
    for (Answer& a : answers)
      if (a.eight == eight) {
        a.flags |= flags & kMeant;
        return;
      }
    answers.push_back({at, size, flags, std::move(eight)});
  };
  // An answer that begins a word of the Itemlist is one the author meant:
  // the object's name, or its first letter, in the title line.
  auto meant = [&](std::string_view answer) -> unsigned char {
    if (!IsWordByte(answer[0])) return 0;
    for (std::size_t at = items.find(answer); at != std::string::npos;
         at = items.find(answer, at + 1))
      if (at == 0 || !IsWordByte(items[at - 1])) return kMeant;
    return 0;
  };
  std::string_view t = title;
  for (std::size_t p = 0; p < t.size(); ++p) {
    for (std::size_t n = 1; p + n <= t.size(); ++n) {
      std::string_view answer = t.substr(p, n);
      if (items.find(answer) == std::string::npos) break;  // nor any longer one
      if (t.find(answer) < p) continue;                    // held earlier: its room is found there
      // A longer answer from here gives the same room.
      add(p, n, meant(answer), UpperCase(t.substr(p + 1, 8)));
      break;
    }
  }
  // The answers the title line does not hold, and the blank answer, lead
  // to its first eight characters and to its second to ninth: rarely a
  // room, and never what the author meant.
  if (!items.empty()) {
    std::size_t other = 0;
    while (other < items.size() && t.find(items[other]) != std::string::npos) ++other;
    if (other < items.size()) add(other, 1, kFromItems, UpperCase(t.substr(0, 8)));
    add(0, 0, kFromItems, UpperCase(t.substr(std::min<std::size_t>(1, t.size()), 8)));
  }
  std::string objects;
  int count = 0;
  for (const Answer& a : answers) {
    objects += static_cast<char>(a.at);
    objects += static_cast<char>(a.size);
    objects += static_cast<char>(a.flags);
    objects += static_cast<char>(a.eight.size());
    objects += a.eight;
    ++count;
  }
  r += static_cast<char>(count);
  r += objects;
  // A page's TAKE turns it as READ or UNR would: one link for all answers.
  link_count += std::max(count, page ? 1 : 0);
  r.append(static_cast<std::size_t>(link_count) * 4, '\xFF');
  return r;
}

}  // namespace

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
  blocks_.insert(at, std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  other.blocks_.clear();
  other.used_ = other.size_ = 0;
}

WorldMap::WorldMap() = default;
WorldMap::~WorldMap() = default;
WorldMap::WorldMap(WorldMap&& o) noexcept {
  *this = std::move(o);
}
WorldMap& WorldMap::operator=(WorldMap&& o) noexcept {
  start = std::move(o.start);
  entries_ = std::move(o.entries_);
  arena_ = std::move(o.arena_);
  long_lines_ = std::move(o.long_lines_);
  read_errors_ = std::move(o.read_errors_);
  named_by_ = std::move(o.named_by_);
  missing_named_ = std::move(o.missing_named_);
  start_id_ = o.start_id_;
  room_count_ = o.room_count_;
  table_ = std::move(o.table_);
  rooms = MapRooms(*this);
  return *this;
}

bool WorldMap::IsRoom(std::uint32_t id) const {
  return entries_[id].flags & kInMap;
}
std::string_view WorldMap::File(std::uint32_t id) const {
  return {entries_[id].name, entries_[id].name_size};
}
std::string_view WorldMap::Line(std::uint32_t id, int n) const {
  return Parse(entries_[id].record).lines[n - 1];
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
int WorldMap::LineCount(std::uint32_t id) const {
  return entries_[id].line_count;
}

namespace {

template <typename T>
auto ById(const std::vector<T>& v, std::uint32_t id) {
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
    std::memcpy(&to, v.targets + 4 * i, 4);
    out[i].to = to;
    if (to != kNoRoom) out[i].target = File(to);
  }
}

std::array<std::uint32_t, 6> WorldMap::ExitTargets(std::uint32_t id) const {
  std::array<std::uint32_t, 6> out;
  out.fill(kNoRoom);
  RecordView v = Parse(entries_[id].record);
  // The exits are the first links.
  const unsigned char* target = v.targets;
  for (int exit = 0; exit < 6; ++exit) {
    if (v.lines[5 + exit].empty()) continue;
    std::memcpy(&out[exit], target, 4);
    target += 4;
  }
  return out;
}

std::uint32_t WorldMap::Lookup(std::string_view exact, std::string_view key) const {
  if (table_.empty()) return kNoRoom;
  std::size_t mask = table_.size() - 1;
  std::uint32_t first = kNoRoom;
  for (std::size_t h = NameKeyHash(key) & mask;; h = (h + 1) & mask) {
    std::uint32_t v = table_[h];
    if (v == 0) break;
    std::uint32_t id = v - 1;
    if (!HasNameKey(File(id), key)) continue;
    if (File(id) == exact) return id;
    first = std::min(first, id);  // ids run in byte order
  }
  return first;
}

std::uint32_t WorldMap::IdOf(std::string_view file) const {
  auto it = std::lower_bound(
      entries_.begin(), entries_.end(), file,
      [](const Entry& e, std::string_view f) { return std::string_view(e.name, e.name_size) < f; });
  if (it == entries_.end() || std::string_view(it->name, it->name_size) != file) return kNoRoom;
  return static_cast<std::uint32_t>(it - entries_.begin());
}

MapRoom WorldMap::Room(std::uint32_t id) const {
  MapRoom room;
  room.file = File(id);
  RecordView v = Parse(entries_[id].record);
  room.lines = v.lines;
  room.page = v.header & kPage;
  room.room_file = RoomFile(id);
  room.line_count = LineCount(id);
  room.long_lines = LongLines(id);
  room.read_error = ReadError(id);
  LinksOf(id, room.links);
  room.reached = Reached(id);
  room.named_by = NamedBy(id);
  return room;
}

void MapRooms::Iterator::Settle() {
  while (at_ < map_->Ids() && !map_->IsRoom(at_)) ++at_;
}
std::pair<std::string, MapRoom>& MapRooms::Iterator::operator*() {
  room_.second = map_->Room(at_);
  room_.first = room_.second.file;
  return room_;
}
MapRooms::Iterator& MapRooms::Iterator::operator++() {
  ++at_;
  Settle();
  return *this;
}
MapRooms::Iterator MapRooms::begin() const {
  return Iterator(map_, 0);
}
MapRooms::Iterator MapRooms::end() const {
  return Iterator(map_, map_->Ids());
}
std::size_t MapRooms::size() const {
  return map_->room_count_;
}
std::size_t MapRooms::count(std::string_view file) const {
  std::uint32_t id = map_->IdOf(file);
  return id != kNoRoom && map_->IsRoom(id);
}
MapRoom MapRooms::at(std::string_view file) const {
  std::uint32_t id = map_->IdOf(file);
  if (id == kNoRoom || !map_->IsRoom(id)) throw std::out_of_range("no room " + std::string(file));
  return map_->Room(id);
}

class WorldMapReader {
 public:
  explicit WorldMapReader(Disk& disk) : disk_(disk) {}

  WorldMap Read() {
    ListNames();
    // Every file is read: the room files, and the program's own files
    // aside, for the links that may lead to them.
    Parallel([&](Worker& w, std::uint32_t id) { Load(w, id, !IsOwnFileName(map_.File(id))); });
    ReadSettings();
    std::vector<std::pair<std::uint32_t, const char*>> named;
    for (const NamedRoom& room : NamedRooms()) {
      named.emplace_back(Find(room.name), room.by);
      if (named.back().first == kNoRoom) map_.missing_named_.push_back(room);
    }
    Parallel([&](Worker& w, std::uint32_t id) {
      if (map_.entries_[id].flags & kRoomFile) AddLinks(id, &w);
    });
    // Links of the program's own files that links lead to, and of those
    // they lead to in turn.
    for (std::size_t i = 0; i < pending_.size(); ++i) AddLinks(pending_[i], nullptr);
    Reach(named);
    std::stable_sort(map_.long_lines_.begin(), map_.long_lines_.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });
    std::stable_sort(map_.read_errors_.begin(), map_.read_errors_.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });
    std::stable_sort(map_.named_by_.begin(), map_.named_by_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const Entry& e : map_.entries_) map_.room_count_ += (e.flags & kInMap) != 0;
    // Every name is looked up by now: the ids are in byte order for the rest.
    map_.table_.clear();
    map_.table_.shrink_to_fit();
    return std::move(map_);
  }

 private:
  using Entry = WorldMap::Entry;
  using Side = WorldMap::Side;

  // What one thread gathers, merged into the map once all are done.
  struct Worker {
    WorldMap::Arena arena;
    std::array<std::string, 12> lines;
    std::string bytes;  // of the file at hand
    std::vector<Side> long_lines, read_errors;
    std::vector<std::uint32_t> own_found;  // the program's own files that links lead to
    std::vector<Link> links;
  };

  // Calls each for every id, slice by slice on several threads when the
  // disk can be read from several at once: a million files are mostly
  // waiting for the system's calls. Each call touches only its own entry.
  void Parallel(const std::function<void(Worker&, std::uint32_t)>& each) {
    constexpr std::uint32_t kSlice = 256;
    const std::uint32_t count = map_.Ids();
    unsigned threads = disk_.ReadsConcurrently() ? MapThreads(12) : 1;
    if (count < 4 * kSlice) threads = 1;
    std::vector<Worker> workers(threads);
    std::atomic<std::uint32_t> next{0};
    std::mutex failed;
    std::exception_ptr failure;
    auto run = [&](Worker& w) {
      try {
        for (;;) {
          std::uint32_t lo = next.fetch_add(kSlice);
          if (lo >= count) break;
          for (std::uint32_t id = lo; id < std::min(count, lo + kSlice); ++id) each(w, id);
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(failed);
        if (!failure) failure = std::current_exception();
        next = count;
      }
    };
    OnThreads(threads, [&](unsigned i) { run(workers[i]); });
    if (failure) std::rethrow_exception(failure);
    for (Worker& w : workers) {
      map_.arena_.Adopt(std::move(w.arena));
      map_.long_lines_.insert(map_.long_lines_.end(), w.long_lines.begin(), w.long_lines.end());
      map_.read_errors_.insert(map_.read_errors_.end(), w.read_errors.begin(), w.read_errors.end());
      for (std::uint32_t id : w.own_found) EnterMap(id);
    }
  }

  // Every name of the folder, in byte order, and the index of their keys.
  void ListNames() {
    struct Listed {
      std::uint64_t prefix;
      const char* name;
      std::uint32_t size;
    };
    std::vector<Listed> listed;
    disk_.List([&](std::string_view n) {
      if (n.size() > 0xFFFF) return;  // names no file
      char* at = map_.arena_.Alloc(n.size());
      std::memcpy(at, n.data(), n.size());
      std::uint64_t prefix = 0;
      for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < n.size() ? static_cast<unsigned char>(n[i]) : 0u);
      listed.push_back({prefix, at, static_cast<std::uint32_t>(n.size())});
    });
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      return std::string_view(a.name, a.size) < std::string_view(b.name, b.size);
    });
    auto& entries = map_.entries_;
    entries.reserve(listed.size());
    for (const Listed& l : listed) {
      Entry e;
      e.name = l.name;
      e.name_size = static_cast<std::uint16_t>(l.size);
      entries.push_back(e);
    }
    listed.clear();
    listed.shrink_to_fit();
    std::size_t size = 16;
    while (size < entries.size() * 2) size *= 2;
    map_.table_.assign(size, 0);
    for (std::uint32_t id = 0; id < entries.size(); ++id) {
      std::size_t h = NameKeyHash(map_.File(id)) & (size - 1);
      while (map_.table_[h]) h = (h + 1) & (size - 1);
      map_.table_[h] = id + 1;
    }
  }

  // Reads a file with the reader of room files, unless it does not open.
  void Load(Worker& w, std::uint32_t id, bool room_file) {
    Entry& e = map_.entries_[id];
    const std::string name(map_.File(id));
    int error = 0;
    Disk::Whole whole = disk_.ReadWhole(name, kSmallFile, w.bytes, error);
    if (whole == Disk::Whole::kNoFile) return;
    BytesFile bytes(w.bytes, error);
    std::unique_ptr<InFile> large;
    if (whole == Disk::Whole::kLarger && !(large = disk_.OpenRead(name))) return;
    for (auto& line : w.lines) line.clear();
    int count = 0;
    TextReader reader(large ? *large : static_cast<InFile&>(bytes), "vorlan-map");
    try {
      while (count < kMostLinesCounted && !reader.AtEnd()) {
        std::size_t length = 0;
        std::string line = reader.ReadLine(kLongestLine, kLongestCounted, length);
        ++count;
        if (length > kLongestLine) w.long_lines.push_back({id, count, length});
        if (count <= 12 && (count < 3 || count > 5)) w.lines[count - 1] = Text80(line).str();
      }
      if (count == kMostLinesCounted && !reader.AtEnd()) ++count;
    } catch (const RunEnd& err) {
      w.read_errors.push_back({id, 0, static_cast<std::size_t>(err.code)});
    }
    std::string record = MakeRecord(w.lines);
    char* at = w.arena.Alloc(record.size());
    std::copy(record.begin(), record.end(), at);
    e.record = reinterpret_cast<unsigned char*>(at);
    e.line_count = static_cast<std::uint16_t>(count);
    e.flags |= kLoaded | (room_file ? kRoomFile | kInMap : 0);
  }

  // One of the program's own files, once a link or the start leads to it.
  void EnterMap(std::uint32_t id) {
    Entry& e = map_.entries_[id];
    if (e.flags & kInMap) return;
    e.flags |= kInMap;
    pending_.push_back(id);
  }

  // The room a room name opens, as GetRoom finds it; kNoRoom when none. A
  // worker notes the program's own files it finds, for later.
  std::uint32_t Find(std::string_view name, Worker* w = nullptr) {
    Text20 file_name = name;  // GetRoom keeps the first 20 characters
    std::string_view exact = TrimName(file_name);
    if (!IsPlainName(exact)) return kNoRoom;
    // The exact spelling when there is an entry of it, else of all the
    // spellings of its key the first in byte order.
    std::uint32_t id = map_.Lookup(exact, UpperCase(exact));
    if (id == kNoRoom || !(map_.entries_[id].flags & kLoaded)) return kNoRoom;
    if (!(map_.entries_[id].flags & kInMap)) {
      if (w)
        w->own_found.push_back(id);
      else
        EnterMap(id);
    }
    return id;
  }

  void AddLinks(std::uint32_t id, Worker* w) {
    RecordView v = Parse(map_.entries_[id].record);
    // After TAKE the Itemlist is the command line for the later rows: one
    // that begins with READ or UNR turns the page at once, and the player
    // stays where TAKE sent them only when that page opens no room.
    if (v.header & kPage) {
      std::string_view word = BeginsWith(v.items, "READ")  ? v.star
                              : BeginsWith(v.items, "UNR") ? v.at
                                                           : std::string_view();
      if (!word.empty() && Find(word, w) != kNoRoom) {
        *map_.entries_[id].record |= kTakeTurns;
        v.header |= kTakeTurns;
      }
    }
    std::vector<Link>& links = w ? w->links : links_;
    links.clear();
    MakeLinks(v, links);
    for (std::size_t i = 0; i < links.size(); ++i) {
      std::uint32_t to = Find(links[i].name, w);
      std::memcpy(v.targets + 4 * i, &to, 4);
    }
  }
  // Read as GetConfig reads it, but a missing file builds nothing here.
  void ReadSettings() {
    StartRoom& start = map_.start;
    auto open = [&]() -> std::unique_ptr<InFile> {
      Text20 file_name = std::string_view("Vorlan.cfg");
      std::uint32_t id = map_.Lookup(TrimName(file_name), UpperCase(TrimName(file_name)));
      if (id == kNoRoom) return nullptr;
      return disk_.OpenRead(std::string(map_.File(id)));
    };
    auto in = open();
    if (!in) return;
    start.settings_file = true;
    try {
      TextReader reader(*in, "vorlan-map");
      reader.ReadNumberLine();
    } catch (const RunEnd& e) {
      start.counter_error = e.code;
    }
    // The position still tells where the author meant to start.
    in = open();
    if (!in) return;
    try {
      TextReader reader(*in, "vorlan-map");
      reader.ReadLine(0);
      start.position = Text80(reader.ReadLine(80)).str();
    } catch (const RunEnd&) {
      return;
    }
    map_.start_id_ = Find(start.position);
    if (map_.start_id_ != kNoRoom) start.room = map_.File(map_.start_id_);
  }

  void Reach(const std::vector<std::pair<std::uint32_t, const char*>>& named) {
    std::vector<std::uint32_t> queue;
    auto arrive = [&](std::uint32_t id, const char* by) {
      if (id == kNoRoom) return;
      if (by) {
        bool known = false;
        for (auto& [room, b] : map_.named_by_)
          known = known || (room == id && std::strcmp(b, by) == 0);
        if (!known) map_.named_by_.emplace_back(id, by);
      }
      Entry& e = map_.entries_[id];
      if (e.flags & kReached) return;
      e.flags |= kReached;
      queue.push_back(id);
    };
    arrive(map_.start_id_, "start");
    for (auto& [id, by] : named) arrive(id, by);
    std::vector<Link> links;
    while (!queue.empty()) {
      std::uint32_t id = queue.back();
      queue.pop_back();
      map_.LinksOf(id, links);
      for (const Link& link : links)
        if (link.Followed()) arrive(link.to, nullptr);
    }
  }

  Disk& disk_;
  WorldMap map_;
  std::array<std::string, 12> lines_;
  std::vector<std::uint32_t> pending_;
  std::vector<Link> links_;
};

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

int OppositeExit(int exit) {
  return exit ^ 1;
}

WorldMap ReadWorldMap(Disk& disk) {
  return WorldMapReader(disk).Read();
}
