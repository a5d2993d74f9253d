#include "map/world_map.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <unordered_map>

#include "console/run_end.h"
#include "console/text.h"
#include "world/markers.h"
#include "world/named_rooms.h"
#include "world/names.h"
#include "world/own_files.h"
#include "world/text_file.h"

namespace {

// A letter or digit of an object's name; bytes from 128 on are the code
// page's letters.
bool InWord(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}

// The words of an Itemlist ("a lamp, a rope": A, LAMP, ROPE), each once, in
// their order: the objects a player would name to TAKE.
std::vector<std::string> Objects(std::string_view items) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < items.size()) {
    while (at < items.size() && !InWord(items[at])) ++at;
    std::size_t end = at;
    while (end < items.size() && InWord(items[end])) ++end;
    std::string word(items.substr(at, end - at));
    if (!word.empty() && std::find(out.begin(), out.end(), word) == out.end()) out.push_back(word);
    at = end;
  }
  return out;
}

// The folder as it was listed when the map began: the map takes one look at
// it, and its name index then answers every lookup from memory instead of
// asking the file system whether the folder changed.
class ListedDisk : public Disk {
 public:
  explicit ListedDisk(Disk& disk) : disk_(disk) {}
  std::unique_ptr<InFile> OpenRead(const std::string& name) override {
    return disk_.OpenRead(name);
  }
  int Replace(const std::string&, std::string_view) override { return EROFS; }
  int Append(const std::string&, std::string_view) override { return EROFS; }
  // Sends every lookup to the index, which holds the exact names too.
  bool Exists(const std::string&) override { return false; }
  using Disk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override {
    disk_.List(each);
    return kStamp;
  }
  std::uint64_t Stamp() override { return kStamp; }

 private:
  static constexpr std::uint64_t kStamp = 1;
  Disk& disk_;
};

class Reader {
 public:
  explicit Reader(Disk& disk) : disk_(disk) {}

  WorldMap Read() {
    for (const std::string& name : disk_.List())
      if (!IsOwnFileName(name)) Load(name, true);
    ReadSettings();
    std::vector<std::pair<std::string, const char*>> named;
    for (const NamedRoom& room : NamedRooms()) named.emplace_back(Resolve(room.name), room.by);
    // Links of every room, also of the rooms a link loads on the way.
    for (std::size_t i = 0; i < pending_.size(); ++i) AddLinks(*pending_[i]);
    Reach(named);
    return std::move(map_);
  }

 private:
  // Reads a file with the reader of room files; false when it does not open.
  bool Load(const std::string& file, bool room_file) {
    auto in = disk_.OpenRead(file);
    if (!in) return false;
    MapRoom& room = map_.rooms[file];
    room.file = file;
    by_name_.emplace(room.file, &room);
    room.room_file = room_file;
    TextReader reader(*in, "vorlan-map");
    try {
      while (room.line_count < kMostLinesCounted && !reader.AtEnd()) {
        // Far more than a record line keeps, to tell how long a line is.
        std::string line = reader.ReadLine(kLongestLine * 1000);
        ++room.line_count;
        if (line.size() > kLongestLine) room.long_lines.emplace_back(room.line_count, line.size());
        if (room.line_count <= 12 && (room.line_count < 3 || room.line_count > 5))
          room.lines[room.line_count - 1] = Text80(line).str();
      }
      if (room.line_count == kMostLinesCounted && !reader.AtEnd()) ++room.line_count;
    } catch (const RunEnd& e) {
      room.read_error = e.code;
    }
    room.page = Contains(UpperCase(room.lines[11]), "READ");
    pending_.push_back(&room);
    return true;
  }

  // The file a room name opens, as GetRoom finds it; empty when none.
  std::string_view Resolve(std::string_view name) {
    const MapRoom* room = Find(name);
    return room ? std::string_view(room->file) : std::string_view();
  }
  const MapRoom* Find(std::string_view name) {
    Text20 file_name = name;  // GetRoom keeps the first 20 characters
    if (file_name.empty()) return nullptr;
    // A file of the exact spelling is what the lookup gives first; most
    // exits name one.
    if (auto exact = by_name_.find(TrimName(file_name)); exact != by_name_.end())
      return exact->second;
    auto found = names_.Find(listed_, file_name);
    if (!found) return nullptr;
    auto room = by_name_.find(*found);
    if (room != by_name_.end()) return room->second;
    if (!Load(*found, false)) return nullptr;
    return by_name_.find(*found)->second;
  }

  void AddLink(MapRoom& room, Link link) {
    link.to = Find(link.name);
    if (link.to) link.target = link.to->file;
    room.links.push_back(std::move(link));
  }

  void AddLinks(MapRoom& room) {
    for (int exit = 0; exit < 6; ++exit) {
      const std::string& name = room.lines[5 + exit];
      if (name.empty()) continue;  // no exit: the player stays
      Link link;
      link.exit = exit;
      link.name = name;
      AddLink(room, std::move(link));
    }
    const std::string& title = room.lines[0];
    std::string star = MarkerWord(title, '*'), at = MarkerWord(title, '@');
    bool has_star = Contains(title, "*"), has_at = Contains(title, "@");
    std::string items = UpperCase(room.lines[11]);
    // LOOK goes to the "*" word whenever the Itemlist holds the answer, so
    // without a "*" to the title line's first eight characters.
    if (room.page || has_star || !items.empty()) {
      Link link;
      link.kind = room.page        ? LinkKind::kRead
                  : !items.empty() ? LinkKind::kLook
                                   : LinkKind::kMarker;
      link.marker = '*';
      link.name = star;
      AddLink(room, std::move(link));
    }
    if (room.page || has_at) {
      Link link;
      link.kind = room.page ? LinkKind::kUnread : LinkKind::kMarker;
      link.marker = '@';
      link.name = at;
      AddLink(room, std::move(link));
    }
    if (room.page) {
      // LOOK's answer stays the command line for the parser's later rows,
      // so an answer that begins with READ or UNR turns the page.
      struct Answer {
        const char* via;
        char marker;
        const std::string& word;
      };
      for (const Answer& answer : {Answer{"READ", '*', star}, Answer{"UNR", '@', at}}) {
        Link link;
        link.kind = LinkKind::kLook;
        link.via = answer.via;
        link.marker = answer.marker;
        link.name = answer.word;
        AddLink(room, std::move(link));
      }
    }
    // After TAKE the Itemlist is the command line for the later rows: one
    // that begins with READ or UNR turns the page at once, and the player
    // stays where TAKE sent them only when that page opens no room.
    std::string after_take;
    if (room.page && BeginsWith(items, "READ")) after_take = star;
    if (room.page && BeginsWith(items, "UNR")) after_take = at;
    if (!after_take.empty() && Resolve(after_take).empty()) after_take.clear();
    for (const std::string& object : Objects(items)) {
      Link link;
      link.kind = LinkKind::kTake;
      link.via = object;
      link.name = after_take.empty() ? Eightafter(object, title) : after_take;
      AddLink(room, std::move(link));
    }
  }

  // Read as GetConfig reads it, but a missing file builds nothing here.
  void ReadSettings() {
    StartRoom& start = map_.start;
    auto in = OpenWorldFile(listed_, names_, "Vorlan.cfg");
    if (!in) return;
    start.settings_file = true;
    try {
      TextReader reader(*in, "vorlan-map");
      reader.ReadNumberLine();
    } catch (const RunEnd& e) {
      start.counter_error = e.code;
    }
    // The position still tells where the author meant to start.
    in = OpenWorldFile(listed_, names_, "Vorlan.cfg");
    if (!in) return;
    try {
      TextReader reader(*in, "vorlan-map");
      reader.ReadLine(0);
      start.position = Text80(reader.ReadLine(80)).str();
    } catch (const RunEnd&) {
      return;
    }
    start.room = Resolve(start.position);
  }

  void Reach(const std::vector<std::pair<std::string, const char*>>& named) {
    std::deque<MapRoom*> queue;
    auto arrive = [&](std::string_view file, const char* by) {
      if (file.empty()) return;
      MapRoom& room = *by_name_.find(file)->second;
      if (by) {
        bool known = false;
        for (auto& b : room.named_by) known = known || b == by;
        if (!known) room.named_by.emplace_back(by);
      }
      if (room.reached) return;
      room.reached = true;
      queue.push_back(&room);
    };
    arrive(map_.start.room, "start");
    for (auto& [file, by] : named) arrive(file, by);
    while (!queue.empty()) {
      MapRoom& room = *queue.front();
      queue.pop_front();
      for (const Link& link : room.links)
        if (link.Followed()) arrive(link.target, nullptr);
    }
  }

  Disk& disk_;
  ListedDisk listed_{disk_};
  NameIndex names_;
  std::unordered_map<std::string_view, MapRoom*> by_name_;  // by exact file name
  WorldMap map_;
  std::vector<MapRoom*> pending_;
};

}  // namespace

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
  return Reader(disk).Read();
}
