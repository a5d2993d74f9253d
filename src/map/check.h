// What an author would want to fix in a world, found on its map.
#pragma once

#include <string>
#include <vector>

#include "map/world_map.h"

enum class FindingKind {
  kMissingExit,
  kMissingPage,
  kOneWay,
  kBent,
  kUnreached,
  kFileShape,
  kLongName,
  kStart,
};

struct Finding {
  FindingKind kind;
  std::string text;  // one line, code page 437 like the world's own texts
};

// In the order of the report: by group, then by room file name.
std::vector<Finding> CheckWorld(const WorldMap& map);

// The findings grouped under their headings, UTF-8, with a closing count.
std::string CheckReport(const std::vector<Finding>& findings);
