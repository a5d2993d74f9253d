// The layout's working state, shared by its two halves: layout.cpp makes
// the nodes and the edges, layout_place.cpp gives the nodes their cells.
// Only the layout's own files include it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "map/layout.h"
#include "map/world_map.h"

namespace map_layout {

struct Offset {
  int dx, dy;
};

// The rooms wanted next to a room: to, with the offset from the room.
struct Arc {
  std::uint32_t to;
  Offset offset;
  bool compass;  // the offset is a compass exit's: the room must lie that way
};

class Layouter {
 public:
  explicit Layouter(const WorldMap& map) : map_(map) {}

  MapLayout Run();

 private:
  // layout.cpp: the nodes, then the edges between them.
  std::uint32_t MissingNode(std::string_view name);
  void MakeNodes();
  void AddEdge(LayoutEdge edge) { out_.edges.push_back(std::move(edge)); }
  void AddExit(std::uint32_t from, std::uint32_t to, int exit, int back);
  void MakeEdges();
  // A room's exits; those between it and one other room; its other links;
  // the rooms the program names and the start, where no file is found.
  void ExitEdges(std::uint32_t n);
  void PairEdges(std::uint32_t n, const std::array<std::uint32_t, 6>& exits, std::uint32_t to);
  void LinkEdges(std::uint32_t n, const std::vector<Link>& links);
  void NamedEdges();

  // layout_place.cpp: the cells.
  // Places the rooms of one component from root in cells_ (its own grid).
  void PlaceFrom(std::uint32_t root, int component);
  // The nearest free cell to where the arc wants its room that lies the
  // way of every compass exit between the room and those already placed;
  // failing that, the way of the arc alone; failing that, any.
  std::pair<int, int> Free(const LayoutNode& from, const Arc& arc);
  // The nearest free cell to (wx, wy) other than itself, by the rings'
  // order for the way (variant) an arc points.
  std::pair<int, int> NearestFree(int wx, int wy, int variant);
  // The cells around a wanted one in the order they are tried, extended
  // ring by ring as far as asked.
  const std::vector<Offset>& RingOrder(int variant, std::size_t at_least);
  void ForgetCells();
  void Place();
  // The main map at the origin; the other components in columns to its
  // right, a free cell between them.
  void Pack();
  // The missing names next to the rooms naming them, then the whole map
  // moved to begin at cell 0, 0.
  void PlaceMissing();

  struct Component {
    std::vector<std::uint32_t> nodes;
    int width, height;
  };

  const WorldMap& map_;
  MapLayout out_;
  std::uint32_t rooms_ = 0;
  std::vector<std::uint32_t> node_of_;                      // by map id
  std::unordered_map<std::string, std::uint32_t> missing_;  // by key
  std::vector<std::vector<Arc>> arcs_;                      // by room node
  std::vector<bool> placed_;
  std::unordered_map<std::uint64_t, std::uint32_t> cells_;
  // Cells only fill while a grid is laid out: for each wanted cell and
  // way, how far along its ring order every cell is known to be taken.
  // Without it every room wanting one hub's side searches the whole of
  // the growing crowd again.
  std::unordered_map<std::uint64_t, std::uint32_t> scanned_[4];
  // Whatever the way: the rings around a cell known to be full. A cell
  // next to one whose rings are known starts its search near their edge.
  std::unordered_map<std::uint64_t, int> full_rings_;
  int FullRings(int x, int y) const;
  std::vector<Offset> ring_order_[4];
  int rings_[4] = {};
  std::vector<Component> components_;
};

}  // namespace map_layout
