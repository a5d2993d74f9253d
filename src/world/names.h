// Room and file names match without regard to letter case and trailing
// spaces. The exact spelling is tried first; otherwise an index of the
// folder, kept until the folder changes, finds the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "console/disk.h"

class NameIndex {
 public:
  // The name of the existing entry that the name finds, if any.
  std::optional<std::string> Find(Disk& disk, std::string_view name);
  // The name under which a file of that name is written: the existing
  // entry's spelling, else the name without its trailing spaces.
  std::string ForWrite(Disk& disk, std::string_view name);
  // After the program's own write of that name: the index stays valid
  // without a new scan when nobody else changed the folder meanwhile.
  void Wrote(Disk& disk, const std::string& name, std::uint64_t stamp_before);
  void Forget() { valid_ = false; }

 private:
  void Refresh(Disk& disk);
  bool valid_ = false;
  std::uint64_t stamp_ = 0;
  std::unordered_map<std::string, std::string> by_key_;  // key -> first name in byte order
};

// The name without its trailing spaces.
std::string_view TrimName(std::string_view name);

std::unique_ptr<InFile> OpenWorldFile(Disk& disk, NameIndex& names, std::string_view name);
// Replaces the file whole or not at all; 0 or the error code.
int ReplaceWorldFile(Disk& disk, NameIndex& names, std::string_view name, std::string_view content);
int AppendWorldFile(Disk& disk, NameIndex& names, std::string_view name, std::string_view content);
