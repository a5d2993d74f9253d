// Helpers for the map tool's tests: small worlds in memory or on disk.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "map/check.h"
#include "map/world_map.h"
#include "support/mem_disk.h"
#include "support/test.h"

namespace maptest {

namespace fs = std::filesystem;

using ::RoomText;

// A room with exits only: {north, south, east, west, up, down}.
inline std::string ExitsRoom(const std::string& title, std::vector<std::string> exits,
                             const std::string& items = "") {
  exits.resize(6);
  std::vector<std::string> lines = {title, "A room.", "", "", ""};
  lines.insert(lines.end(), exits.begin(), exits.end());
  lines.push_back(items);
  return RoomText(lines);
}

// A folder that fails the test on any write.
class ReadOnlyDisk : public MemDisk {
 public:
  int Replace(const std::string& name, std::string_view) override {
    ADD_FAILURE() << "wrote " << name;
    return 5;
  }
  int Append(const std::string& name, std::string_view) override {
    ADD_FAILURE() << "appended to " << name;
    return 5;
  }
  // The folder listed last name first, as a file system may list it.
  bool reverse_listing = false;
  using Disk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override {
    if (!reverse_listing) return MemDisk::List(each);
    std::vector<std::string> names;
    std::uint64_t stamp = MemDisk::List([&](std::string_view n) { names.emplace_back(n); });
    for (auto it = names.rbegin(); it != names.rend(); ++it) each(*it);
    return stamp;
  }
};

// The findings of a fixture world, but for the rooms the program goes to
// by itself, which the small worlds of the tests lack.
inline std::vector<Finding> Check(Disk& disk) {
  std::vector<Finding> all = CheckWorld(ReadWorldMap(disk));
  std::erase_if(all, [](const Finding& f) { return f.kind == FindingKind::kMissingNamed; });
  return all;
}

inline std::vector<std::string> Texts(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  out.reserve(findings.size());
  for (auto& f : findings) out.push_back(f.text);
  return out;
}

inline std::vector<std::string> TextsOf(const std::vector<Finding>& findings, FindingKind kind) {
  std::vector<std::string> out;
  for (auto& f : findings)
    if (f.kind == kind) out.push_back(f.text);
  return out;
}

// One room as the map's id interface gives it, gathered for a test.
struct RoomView {
  std::string file;
  std::array<std::string_view, 12> lines;
  bool page = false, room_file = false, reached = false;
  int line_count = 0;
  std::vector<std::pair<int, std::size_t>> long_lines;
  std::vector<Link> links;
  std::vector<std::string> named_by;
};

inline RoomView ViewOf(const WorldMap& map, std::uint32_t id) {
  RoomView v;
  v.file = map.File(id);
  for (int n = 1; n <= 12; ++n) v.lines[n - 1] = map.Line(id, n);
  v.page = map.Page(id);
  v.room_file = map.RoomFile(id);
  v.reached = map.Reached(id);
  v.line_count = map.LineCount(id);
  v.long_lines = map.LongLines(id);
  map.LinksOf(id, v.links);
  v.named_by = map.NamedBy(id);
  return v;
}

inline bool Has(const WorldMap& map, std::string_view file) {
  std::uint32_t id = map.IdOf(file);
  return id != kNoRoom && map.IsRoom(id);
}

// Throws for a file that is no room of the map.
inline RoomView At(const WorldMap& map, std::string_view file) {
  if (!Has(map, file)) throw std::out_of_range("no room " + std::string(file));
  return ViewOf(map, map.IdOf(file));
}

// Every room, by file name in byte order.
inline std::vector<std::pair<std::string, RoomView>> All(const WorldMap& map) {
  std::vector<std::pair<std::string, RoomView>> all;
  for (std::uint32_t id = 0; id < map.Ids(); ++id)
    if (map.IsRoom(id)) all.emplace_back(std::string(map.File(id)), ViewOf(map, id));
  return all;
}

using ::Slurp;
using ::Spit;

using ::TempFolder;

// Every entry of the folder with its content, to tell that nothing was changed.
inline std::map<std::string, std::string> Snapshot(const TempFolder& folder) {
  std::map<std::string, std::string> all;
  for (auto& e : fs::directory_iterator(folder.path)) {
    std::string name = e.path().filename();
    all[name] = e.is_regular_file() ? Slurp(e.path()) : std::string("<not a file>");
    all[name] += "@" + std::to_string(fs::last_write_time(e.path()).time_since_epoch().count());
  }
  return all;
}

}  // namespace maptest
