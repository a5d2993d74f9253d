#include "world/own_files.h"

#include "world/names.h"

bool IsOwnFileName(std::string_view name) {
  std::string key = NameKey(name);
  for (std::string_view own : kOwnFiles)
    if (key == NameKey(own)) return true;
  return false;
}

bool HoldsTempMarker(std::string_view name) {
  return name.find(kTempMarker) != std::string_view::npos;
}

bool IsKeptName(std::string_view name) {
  return IsOwnFileName(name) || HoldsTempMarker(name);
}
