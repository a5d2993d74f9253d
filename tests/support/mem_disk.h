#pragma once

#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "console/memory_disk.h"

// The program's in-memory folder, with the faults a test may ask for, and
// whose names a test may change in files and directories at any time:
// Stamp and Changes look at all of them. Names that are directories refuse
// writes.
class MemDisk : public MemoryDisk {
 public:
  int fail_writes_with = 0;  // when set, every write fails with this code
  // Replace and Append calls so far, each counted whether it was made or
  // refused; when fail_write is set, the call of that number fails with
  // fail_write_code and leaves the file as it was.
  int writes = 0;
  int fail_write = 0;
  int fail_write_code = ENOSPC;

  // Every read goes through OpenRead, so that a test's disk that overrides
  // OpenRead sees each one, whole-file reads included.
  Whole ReadWhole(const std::string& name, std::size_t most, std::string& data,
                  int& error) override {
    return Disk::ReadWhole(name, most, data, error);
  }
  int Replace(const std::string& name, std::string_view content) override;
  int Append(const std::string& name, std::string_view content) override;
  // Changes whenever the set of names changes, however a test changed it.
  std::uint64_t Stamp() override;

  // The changes are those between the names at the last call and now,
  // however a test changed them.
  bool Watch() override;
  bool Changes(const std::function<void(std::string_view name, bool added)>& each) override;
  bool can_watch = true;
  int lose_changes = 0;  // when set, that many calls of Changes lose them
  int watches = 0;       // calls of Watch

 private:
  std::set<std::string> Names() const;
  // The code the write asked for fails with, or 0 (the disk itself refuses
  // a name that is no plain name or is a directory).
  int Refusal(const std::string& name);
  std::optional<std::set<std::string>> watched_;
};
