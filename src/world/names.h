// Room and file names match without regard to letter case and trailing
// spaces. An index of the folder, kept until the folder changes, answers
// without a call to the file system; until it is needed, the exact and the
// upper-case spellings are tried on disk.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/disk.h"

class NameIndex {
 public:
  // The name of the existing entry that the name finds, if any: the exact
  // spelling, else of all entries that differ from it only in letter case
  // and trailing spaces the first in byte order.
  std::optional<std::string> Find(Disk& disk, std::string_view name);
  // The name under which a file of that name is written: the existing
  // entry's spelling, else the name without its trailing spaces.
  std::string ForWrite(Disk& disk, std::string_view name);
  // After the program's own write of that name: the index stays valid
  // without a new scan when nobody else changed the folder meanwhile.
  void Wrote(Disk& disk, const std::string& name, std::uint64_t stamp_before);
  void Forget() { valid_ = false; }

 private:
  // True when the index holds the folder as it is now.
  bool Current(Disk& disk);
  void Refresh(Disk& disk);
  std::optional<std::string> Lookup(const std::string& exact, const std::string& key) const;
  const char* NameAt(std::uint32_t at) const;
  // Stores a name's bytes; its place for NameAt.
  std::uint32_t Store(std::string_view name);
  void Add(std::string_view name);
  void Remove(std::string_view name);
  void SortAll();

  bool valid_ = false;
  std::uint64_t stamp_ = 0;
  // After the first listing the folder's changes are followed, when the
  // disk can, instead of listing it again at each of them.
  bool listed_ = false;
  bool watching_ = false;
  // The names, each ended by a NUL byte (which no name holds), in blocks
  // that are never moved, and their places sorted by key and, within a
  // key, in byte order. Worlds run to a million rooms: a map of strings
  // would be several times larger, and a buffer that doubles as it grows
  // would need twice the memory for a moment.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::uint32_t block_used_ = 0;  // bytes used in the last block
  std::size_t dead_bytes_ = 0, live_bytes_ = 0;
  std::vector<std::uint32_t> sorted_;
};

// The name without its trailing spaces.
std::string_view TrimName(std::string_view name);
// What two names that match have in common: upper-cased, without trailing
// spaces.
std::string NameKey(std::string_view name);
// The same rule without making the key: a hash of it (equal keys, equal
// hashes; a key hashes as its names do), whether a name's key is the key
// given, and the order of two names' keys (below zero, zero or above).
std::uint64_t NameKeyHash(std::string_view name);
bool HasNameKey(std::string_view name, std::string_view key);
int CompareNameKeys(std::string_view a, std::string_view b);
// The key's first eight bytes as one number, zeros after its end: keys in
// the order of these numbers are in CompareNameKeys order where they differ.
std::uint64_t NameKeyPrefix(std::string_view name);

std::unique_ptr<InFile> OpenWorldFile(Disk& disk, NameIndex& names, std::string_view name);
// Replaces the file whole or not at all; 0 or the error code.
int ReplaceWorldFile(Disk& disk, NameIndex& names, std::string_view name, std::string_view content);
int AppendWorldFile(Disk& disk, NameIndex& names, std::string_view name, std::string_view content);
