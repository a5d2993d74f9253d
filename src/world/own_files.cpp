/*
 * Tells whether a name is reserved, by comparing name keys with the program's own files and
 * searching for the temporary marker.
 */
#include "world/own_files.h"

#include <algorithm>

#include "world/names.h"

bool IsOwnFileName(std::string_view name) {
  std::string key = NameKey(name);
  // std::any_of, not ranges: the web build's library (libc++ 14) lacks ranges::any_of.
  return std::any_of(kOwnFiles.begin(), kOwnFiles.end(),
                     [&](std::string_view own) { return key == NameKey(own); });
}

bool HoldsTempMarker(std::string_view name) {
  // Searched as given, without NameKey: the marker counts anywhere in the name.
  return name.find(kTempMarker) != std::string_view::npos;
}

bool IsKeptName(std::string_view name) {
  return IsOwnFileName(name) || HoldsTempMarker(name);
}
