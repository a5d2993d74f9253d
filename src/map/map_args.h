// vorlan-map's command line read into its options; only map_cli.cpp and
// its tests use it.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct MapOptions {
  bool help = false;
  bool version = false;
  bool check = false;
  bool strict = false;
  bool json = false;
  std::string picture_format;  // svg, png or pdf when asked for by name
  std::optional<std::string> svg;
  std::string dir = ".";
};

// Empty when the arguments are fine, else what is wrong with them.
std::string ParseMapArgs(const std::vector<std::string>& args, MapOptions& options);
