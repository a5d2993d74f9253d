#include "world/own_files.h"

#include "world/names.h"

namespace {

// Written into the name of every temporary file while a file is replaced.
constexpr std::string_view kTempMarker = ".vorlan-tmp-";

}  // namespace

bool IsOwnFileName(std::string_view name) {
  if (name.find(kTempMarker) != std::string_view::npos) return true;
  std::string key = NameKey(name);
  return key == "VORLAN.CFG" || key == "VORLAN.LOG" || key == "ITEMLIST";
}
