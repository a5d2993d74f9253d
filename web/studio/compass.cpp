/*
 * Walks the world's links breadth first and gives each room a cell of its own. LayOut asks Grid
 * for a cell, marks the room as placed and queues it; spreading then takes rooms off the queue and
 * places what their links lead to, one step away. The start's part comes first, and each room
 * still unplaced after it begins a further part on the same grid.
 */
#include "studio/compass.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "world/names.h"

namespace {

// Indexed by exit number. Opposite exits stand side by side with opposite steps, so north then
// south comes back to the same cell.
constexpr int kStep[6][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {1, -1}, {-1, 1}};

// The casts to 32 unsigned bits keep a negative y's sign out of x's half: (2, -1) becomes
// 0x00000002FFFFFFFF.
std::uint64_t Cell(int x, int y) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
         static_cast<std::uint32_t>(y);
}

class Grid {
 public:
  // The free cell nearest to (x, y), taken: rings of growing size around it.
  std::pair<int, int> Take(int x, int y) {
    for (int r = 0;; ++r) {
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          // Only the ring's border is tried, as the cells inside it were found taken at smaller r.
          // With (0, 0) taken, the next one tried is (-1, -1).
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          if (used_.insert(Cell(x + dx, y + dy)).second) {
            min_x_ = std::min(min_x_, x + dx);
            max_x_ = std::max(max_x_, x + dx);
            min_y_ = std::min(min_y_, y + dy);
            return {x + dx, y + dy};
          }
        }
      }
    }
  }
  // Meaningless while the grid is empty, so LayOut asks empty() before it adds to this.
  int max_x() const { return max_x_; }
  int min_y() const { return min_y_ == std::numeric_limits<int>::max() ? 0 : min_y_; }
  bool empty() const { return used_.empty(); }

 private:
  std::unordered_set<std::uint64_t> used_;
  int min_x_ = std::numeric_limits<int>::max(), max_x_ = std::numeric_limits<int>::min();
  int min_y_ = std::numeric_limits<int>::max();
};

}  // namespace

CompassLayout LayOut(const WorldMap& map) {
  CompassLayout out;
  // Ids that are no room keep (0, 0), which is also the start's cell.
  out.rooms.assign(map.Ids(), {0, 0});
  std::vector<bool> placed(map.Ids(), false);
  std::unordered_map<std::string, std::size_t> missing_at;  // by name key
  Grid grid;
  std::vector<Link> links;
  std::deque<std::uint32_t> queue;
  auto place = [&](std::uint32_t id, int x, int y) {
    // Marked on queueing, not on leaving the queue, so a room that several links name is placed
    // once.
    placed[id] = true;
    out.rooms[id] = grid.Take(x, y);
    queue.push_back(id);
  };
  auto spread = [&]() {
    while (!queue.empty()) {
      std::uint32_t id = queue.front();
      queue.pop_front();
      auto [x, y] = out.rooms[id];
      map.LinksOf(id, links);
      for (const Link& link : links) {
        if (!link.Followed()) continue;
        int dx = 1, dy = 1;  // the commands other than the exits: aside
        if (link.kind == LinkKind::kExit) {
          dx = kStep[link.exit][0];
          dy = kStep[link.exit][1];
        }
        if (link.to != kNoRoom && map.IsRoom(link.to)) {
          if (!placed[link.to]) place(link.to, x + dx, y + dy);
        } else if (link.target.empty() && !TrimName(link.name).empty()) {
          std::string key = NameKey(link.name);
          // Names are compared by key, so differing spellings with one key share one box.
          if (missing_at.count(key)) continue;
          missing_at[key] = out.missing.size();
          auto [mx, my] = grid.Take(x + dx, y + dy);
          out.missing.push_back({std::string(TrimName(link.name)), mx, my});
        }
      }
    }
  };
  std::uint32_t start = map.StartId();
  if (start != kNoRoom && map.IsRoom(start)) {
    place(start, 0, 0);
    spread();
  }
  // The other parts, each beside the parts before.
  for (std::uint32_t id = 0; id < map.Ids(); ++id) {
    if (!map.IsRoom(id) || placed[id]) continue;
    // One column stays free between parts: with 3 as the rightmost column, the next part begins at
    // 5.
    int x = grid.empty() ? 0 : grid.max_x() + 2;
    place(id, x, grid.min_y());
    spread();
  }
  return out;
}
