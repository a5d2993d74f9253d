// The map as a Graphviz graph.
#pragma once

#include <ostream>
#include <string>

#include "map/world_map.h"

// A DOT digraph, UTF-8: a box per room (file name and first description
// line), an edge per exit labelled N, S, E, W, U or D, dashed edges for
// READ, UNR and LOOK, dotted ones for markers no command follows, and the
// names that open no room drawn apart in red.
std::string MapDot(const WorldMap& map);
// The same, written as it is made.
void WriteDot(const WorldMap& map, std::ostream& out);
