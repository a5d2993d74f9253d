// The DOT graph of a laid-out map: every node pinned to its cell, so that
// dot, neato and vorlan-map --svg all draw the same compass picture.
#include <sstream>

#include "console/cp437.h"
#include "map/dot.h"
#include "map/layout.h"

namespace {

constexpr int kCellWidth = 210;  // points
constexpr int kCellHeight = 110;
constexpr std::size_t kTitleWidth = 28;  // characters a label line holds
constexpr int kTitleLines = 3;
// The side of a box an exit leaves by, north to down: up and down as
// their stubs are drawn, a diagonal step.
constexpr const char* kPorts[] = {"n", "s", "e", "w", "ne", "sw"};

// The title line in lines of a box, broken at blanks where it can be.
std::vector<std::string_view> TitleLines(std::string_view title) {
  std::vector<std::string_view> lines;
  while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
  while (!title.empty() && static_cast<int>(lines.size()) < kTitleLines) {
    std::size_t cut = title.size();
    if (cut > kTitleWidth) {
      cut = title.rfind(' ', kTitleWidth);
      if (cut == std::string_view::npos || cut == 0) cut = kTitleWidth;
    }
    if (static_cast<int>(lines.size()) == kTitleLines - 1 && title.size() > cut) {
      lines.push_back(title.substr(0, std::min(title.size(), kTitleWidth)));
      break;
    }
    lines.push_back(title.substr(0, cut));
    title.remove_prefix(cut);
    while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
  }
  return lines;
}

void AppendId(std::string& out, const LayoutNode& node) {
  out += '"';
  if (node.missing) {
    // A "/" is in no room file's name.
    out += "missing/";
    AppendDotInside(out, MissingKey(node.file));
  } else {
    AppendDotInside(out, node.file);
  }
  out += '"';
}

void AppendLabel(std::string& out, std::string_view label) {
  for (char c : label) {
    if (c == '\n') {
      out += "\\n";
    } else {
      char s[1] = {c};
      AppendDotInside(out, std::string_view(s, 1));
    }
  }
}

// A room's box, or a missing name's, at its cell.
void AppendNode(std::string& buf, const MapLayout& layout, const LayoutNode& node) {
  buf += "  ";
  AppendId(buf, node);
  buf += " [label=\"";
  if (node.missing) {
    std::string_view shown = node.file;
    AppendDotInside(buf, shown.empty() ? std::string_view("(blank)") : shown);
    buf += "\\n(no such room)";
  } else {
    AppendDotInside(buf, node.file);
    for (std::string_view line : TitleLines(node.title)) {
      buf += "\\n";
      AppendDotInside(buf, line);
    }
  }
  if (!node.named_by.empty()) {
    buf += "\\n(";
    for (std::size_t i = 0; i < node.named_by.size(); ++i) {
      if (i) buf += ", ";
      AppendDotInside(buf, node.named_by[i]);
    }
    buf += ")";
  }
  buf += "\", pos=\"" + std::to_string(node.x * kCellWidth) + "," +
         std::to_string((layout.height - 1 - node.y) * kCellHeight) + "!\"";
  if (node.start) buf += ", peripheries=2";
  if (node.missing)
    buf += ", color=red, fontcolor=red";
  else if (!node.reached)
    buf += ", style=filled, fillcolor=lightgrey";
  else if (node.own_file)
    buf += ", style=dashed";
  buf += "];\n";
}

void AppendEdge(std::string& buf, const MapLayout& layout, const LayoutEdge& e) {
  buf += "  ";
  AppendId(buf, layout.nodes[e.from]);
  buf += " -> ";
  AppendId(buf, layout.nodes[e.to]);
  std::vector<std::string> attrs;
  // A straight two-way exit says its way by where it is drawn.
  if (!(e.kind == EdgeKind::kTwoWay && e.straight)) {
    std::string label = "label=\"";
    AppendLabel(label, e.label);
    attrs.push_back(label + "\"");
  }
  switch (e.kind) {
    case EdgeKind::kTwoWay:
      attrs.emplace_back("dir=both");
      break;
    case EdgeKind::kBent:
      attrs.emplace_back("dir=both, color=darkorange, fontcolor=darkorange");
      break;
    case EdgeKind::kOneWay:
      break;
    case EdgeKind::kUpDown:
      attrs.emplace_back(e.back >= 0 ? "dir=both, arrowsize=0.6" : "arrowsize=0.6");
      break;
    case EdgeKind::kTake:
    case EdgeKind::kLook:
    case EdgeKind::kRead:
      attrs.emplace_back("style=dashed");
      if (!e.missing) attrs.emplace_back("color=blue, fontcolor=blue");
      break;
    case EdgeKind::kMarker:
      attrs.emplace_back("style=dotted");
      break;
  }
  if (e.exit >= 0) {
    int in = e.back >= 0 ? e.back : OppositeExit(e.exit);
    attrs.push_back(std::string("tailport=") + kPorts[e.exit] + ", headport=" + kPorts[in]);
  }
  // A compass exit drawn out of its way: the room had to move aside.
  if (!e.straight && !e.missing && e.exit >= 0 && e.exit < 4 && e.kind != EdgeKind::kBent)
    attrs.emplace_back("style=bold");
  if (e.missing) attrs.emplace_back("color=red, fontcolor=red");
  buf += " [";
  for (std::size_t i = 0; i < attrs.size(); ++i) (buf += i ? ", " : "") += attrs[i];
  buf += "];\n";
}

}  // namespace

void WriteCompassDot(const MapLayout& layout, std::ostream& out) {
  std::string buf =
      "digraph world {\n"
      "  graph [layout=neato, inputscale=72, overlap=true, outputorder=edgesfirst, "
      // Straight lines: routing round the boxes takes Graphviz minutes on
      // a few hundred rooms. An exit leaves by its own side of the box
      // and comes in by the side of the way back, so that a bent one
      // still shows which ways it joins.
      "splines=line, "
      "fontname=\"Helvetica\", fontsize=11];\n"
      "  node [shape=box, fontname=\"Helvetica\", fontsize=10];\n"
      "  edge [fontname=\"Helvetica\", fontsize=9];\n";
  auto spill = [&](bool all) {
    if (!all && buf.size() < (std::size_t{1} << 16)) return;
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    buf.clear();
  };
  for (const LayoutNode& node : layout.nodes) {
    AppendNode(buf, layout, node);
    spill(false);
  }
  for (const LayoutEdge& e : layout.edges) {
    AppendEdge(buf, layout, e);
    spill(false);
  }
  buf += "}\n";
  spill(true);
}
