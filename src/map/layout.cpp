// The layout's nodes and edges (layout_place.cpp gives them their cells),
// and the words and keys the map's writers share.
#include "map/layout.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "console/text.h"
#include "map/layout_internal.h"
#include "world/names.h"

namespace {

// Turns the world map into the nodes and edges of a picture. Room nodes come first and fix rooms_;
// the edges then find their ends through node_of_, which maps a map id to a node index. Missing
// names get their nodes only while the edges are made, so indices below rooms_ are rooms and those
// from rooms_ on are missing names. Placement comes last, as it works from the finished edges. The
// words for edge kinds and the key of a missing name stand here for the writers.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

std::string ExitLabel(int exit, int back) {
  std::string label = ExitLetter(exit);
  if (back >= 0) (label += "/") += ExitLetter(back);
  return label;
}

std::string LinkLabel(const Link& link) {
  switch (link.kind) {
    case LinkKind::kExit:
      break;
    case LinkKind::kRead:
      return "READ";
    case LinkKind::kUnread:
      return "UNR";
    case LinkKind::kLook:
      return link.via.empty() ? "LOOK" : "LOOK " + std::string(link.via);
    case LinkKind::kTake:
      return TakeWords(link.via);
    case LinkKind::kMarker:
      return std::string(1, link.marker);
  }
  return ExitLetter(link.exit);
}

EdgeKind LinkEdgeKind(LinkKind kind) {
  switch (kind) {
    case LinkKind::kTake:
      return EdgeKind::kTake;
    case LinkKind::kLook:
      return EdgeKind::kLook;
    case LinkKind::kRead:
    case LinkKind::kUnread:
      return EdgeKind::kRead;
    case LinkKind::kMarker:
      return EdgeKind::kMarker;
    case LinkKind::kExit:
      break;
  }
  return EdgeKind::kOneWay;
}

}  // namespace

namespace map_layout {

MapLayout Layouter::Run() {
  MakeNodes();
  MakeEdges();
  Place();
  // Moves the result out, so a Layouter serves for a single Run.
  return std::move(out_);
}

std::uint32_t Layouter::MissingNode(std::string_view name) {
  std::string key = MissingKey(name);
  // The index is read before the push below, so it is the one the new node will get. A later
  // spelling with the same key finds this entry and keeps the first spelling's node.
  auto [it, added] = missing_.try_emplace(key, static_cast<std::uint32_t>(out_.nodes.size()));
  if (added) {
    LayoutNode node;
    node.file = TrimName(name.substr(0, Text20::kCapacity));
    node.missing = true;
    out_.nodes.push_back(std::move(node));
  }
  return it->second;
}

void Layouter::MakeNodes() {
  // Ids that are no room keep kNone: with rooms at ids 0 and 2 only, the table reads 0, kNone, 1.
  node_of_.assign(map_.Ids(), kNone);
  for (std::uint32_t id = 0; id < map_.Ids(); ++id) {
    if (!map_.IsRoom(id)) continue;
    node_of_[id] = static_cast<std::uint32_t>(out_.nodes.size());
    LayoutNode node;
    node.room = id;
    node.file = map_.File(id);
    node.title = map_.Line(id, 1);
    node.start = id == map_.StartId();
    node.reached = map_.Reached(id);
    node.own_file = !map_.RoomFile(id);
    node.named_by = map_.NamedBy(id);
    out_.nodes.push_back(std::move(node));
  }
  rooms_ = static_cast<std::uint32_t>(out_.nodes.size());
}

void Layouter::AddExit(std::uint32_t from, std::uint32_t to, int exit, int back) {
  LayoutEdge e;
  e.from = from;
  e.to = to;
  e.exit = exit;
  e.back = back;
  // Tested before the other kinds, so up answered by down is kUpDown, not kTwoWay, and north
  // answered by up is kUpDown, not kBent.
  bool stub = exit >= 4 || back >= 4;
  // Opposite exits differ in the lowest bit: 0 and 1, 2 and 3, 4 and 5.
  e.kind = stub                 ? EdgeKind::kUpDown
           : back < 0           ? EdgeKind::kOneWay
           : back == (exit ^ 1) ? EdgeKind::kTwoWay
                                : EdgeKind::kBent;
  e.label = ExitLabel(exit, back);
  AddEdge(std::move(e));
}

void Layouter::MakeEdges() {
  std::vector<Link> links;
  // Bounded by rooms_, not by the size of nodes, which grows as LinkEdges adds missing names.
  for (std::uint32_t n = 0; n < rooms_; ++n) {
    std::uint32_t id = out_.nodes[n].room;
    ExitEdges(n);
    map_.LinksOf(id, links);
    LinkEdges(n, links);
  }
  NamedEdges();
}

void Layouter::ExitEdges(std::uint32_t n) {
  const std::uint32_t id = out_.nodes[n].room;
  const std::array<std::uint32_t, 6> exits = map_.ExitTargets(id);
  // Each pair of rooms once: an exit and the opposite one back make a
  // two-way edge, another exit back a bent one.
  std::vector<std::uint32_t> done;
  for (int exit = 0; exit < 6; ++exit) {
    std::uint32_t to = exits[exit];
    if (to == kNoRoom) continue;
    if (std::find(done.begin(), done.end(), to) != done.end()) continue;
    done.push_back(to);
    if (to == id) {
      // Exits back into the same room are not paired: each gets its own edge, even north and south
      // together.
      for (int e = exit; e < 6; ++e)
        if (exits[e] == id) AddExit(n, n, e, -1);
      continue;
    }
    PairEdges(n, exits, to);
  }
}

// Matches opposite exits first, then the leftovers in exit order. With exits 0 and 2 there and 0
// and 1 back, 0 takes 1 as a two-way edge, and 2 is left with 0 as a bent one.
void Layouter::PairEdges(std::uint32_t n, const std::array<std::uint32_t, 6>& exits,
                         std::uint32_t to) {
  const std::uint32_t id = out_.nodes[n].room, to_node = node_of_[to];
  std::array<std::uint32_t, 6> back = map_.ExitTargets(to);
  std::vector<int> there, here;
  for (int e = 0; e < 6; ++e) {
    if (exits[e] == to) there.push_back(e);
    if (back[e] == id) here.push_back(e);
  }
  // With exits both ways the room of the lower id draws them all. With none back, this room must
  // draw its own, whatever the ids.
  if (!here.empty() && to < id) return;  // drawn from the other room
  std::vector<std::pair<int, int>> pairs;
  for (int& e : there) {
    auto it = std::find(here.begin(), here.end(), e ^ 1);
    if (it == here.end()) continue;
    pairs.emplace_back(e, e ^ 1);
    here.erase(it);
    // Only marked here, since erasing from the vector being walked would upset the loop.
    e = -1;
  }
  std::erase(there, -1);
  for (std::size_t i = 0; i < there.size() && i < here.size(); ++i)
    pairs.emplace_back(there[i], here[i]);
  // Opposite pairs were collected first; sorting brings the edges back to exit order.
  std::sort(pairs.begin(), pairs.end());
  for (auto [e, b] : pairs) AddExit(n, to_node, e, b);
  // At most one of these two loops runs. Exits left over on the other side start from to_node.
  for (std::size_t i = here.size(); i < there.size(); ++i) AddExit(n, to_node, there[i], -1);
  for (std::size_t i = there.size(); i < here.size(); ++i) AddExit(to_node, n, here[i], -1);
}

void Layouter::LinkEdges(std::uint32_t n, const std::vector<Link>& links) {
  // Exits to missing rooms, then the other links: the commands that lead
  // the same way to the same room share one edge.
  const std::size_t first_link = out_.edges.size();
  for (const Link& link : links) {
    bool exit = link.kind == LinkKind::kExit;
    // ExitEdges has already drawn these.
    if (exit && link.to != kNoRoom) continue;
    // Skipped before MissingNode is called, so a quiet link leaves no node behind.
    if (link.quiet && link.to == kNoRoom) continue;
    std::uint32_t to = link.to == kNoRoom ? MissingNode(link.name) : node_of_[link.to];
    if (!exit && to == n) continue;  // the player stays
    EdgeKind kind = exit ? EdgeKind::kOneWay : LinkEdgeKind(link.kind);
    if (exit && link.exit >= 4) kind = EdgeKind::kUpDown;
    auto same = std::find_if(out_.edges.begin() + static_cast<std::ptrdiff_t>(first_link),
                             out_.edges.end(), [&](const LayoutEdge& e) {
                               // Exits never merge, and markers merge only with markers. READ and
                               // UNR to one room give one edge with two label lines; a merged edge
                               // keeps the kind of its first link.
                               return !exit && e.exit < 0 && e.to == to &&
                                      (e.kind == EdgeKind::kMarker) == (kind == EdgeKind::kMarker);
                             });
    if (same != out_.edges.end()) {
      (same->label += "\n") += LinkLabel(link);
      continue;
    }
    LayoutEdge e;
    e.from = n;
    e.to = to;
    e.kind = kind;
    e.exit = exit ? link.exit : -1;
    e.missing = link.to == kNoRoom;
    e.label = LinkLabel(link);
    AddEdge(std::move(e));
  }
}

void Layouter::NamedEdges() {
  // The rooms the program names itself, where no file is found.
  for (const NamedRoom& room : map_.MissingNamed()) {
    // Taken afresh for each name, because MissingNode may grow nodes and move them.
    auto& named_by = out_.nodes[MissingNode(room.name)].named_by;
    if (std::find(named_by.begin(), named_by.end(), room.by) == named_by.end())
      named_by.emplace_back(room.by);
  }
  // The start position itself may name no room.
  const StartRoom& start = map_.start;
  if (!start.position.empty() && start.room.empty()) {
    std::uint32_t node = MissingNode(start.position);
    out_.nodes[node].start = true;
    out_.nodes[node].named_by.emplace_back("start");
  }
}

}  // namespace map_layout

MapLayout LayOut(const WorldMap& map) {
  return map_layout::Layouter(map).Run();
}

// Names of 25 characters that agree in the first 20 get the same key, and so one node.
std::string MissingKey(std::string_view name) {
  return NameKey(TrimName(name.substr(0, Text20::kCapacity)));
}

const char* EdgeKindWord(EdgeKind kind) {
  switch (kind) {
    case EdgeKind::kTwoWay:
      return "two-way";
    case EdgeKind::kOneWay:
      return "one-way";
    case EdgeKind::kBent:
      return "bent";
    case EdgeKind::kUpDown:
      return "up-down";
    case EdgeKind::kTake:
      return "take";
    case EdgeKind::kLook:
      return "look";
    case EdgeKind::kRead:
      return "read";
    case EdgeKind::kMarker:
      break;
  }
  return "marker";
}
