// Where the nodes go: each component grown from its first room along the
// exits, a room whose cell is taken or which two exits want in different
// places moved to the nearest free cell that still lies the exit's way;
// then the components packed beside the main map and the missing names
// set next to the rooms that name them.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "map/layout_internal.h"

namespace {

using map_layout::Offset;

// Where an exit wants its room: the four compass exits one cell that way,
// up and down a diagonal step (drawn as a short stub), the other links a
// step the other diagonal.
constexpr Offset kExitOffsets[] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {1, -1}, {-1, 1}};
constexpr Offset kLinkOffset = {1, 1};

bool Compass(int exit) {
  return exit >= 0 && exit < 4;
}

std::uint64_t CellKey(int x, int y) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
         static_cast<std::uint32_t>(y);
}

}  // namespace

namespace map_layout {

void Layouter::PlaceFrom(std::uint32_t root, int component) {
  ForgetCells();
  std::vector<std::uint32_t> placed;
  auto put = [&](std::uint32_t n, int x, int y) {
    out_.nodes[n].x = x;
    out_.nodes[n].y = y;
    out_.nodes[n].component = component;
    cells_[CellKey(x, y)] = n;
    placed_[n] = true;
    placed.push_back(n);
  };
  put(root, 0, 0);
  std::deque<std::uint32_t> queue = {root};
  // Rooms wanted by a stub or a link wait until the compass exits have
  // placed all they can.
  std::deque<std::pair<std::uint32_t, Arc>> later;
  while (!queue.empty() || !later.empty()) {
    if (queue.empty()) {
      auto [from, arc] = later.front();
      later.pop_front();
      if (placed_[arc.to]) continue;
      auto [x, y] = Free(out_.nodes[from], arc);
      put(arc.to, x, y);
      queue.push_back(arc.to);
      continue;
    }
    std::uint32_t n = queue.front();
    queue.pop_front();
    for (const Arc& arc : arcs_[n]) {
      if (placed_[arc.to]) continue;
      if (!arc.compass) {
        later.emplace_back(n, arc);
        continue;
      }
      auto [x, y] = Free(out_.nodes[n], arc);
      put(arc.to, x, y);
      queue.push_back(arc.to);
    }
  }
  // To the component's own origin.
  int min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  for (std::uint32_t n : placed) {
    min_x = std::min(min_x, out_.nodes[n].x);
    min_y = std::min(min_y, out_.nodes[n].y);
    max_x = std::max(max_x, out_.nodes[n].x);
    max_y = std::max(max_y, out_.nodes[n].y);
  }
  for (std::uint32_t n : placed) {
    out_.nodes[n].x -= min_x;
    out_.nodes[n].y -= min_y;
  }
  components_.push_back({std::move(placed), max_x - min_x + 1, max_y - min_y + 1});
}

// The order of the cells around a wanted one: ring by ring outward, in a
// ring nearest first, then nearer the exit's own line, then row by row.
const std::vector<Offset>& Layouter::RingOrder(int variant, std::size_t at_least) {
  std::vector<Offset>& order = ring_order_[variant];
  if (order.empty()) order.push_back({0, 0});
  const bool dx = variant & 1, dy = variant & 2;
  auto cost = [&](Offset o) {
    long d = static_cast<long>(o.dx) * o.dx + static_cast<long>(o.dy) * o.dy;
    return d * 4 + (dx ? std::abs(o.dy) : 0) + (dy ? std::abs(o.dx) : 0);
  };
  while (order.size() < at_least) {
    const int r = ++rings_[variant];
    const std::size_t first = order.size();
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (std::abs(x) == r || std::abs(y) == r) order.push_back({x, y});
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
                     [&](Offset a, Offset b) { return cost(a) < cost(b); });
  }
  return order;
}

int Layouter::FullRings(int x, int y) const {
  // Rings full around a cell k cells away: the rings around this one
  // k fewer.
  constexpr int kNear = 2;
  int full = 0;
  for (int dy = -kNear; dy <= kNear; ++dy)
    for (int dx = -kNear; dx <= kNear; ++dx) {
      auto it = full_rings_.find(CellKey(x + dx, y + dy));
      if (it != full_rings_.end())
        full = std::max(full, it->second - std::max(std::abs(dx), std::abs(dy)));
    }
  return full;
}

std::pair<int, int> Layouter::NearestFree(int wx, int wy, int variant) {
  auto [it, fresh] = scanned_[variant].try_emplace(CellKey(wx, wy), 1);
  std::uint32_t& seen = it->second;
  if (fresh) {
    // Ring r begins at (2r - 1)^2 in the order.
    if (int full = FullRings(wx, wy); full > 1)
      seen = static_cast<std::uint32_t>((2 * full - 1) * (2 * full - 1));
  }
  for (;; ++seen) {
    Offset o = RingOrder(variant, seen + std::size_t{1})[seen];
    if (cells_.contains(CellKey(wx + o.dx, wy + o.dy))) continue;
    // Every ring inside this one is taken, the wanted cell too when it is.
    if (cells_.contains(CellKey(wx, wy))) {
      int& full = full_rings_[CellKey(wx, wy)];
      full = std::max({full, std::abs(o.dx), std::abs(o.dy)});
    }
    return {wx + o.dx, wy + o.dy};
  }
}

void Layouter::ForgetCells() {
  cells_.clear();
  for (auto& scanned : scanned_) scanned.clear();
  full_rings_.clear();
}

std::pair<int, int> Layouter::Free(const LayoutNode& from, const Arc& arc) {
  int wx = from.x + arc.offset.dx, wy = from.y + arc.offset.dy;
  const int variant = (arc.offset.dx != 0 ? 1 : 0) | (arc.offset.dy != 0 ? 2 : 0);
  int strict = 2;
  auto lies = [](int x, int y, int px, int py, Offset o) {
    // (px, py) lies the way o from (x, y).
    return (!o.dx || (px - x) * o.dx > 0) && (!o.dy || (py - y) * o.dy > 0);
  };
  auto fits = [&](int x, int y) {
    if (cells_.contains(CellKey(x, y))) return false;
    if (strict == 0 || !arc.compass) return true;
    if (!lies(from.x, from.y, x, y, arc.offset)) return false;
    if (strict == 1 || arc.to >= rooms_) return true;
    return std::ranges::all_of(arcs_[arc.to], [&](const Arc& a) {
      return !a.compass || !placed_[a.to] ||
             lies(x, y, out_.nodes[a.to].x, out_.nodes[a.to].y, a.offset);
    });
  };
  if (fits(wx, wy)) return {wx, wy};
  // Without a rule to keep any free cell will do: the nearest.
  if (!arc.compass) return NearestFree(wx, wy, variant);
  // Rings this far out are tried before a rule is given up; where they
  // are full, no rule can be kept.
  constexpr int kFarthest = 6;
  if (FullRings(wx, wy) > kFarthest) return NearestFree(wx, wy, variant);
  for (; strict > 0; --strict) {
    for (int r = 1; r <= kFarthest; ++r) {
      bool found = false;
      int bx = 0, by = 0;
      long best = 0;
      for (int y = wy - r; y <= wy + r; ++y) {
        for (int x = wx - r; x <= wx + r; ++x) {
          if (std::abs(x - wx) != r && std::abs(y - wy) != r) continue;  // the ring only
          if (!fits(x, y)) continue;
          // Nearest to the wanted cell, then along the exit's own line.
          long d = static_cast<long>(x - wx) * (x - wx) + static_cast<long>(y - wy) * (y - wy);
          d = d * 4 + (arc.offset.dx ? std::abs(y - wy) : 0) +
              (arc.offset.dy ? std::abs(x - wx) : 0);
          if (!found || d < best) {
            found = true;
            best = d;
            bx = x;
            by = y;
          }
        }
      }
      if (found) return {bx, by};
    }
  }
  return NearestFree(wx, wy, variant);
}

void Layouter::Place() {
  const std::uint32_t count = static_cast<std::uint32_t>(out_.nodes.size());
  arcs_.assign(rooms_, {});
  // A room's own exits first, north to down; then the ways others come
  // in, the opposite way. A bent pair places each room by its own exit.
  for (int pass = 0; pass < 2; ++pass) {
    for (const LayoutEdge& e : out_.edges) {
      if (e.missing || e.from == e.to) continue;
      Offset o = e.exit >= 0 ? kExitOffsets[e.exit] : kLinkOffset;
      if (pass == 0) {
        arcs_[e.from].push_back({e.to, o, Compass(e.exit)});
      } else if (e.back >= 0) {
        Offset b = kExitOffsets[e.back];
        arcs_[e.to].push_back({e.from, b, Compass(e.back)});
      } else {
        arcs_[e.to].push_back({e.from, {-o.dx, -o.dy}, Compass(e.exit)});
      }
    }
  }
  placed_.assign(count, false);
  // The ways in first: the start, the rooms the program names, the other
  // rooms reached, then the rest; each not yet placed begins a component.
  std::vector<std::uint32_t> roots;
  if (map_.StartId() != kNoRoom) roots.push_back(node_of_[map_.StartId()]);
  for (std::uint32_t n = 0; n < rooms_; ++n)
    if (!out_.nodes[n].named_by.empty()) roots.push_back(n);
  for (std::uint32_t n = 0; n < rooms_; ++n)
    if (out_.nodes[n].reached) roots.push_back(n);
  for (std::uint32_t n = 0; n < rooms_; ++n) roots.push_back(n);
  int component = 0;
  for (std::uint32_t n : roots)
    if (!placed_[n]) PlaceFrom(n, component++);
  ForgetCells();
  Pack();
  for (LayoutEdge& e : out_.edges) {
    const LayoutNode &a = out_.nodes[e.from], &b = out_.nodes[e.to];
    Offset o = Compass(e.exit) ? kExitOffsets[e.exit] : Offset{0, 0};
    e.straight = Compass(e.exit) && !e.missing && e.kind != EdgeKind::kUpDown &&
                 e.kind != EdgeKind::kBent && b.x - a.x == o.dx && b.y - a.y == o.dy;
  }
}

void Layouter::Pack() {
  struct Box {
    int x, y;
  };
  int height = components_.empty() ? 1 : std::max(components_[0].height, 6);
  int col_x = 0, col_y = 0, col_w = 0;
  std::vector<Box> at;
  for (std::size_t c = 0; c < components_.size(); ++c) {
    const Component& comp = components_[c];
    if (c == 0) {
      at.push_back({0, 0});
      col_x = comp.width + 1;
      continue;
    }
    if (col_y > 0 && col_y + comp.height > height) {
      col_x += col_w + 1;
      col_y = 0;
      col_w = 0;
    }
    at.push_back({col_x, col_y});
    col_y += comp.height + 1;
    col_w = std::max(col_w, comp.width);
  }
  for (std::size_t c = 0; c < components_.size(); ++c) {
    for (std::uint32_t n : components_[c].nodes) {
      out_.nodes[n].x += at[c].x;
      out_.nodes[n].y += at[c].y;
      cells_[CellKey(out_.nodes[n].x, out_.nodes[n].y)] = n;
    }
  }
  PlaceMissing();
}

void Layouter::PlaceMissing() {
  // The missing names next to the first room that names them, an exit's
  // the way it leads.
  std::vector<const LayoutEdge*> first(out_.nodes.size() - rooms_, nullptr);
  for (const LayoutEdge& e : out_.edges)
    if (e.missing && !first[e.to - rooms_]) first[e.to - rooms_] = &e;
  // Those an exit names first: they want a cell of the compass.
  std::vector<std::uint32_t> order;
  for (int pass = 0; pass < 2; ++pass)
    for (std::uint32_t n = rooms_; n < out_.nodes.size(); ++n) {
      const LayoutEdge* e = first[n - rooms_];
      if ((e && Compass(e->exit)) == (pass == 0)) order.push_back(n);
    }
  // Those no link names (the program's own names, the start) in a row
  // under the map.
  int bottom = 0, row_x = 0;
  for (const auto& [cell, n] : cells_) bottom = std::max(bottom, out_.nodes[n].y);
  for (std::uint32_t n : order) {
    const LayoutEdge* e = first[n - rooms_];
    LayoutNode origin;
    Arc arc{n, kLinkOffset, false};
    if (e) {
      origin = out_.nodes[e->from];
      if (e->exit >= 0) arc = {n, kExitOffsets[e->exit], Compass(e->exit)};
    } else {
      origin.x = row_x++;
      origin.y = bottom + 2;
      arc.offset = {0, 0};
    }
    auto [x, y] = Free(origin, arc);
    out_.nodes[n].x = x;
    out_.nodes[n].y = y;
    out_.nodes[n].component = origin.component;
    cells_[CellKey(x, y)] = n;
  }
  int min_x = 0, min_y = 0;
  for (const LayoutNode& node : out_.nodes) {
    min_x = std::min(min_x, node.x);
    min_y = std::min(min_y, node.y);
  }
  for (LayoutNode& node : out_.nodes) {
    node.x -= min_x;
    node.y -= min_y;
    out_.width = std::max(out_.width, node.x + 1);
    out_.height = std::max(out_.height, node.y + 1);
  }
}

}  // namespace map_layout
