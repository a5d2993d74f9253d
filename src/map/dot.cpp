#include "map/dot.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "console/cp437.h"
#include "console/text.h"
#include "world/names.h"

namespace {

// A DOT string: UTF-8, with quotes and backslashes escaped so that no
// room text reads as a DOT escape.
std::string Quote(std::string_view cp437) {
  std::string out = "\"";
  for (char c : Cp437ToUtf8(cp437)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

template <typename Lines>
std::string Label(const Lines& lines) {
  std::string out = "\"";
  bool first = true;
  for (const auto& line : lines) {
    std::string quoted = Quote(line);
    if (!first) out += "\\n";
    first = false;
    out += quoted.substr(1, quoted.size() - 2);
  }
  return out + "\"";
}

// Names that open no room, one node per name as the lookup sees it. A
// node id with "/" cannot be a room file's name.
std::string MissingKey(const std::string& name) {
  Text20 file_name = name;  // GetRoom keeps the first 20 characters
  return "missing/" + NameKey(file_name);
}

std::string EdgeLabel(const Link& link) {
  switch (link.kind) {
    case LinkKind::kExit:
      return ExitLetter(link.exit);
    case LinkKind::kRead:
      return "READ";
    case LinkKind::kUnread:
      return "UNR";
    case LinkKind::kLook:
      return link.via.empty() ? "LOOK" : "LOOK " + link.via;
    case LinkKind::kTake:
      return "TAKE " + link.via;
    case LinkKind::kMarker:
      break;
  }
  return std::string(1, link.marker);
}

}  // namespace

void WriteDot(const WorldMap& map, std::ostream& out) {
  out << "digraph world {\n"
         "  graph [fontname=\"Helvetica\", fontsize=11];\n"
         "  node [shape=box, fontname=\"Helvetica\", fontsize=10];\n"
         "  edge [fontname=\"Helvetica\", fontsize=9];\n";
  std::map<std::string, std::string> missing;  // key, the name first seen
  for (auto& [file, room] : map.rooms) {
    std::string named;
    for (auto& by : room.named_by) named += (named.empty() ? "(" : ", ") + by;
    if (!named.empty()) named += ")";
    out << "  " + Quote(file) + " [label=" +
               (named.empty() ? Label(std::vector<std::string_view>{file, room.lines[1]})
                              : Label(std::vector<std::string_view>{file, room.lines[1], named}));
    if (file == map.start.room) out << ", peripheries=2";
    if (!room.reached) out << ", style=filled, fillcolor=lightgrey";
    out << "];\n";
    for (const Link& link : room.links)
      if (link.target.empty()) missing.try_emplace(MissingKey(link.name), link.name);
  }
  std::string lost_start;
  if (!map.start.position.empty() && map.start.room.empty()) {
    lost_start = MissingKey(map.start.position);
    missing.try_emplace(lost_start, map.start.position);
  }

  if (!missing.empty()) {
    out << "  subgraph cluster_missing {\n"
           "    label=\"no such room\"; color=red; fontcolor=red;\n";
    for (auto& [key, name] : missing) {
      std::string shown(TrimName(name));
      if (shown.empty()) shown = "(blank)";
      out << "    " + Quote(key) + " [label=" +
                 (key == lost_start ? Label(std::vector<std::string_view>{shown, "(start)"})
                                    : Quote(shown)) +
                 ", color=red, fontcolor=red];\n";
    }
    out << "  }\n";
  }

  for (auto& [file, room] : map.rooms) {
    // The commands that lead from a room to the same room in the same way
    // share one edge, their names one under the other.
    struct Edge {
      std::string to;
      const char* style;
      bool lost;
      std::vector<std::string> labels;
    };
    std::vector<Edge> edges;
    for (const Link& link : room.links) {
      bool lost = link.target.empty();
      std::string to = lost ? MissingKey(link.name) : std::string(link.target);
      const char* style = link.kind == LinkKind::kExit     ? nullptr
                          : link.kind == LinkKind::kMarker ? "dotted"
                                                           : "dashed";
      auto same = std::find_if(edges.begin(), edges.end(), [&](const Edge& e) {
        return style && e.style == style && e.to == to;
      });
      if (same != edges.end())
        same->labels.push_back(EdgeLabel(link));
      else
        edges.push_back({to, style, lost, {EdgeLabel(link)}});
    }
    for (const Edge& edge : edges) {
      out << "  " + Quote(file) + " -> " + Quote(edge.to) + " [label=" + Label(edge.labels);
      if (edge.style) out << std::string(", style=") + edge.style;
      if (edge.lost) out << ", color=red, fontcolor=red";
      out << "];\n";
    }
  }
  out << "}\n";
}

std::string MapDot(const WorldMap& map) {
  std::ostringstream out;
  WriteDot(map, out);
  return out.str();
}
