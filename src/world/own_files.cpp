#include "world/own_files.h"

#include <algorithm>

#include "world/names.h"

bool IsOwnFileName(std::string_view name) {
  std::string key = NameKey(name);
  return std::ranges::any_of(kOwnFiles, [&](std::string_view own) { return key == NameKey(own); });
}

bool HoldsTempMarker(std::string_view name) {
  return name.find(kTempMarker) != std::string_view::npos;
}

bool IsKeptName(std::string_view name) {
  return IsOwnFileName(name) || HoldsTempMarker(name);
}
