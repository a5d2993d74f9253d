// A world folder held in memory: vorlan-test plays each walkthrough over a
// copy of the world in one, so that the world's own files never change, and
// the tests use one as their folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "console/disk.h"

class MemoryDisk : public Disk {
 public:
  // The regular files by name, and the names that are anything else (a
  // folder such as a world's Tests/): those open as no file and refuse
  // writes. Filled before the folder is first listed; after that, names
  // come only through Replace and Append, which Stamp and Changes follow
  // without going over all the names.
  std::map<std::string, std::string> files;
  std::map<std::string, bool> directories;

  // Reads every entry of a folder into files and directories; 0, or the
  // system's code of the first read that failed (ENOTDIR when the folder
  // cannot be listed).
  int CopyFrom(Disk& folder);

  std::unique_ptr<InFile> OpenRead(const std::string& name) override;
  Whole ReadWhole(const std::string& name, std::size_t most, std::string& data,
                  int& error) override;
  int Replace(const std::string& name, std::string_view content) override;
  int Append(const std::string& name, std::string_view content) override;
  bool Exists(const std::string& name) override;
  bool IsFile(const std::string& name) override { return files.contains(name); }
  using Disk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override;
  std::uint64_t Stamp() override { return names_changed_; }
  bool Watch() override;
  bool Changes(const std::function<void(std::string_view name, bool added)>& each) override;

 private:
  void Added(const std::string& name);
  std::uint64_t names_changed_ = 1;
  bool watching_ = false;
  std::vector<std::string> added_;  // since the last Changes
};
