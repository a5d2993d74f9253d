// The world folder of the web edition, kept in the browser's IndexedDB.
// The page reads every file before the program starts; reads are answered
// from that copy in memory. Each write is one IndexedDB transaction of the
// whole file, and the program goes on only once it has been committed, so
// after a closed tab a file is the old one or the new one, never a part.
// Another tab, or another view of the page, may write the world while the
// program runs: the page queues what they committed, and the copy in memory
// takes it before every read, so a file's check against what is stored sees
// their change.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "console/disk.h"

class BrowserDisk : public Disk {
 public:
  // Takes the files the page loaded.
  BrowserDisk();

  std::unique_ptr<InFile> OpenRead(const std::string& name) override;
  int Replace(const std::string& name, std::string_view content) override;
  int Append(const std::string& name, std::string_view content) override;
  bool Exists(const std::string& name) override;
  using Disk::List;
  std::uint64_t List(const std::function<void(std::string_view name)>& each) override;
  std::uint64_t Stamp() override {
    Follow();
    return stamp_;
  }

 private:
  // Stores the file and, once the store has it, the copy in memory.
  int Store(const std::string& name, std::string content);
  // Takes the files others committed since the last call.
  void Follow();

  std::map<std::string, std::string> files_;
  // Every change to the set of names, this program's or another's, counts:
  // the count serves as the folder's stamp.
  std::uint64_t stamp_ = 1;
};
