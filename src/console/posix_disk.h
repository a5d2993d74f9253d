/*
 * Reads, writes and lists the files of one folder by plain name; Replace renames a finished
 * temporary file over the old one, so no half-written file takes its place.
 */
#pragma once

#include <memory>
#include <string>

#include "console/disk.h"

class FolderWatch;

// The world folder on a POSIX file system.
class PosixDisk : public Disk {
 public:
  explicit PosixDisk(std::string dir = ".");
  ~PosixDisk() override;
  std::unique_ptr<InFile> OpenRead(const std::string& name) override;
  int Replace(const std::string& name, std::string_view content) override;
  int Append(const std::string& name, std::string_view content) override;
  bool Exists(const std::string& name) override;
  using Disk::List;
  // Returns 0 instead of a stamp when the folder changed too recently for its modification time to
  // be relied on.
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override;
  std::uint64_t Stamp() override;
  bool Watch() override;
  bool Changes(const std::function<void(std::string_view name, bool added)>& each) override;

 private:
  std::string Path(const std::string& name) const;
  std::string dir_;
  bool swept_ = false;  // stale temporary files removed
  std::unique_ptr<FolderWatch> watch_;
};
