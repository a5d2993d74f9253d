// The map as a Graphviz graph.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "map/layout.h"
#include "map/world_map.h"

// A DOT digraph, UTF-8: a box per room (file name and first description
// line), an edge per exit labelled N, S, E, W, U or D, dashed edges for
// READ, UNR and LOOK, dotted ones for markers no command follows, and the
// names that open no room drawn apart in red.
std::string MapDot(const WorldMap& map);
// The same, written as it is made: on the compass grid up to kCompassRooms
// rooms, else WriteUnplacedDot.
void WriteDot(const WorldMap& map, std::ostream& out);
// Without positions, for Graphviz to lay out.
void WriteUnplacedDot(const WorldMap& map, std::ostream& out);

// Maps of up to this many rooms are drawn on the compass grid; larger ones
// are left to Graphviz's own layout (none draws them in useful time).
constexpr std::size_t kCompassRooms = 100000;

// The compass picture: each box at its cell (pos, pinned), with the file
// name and the title line; one edge for each two-way exit.
void WriteCompassDot(const MapLayout& layout, std::ostream& out);

// A DOT string's inside, UTF-8: quotes and backslashes escaped so that no
// room text reads as a DOT escape, and "&" as "&amp;", since Graphviz reads
// entities in its strings (a title "&#1;" would make an SVG that does not
// parse, "&amp;" would show as "&").
void AppendDotInside(std::string& out, std::string_view cp437);
