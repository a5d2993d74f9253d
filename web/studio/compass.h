// Places a world's rooms on a grid by their exits: north up, south down,
// east right, west left, up and down one step aside on the diagonals. A
// room whose cell is taken goes to the nearest free cell; the rooms no
// room of the start's part reaches are laid out beside it, part by part.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "map/world_map.h"

struct CompassLayout {
  // By room id: the column and row of its box; rows grow to the south.
  std::vector<std::pair<int, int>> rooms;
  // A room that links name but that no file holds, beside the first room
  // that names it.
  struct Missing {
    std::string name;  // as the first link gives it
    int x = 0, y = 0;
  };
  std::vector<Missing> missing;
};

CompassLayout LayOut(const WorldMap& map);
