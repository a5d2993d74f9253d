#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>

#include "console/run_end.h"
#include "console/text.h"
#include "map/map_record.h"
#include "map/threads.h"
#include "map/world_map.h"
#include "world/named_rooms.h"
#include "world/names.h"
#include "world/own_files.h"
#include "world/text_file.h"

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

namespace {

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

}  // namespace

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
      const std::uint64_t hash = NameKeyHash(map_.File(id));
      std::size_t h = hash & (size - 1);
      while (map_.table_[h]) h = (h + 1) & (size - 1);
      map_.table_[h] = (hash >> 32 << 32) | (id + 1);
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
    std::uint32_t id = map_.Lookup(exact, NameKey(exact));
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
      std::uint32_t id = map_.Lookup(TrimName(file_name), NameKey(file_name));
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

WorldMap ReadWorldMap(Disk& disk) {
  return WorldMapReader(disk).Read();
}
