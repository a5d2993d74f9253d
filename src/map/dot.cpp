#include "map/dot.h"

#include <map>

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

std::string Label(std::initializer_list<std::string_view> lines) {
  std::string out = "\"";
  bool first = true;
  for (std::string_view line : lines) {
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
  Text20 file_name = name;
  return "missing/" + UpperCase(TrimName(file_name));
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
      return "LOOK";
    case LinkKind::kMarker:
      break;
  }
  return std::string(1, link.marker);
}

}  // namespace

std::string MapDot(const WorldMap& map) {
  std::string out =
      "digraph world {\n"
      "  graph [fontname=\"Helvetica\", fontsize=11];\n"
      "  node [shape=box, fontname=\"Helvetica\", fontsize=10];\n"
      "  edge [fontname=\"Helvetica\", fontsize=9];\n";
  std::map<std::string, std::string> missing;  // key, the name first seen
  for (auto& [file, room] : map.rooms) {
    std::string named;
    for (auto& by : room.named_by) named += (named.empty() ? "(" : ", ") + by;
    if (!named.empty()) named += ")";
    out += "  " + Quote(file) + " [label=" +
           (named.empty() ? Label({file, room.lines[1]}) : Label({file, room.lines[1], named}));
    if (file == map.start.room) out += ", peripheries=2";
    if (!room.reached) out += ", style=filled, fillcolor=lightgrey";
    out += "];\n";
    for (const Link& link : room.links)
      if (link.target.empty()) missing.try_emplace(MissingKey(link.name), link.name);
  }
  std::string lost_start;
  if (!map.start.position.empty() && map.start.room.empty()) {
    lost_start = MissingKey(map.start.position);
    missing.try_emplace(lost_start, map.start.position);
  }

  if (!missing.empty()) {
    out +=
        "  subgraph cluster_missing {\n"
        "    label=\"no such room\"; color=red; fontcolor=red;\n";
    for (auto& [key, name] : missing) {
      std::string shown(TrimName(name));
      if (shown.empty()) shown = "(blank)";
      out += "    " + Quote(key) +
             " [label=" + (key == lost_start ? Label({shown, "(start)"}) : Quote(shown)) +
             ", color=red, fontcolor=red];\n";
    }
    out += "  }\n";
  }

  for (auto& [file, room] : map.rooms) {
    for (const Link& link : room.links) {
      bool lost = link.target.empty();
      out += "  " + Quote(file) + " -> " + Quote(lost ? MissingKey(link.name) : link.target) +
             " [label=" + Quote(EdgeLabel(link));
      if (link.kind == LinkKind::kMarker)
        out += ", style=dotted";
      else if (link.kind != LinkKind::kExit)
        out += ", style=dashed";
      if (lost) out += ", color=red, fontcolor=red";
      out += "];\n";
    }
  }
  out += "}\n";
  return out;
}
