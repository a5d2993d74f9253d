#pragma once

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "console/disk.h"

// An in-memory folder for tests. Names that are directories refuse writes.
class MemDisk : public Disk {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, bool> directories;
  int fail_writes_with = 0;  // when set, every write fails with this code
  // Replace and Append calls so far, each counted whether it was made or
  // refused; when fail_write is set, the call of that number fails with
  // fail_write_code and leaves the file as it was.
  int writes = 0;
  int fail_write = 0;
  int fail_write_code = ENOSPC;

  std::unique_ptr<InFile> OpenRead(const std::string& name) override;
  int Replace(const std::string& name, std::string_view content) override;
  int Append(const std::string& name, std::string_view content) override;
  bool Exists(const std::string& name) override;
  using Disk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override;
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
  // The error code of this write, or 0 when it may be made.
  int Refusal(const std::string& name);
  std::optional<std::set<std::string>> watched_;
};
