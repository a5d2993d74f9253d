#pragma once

#include "console/memory_disk.h"

// The program's in-memory folder, with the faults a test may ask for.
// Names that are directories refuse writes.
class MemDisk : public MemoryDisk {
 public:
  int fail_writes_with = 0;  // when set, every write fails with this code

  int Replace(const std::string& name, std::string_view content) override;
  int Append(const std::string& name, std::string_view content) override;

  bool Watch() override;
  bool Changes(const std::function<void(std::string_view name, bool added)>& each) override;
  bool can_watch = true;
  int lose_changes = 0;  // when set, that many calls of Changes lose them
  int watches = 0;       // calls of Watch
};
