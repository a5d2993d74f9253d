// The world folder of the web edition, kept in the browser's IndexedDB.
// The page reads every file before the program starts; reads are answered
// from that copy in memory. Each write is one IndexedDB transaction of the
// whole file, and the program goes on only once it has been committed, so
// after a closed tab a file is the old one or the new one, never a part.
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
  std::uint64_t Stamp() override;

 private:
  // Stores the file and, once the store has it, the copy in memory.
  int Store(const std::string& name, std::string content);
  // Takes into the copy in memory the files the page wrote meanwhile
  // (the studio's saves), as a change on disk would be seen.
  void TakeChanges();

  std::map<std::string, std::string> files_;
  // Only this program changes the store while it runs, so a count of its
  // own changes to the set of names serves as the folder's stamp.
  std::uint64_t stamp_ = 1;
};
