/*
 * Compares the NameKey form of a name with three fixed keys, but searches the name as given for
 * the marker.
 */
#include "world/own_files.h"

#include "world/names.h"

bool IsOwnFileName(std::string_view name) {
  std::string key = NameKey(name);
  return key == "VORLAN.CFG" || key == "VORLAN.LOG" || key == "ITEMLIST";
}

bool HoldsTempMarker(std::string_view name) {
  return name.find(kTempMarker) != std::string_view::npos;
}

bool IsKeptName(std::string_view name) {
  return IsOwnFileName(name) || HoldsTempMarker(name);
}
