// The compass layout: rooms where their exits say, one edge a two-way exit.
#include "map/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "map/map_test_helpers.h"
#include "support/test.h"

using maptest::ExitsRoom;
using maptest::ReadOnlyDisk;

namespace {

// Rows of rooms R<row><col>, each with exits to its neighbours.
void Grid(MemDisk& disk, int rows, int cols) {
  auto name = [](int r, int c) { return "R" + std::to_string(r) + std::to_string(c); };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      disk.files[name(r, c)] = ExitsRoom(
          name(r, c) + " room", {r > 0 ? name(r - 1, c) : "", r + 1 < rows ? name(r + 1, c) : "",
                                 c + 1 < cols ? name(r, c + 1) : "", c > 0 ? name(r, c - 1) : ""});
    }
  }
  disk.files["Vorlan.cfg"] = "1\r\n" + name(rows / 2, cols / 2) + "\r\n";
}

const LayoutNode& NodeOf(const MapLayout& layout, std::string_view file) {
  for (const LayoutNode& n : layout.nodes)
    if (n.file == file && !n.missing) return n;
  throw std::runtime_error("no node " + std::string(file));
}

// Every compass exit between two rooms of the map: the room it leads to is
// drawn that way of the room it leaves; no two rooms share a cell.
void ExpectCompassHolds(const WorldMap& map, const MapLayout& layout) {
  std::set<std::pair<int, int>> cells;
  for (const LayoutNode& n : layout.nodes) {
    EXPECT_TRUE(cells.insert({n.x, n.y}).second) << n.file << " shares its cell";
    EXPECT_GE(n.x, 0);
    EXPECT_LT(n.x, layout.width);
    EXPECT_GE(n.y, 0);
    EXPECT_LT(n.y, layout.height);
  }
  int checked = 0;
  for (std::uint32_t id = 0; id < map.Ids(); ++id) {
    if (!map.IsRoom(id)) continue;
    const LayoutNode& a = NodeOf(layout, map.File(id));
    auto exits = map.ExitTargets(id);
    for (int exit = 0; exit < 4; ++exit) {
      if (exits[exit] == kNoRoom || exits[exit] == id) continue;
      const LayoutNode& b = NodeOf(layout, map.File(exits[exit]));
      std::string what = a.file + " " + ExitWord(exit) + " to " + b.file;
      if (exit == 0) {
        EXPECT_LT(b.y, a.y) << what << " is not drawn above";
      }
      if (exit == 1) {
        EXPECT_GT(b.y, a.y) << what << " is not drawn below";
      }
      if (exit == 2) {
        EXPECT_GT(b.x, a.x) << what << " is not drawn to the right";
      }
      if (exit == 3) {
        EXPECT_LT(b.x, a.x) << what << " is not drawn to the left";
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace

TEST(LayoutTest, AGridIsDrawnAsAGridWithOneEdgeAPair) {
  ReadOnlyDisk disk;
  Grid(disk, 3, 3);
  WorldMap map = ReadWorldMap(disk);
  MapLayout layout = LayOut(map);
  ExpectCompassHolds(map, layout);
  // Row r, column c at cell (c, r) from the first, exactly.
  const LayoutNode& first = NodeOf(layout, "R00");
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const LayoutNode& n = NodeOf(layout, "R" + std::to_string(r) + std::to_string(c));
      EXPECT_EQ(std::make_pair(n.x - first.x, n.y - first.y), std::make_pair(c, r)) << n.file;
    }
  // The rooms the program names, missing here, in a row under the grid.
  for (const LayoutNode& n : layout.nodes)
    if (n.missing) {
      EXPECT_GT(n.y, first.y + 2) << n.file;
    }
  // 12 pairs of exits, each one straight two-way edge.
  ASSERT_EQ(layout.edges.size(), 12u);
  for (const LayoutEdge& e : layout.edges) {
    EXPECT_EQ(e.kind, EdgeKind::kTwoWay);
    EXPECT_TRUE(e.straight);
    EXPECT_EQ(e.back, e.exit ^ 1);
  }
  EXPECT_TRUE(NodeOf(layout, "R11").start);
}

TEST(LayoutTest, TheStarterWorldKeepsNorthUpAndEastRight) {
  TestWorld t;
  t.Starter();
  WorldMap map = ReadWorldMap(t.disk);
  MapLayout layout = LayOut(map);
  ExpectCompassHolds(map, layout);
  // Livingrm and DiningRm lead to each other north and south: one edge.
  int between = 0;
  for (const LayoutEdge& e : layout.edges) {
    std::string a = layout.nodes[e.from].file, b = layout.nodes[e.to].file;
    if ((a == "Livingrm" && b == "DiningRm") || (a == "DiningRm" && b == "Livingrm")) {
      ++between;
      EXPECT_EQ(e.kind, EdgeKind::kTwoWay);
    }
    // Kitchen leads south back to Livingrm, which leads east to it.
    if (a == "Kitchen" && b == "Livingrm") {
      EXPECT_EQ(e.kind, EdgeKind::kBent);
    }
  }
  EXPECT_EQ(between, 1);
  // The missing rooms sit the way their exit leads.
  auto missing = [&](std::string_view file) {
    for (const LayoutNode& n : layout.nodes)
      if (n.missing && n.file == file) return n;
    ADD_FAILURE() << "no missing " << file;
    return LayoutNode{};
  };
  EXPECT_LT(missing("Patio").y, NodeOf(layout, "DiningRm").y);
  EXPECT_GT(missing("Upland").x, NodeOf(layout, "Kitchen").x);
  EXPECT_LT(missing("desk").x, NodeOf(layout, "Livingrm").x);
}

TEST(LayoutTest, ARoomWhoseCellIsTakenMovesAsideAndItsExitBends) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nHall\r\n";
  // Hall's east and Yard's north both want the cell east of Hall... Yard's
  // north leads to Shed, which Hall's east already placed.
  // Yard's east places Barn south of Shed; then Shed's south wants the
  // same cell for Pond, which goes further south.
  disk.files["Hall"] = ExitsRoom("Hall", {"", "Yard", "Shed"});
  disk.files["Shed"] = ExitsRoom("Shed", {"", "Pond", "", "Hall"});
  disk.files["Yard"] = ExitsRoom("Yard", {"Hall", "", "Barn"});
  disk.files["Barn"] = ExitsRoom("Barn", {"", "", "", "Yard"});
  disk.files["Pond"] = ExitsRoom("Pond", {"Shed"});
  WorldMap map = ReadWorldMap(disk);
  MapLayout layout = LayOut(map);
  ExpectCompassHolds(map, layout);
  std::vector<std::string> bent;
  for (const LayoutEdge& e : layout.edges)
    if (!e.straight) bent.push_back(layout.nodes[e.from].file + ">" + layout.nodes[e.to].file);
  EXPECT_EQ(bent, std::vector<std::string>{"Pond>Shed"});
  EXPECT_EQ(NodeOf(layout, "Pond").x, NodeOf(layout, "Shed").x);
}

TEST(LayoutTest, RoomsApartAreLaidBesideTheMainMap) {
  ReadOnlyDisk disk;
  Grid(disk, 2, 2);
  disk.files["Lone"] = ExitsRoom("Lone", {"Far"});
  disk.files["Far"] = ExitsRoom("Far", {"", "Lone"});
  WorldMap map = ReadWorldMap(disk);
  MapLayout layout = LayOut(map);
  ExpectCompassHolds(map, layout);
  const LayoutNode &lone = NodeOf(layout, "Lone"), &far = NodeOf(layout, "Far");
  EXPECT_FALSE(lone.reached);
  EXPECT_EQ(lone.component, far.component);
  EXPECT_NE(lone.component, 0);
  for (const char* room : {"R00", "R01", "R10", "R11"}) {
    EXPECT_EQ(NodeOf(layout, room).component, 0);
    EXPECT_GT(lone.x, NodeOf(layout, room).x) << "beside, to the right";
  }
}

TEST(LayoutTest, RoomsCrowdingTwoHubsTakeTheNearestFreeCells) {
  // Two hubs side by side, each with 600 rooms whose north exits lead to
  // it: each room wants the cell south of its hub. A room that finds none
  // free near it by the compass rules takes the nearest free cell, so
  // every cell nearer than it to the cell it wanted is taken.
  constexpr int kSpokes = 600;
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nHubA\r\n";
  disk.files["HubA"] = ExitsRoom("HubA", {"", "", "HubB"});
  disk.files["HubB"] = ExitsRoom("HubB", {"", "", "", "HubA"});
  for (int i = 0; i < 2 * kSpokes; ++i)
    disk.files["S" + std::to_string(1000 + i)] =
        ExitsRoom("Spoke", {i < kSpokes ? "HubA" : "HubB"});
  MapLayout layout = LayOut(ReadWorldMap(disk));
  std::set<std::pair<int, int>> cells;
  for (const LayoutNode& n : layout.nodes)
    EXPECT_TRUE(cells.emplace(n.x, n.y).second) << n.file << " shares a cell";
  const LayoutNode &a = NodeOf(layout, "HubA"), &b = NodeOf(layout, "HubB");
  EXPECT_EQ(b.x, a.x + 1);
  int checked = 0;
  for (int i = 0; i < 2 * kSpokes; ++i) {
    const LayoutNode& n = NodeOf(layout, "S" + std::to_string(1000 + i));
    const LayoutNode& hub = i < kSpokes ? a : b;
    const int wx = hub.x, wy = hub.y + 1;
    const int ring = std::max(std::abs(n.x - wx), std::abs(n.y - wy));
    if (ring <= 6) continue;  // the compass rules may choose within six rings
    ++checked;
    for (int y = wy - ring + 1; y < wy + ring; ++y)
      for (int x = wx - ring + 1; x < wx + ring; ++x)
        ASSERT_TRUE(cells.contains({x, y})) << n.file << " passed the free cell " << x << "," << y;
  }
  EXPECT_GT(checked, kSpokes);
}
