// The whole map as one JSON object (docs/vorlan-map.schema.json): the
// rooms with their cells, the edges, the start and the findings. For
// front ends that draw the map themselves.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "map/check.h"
#include "map/layout.h"
#include "map/world_map.h"

// UTF-8; the findings as CheckWorld gives them.
void WriteMapJson(const WorldMap& map, const MapLayout& layout,
                  const std::vector<Finding>& findings, std::ostream& out);

// Lays out, checks (with the options) and writes the map.
std::string MapJson(const WorldMap& map, const CheckOptions& options = {});
