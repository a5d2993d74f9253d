// What the run last saw of the room files it may write over, so that an
// edit never lands on a file that another program (an editor, another run)
// changed since: the bytes as the run loaded them, or as it wrote them
// itself.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "console/disk.h"
#include "world/names.h"

class SeenFiles {
 public:
  // Files larger than this are held as "larger": a change that keeps them
  // larger goes unseen. The program's own room files hold under 1 KiB.
  static constexpr std::size_t kMost = std::size_t{64} * 1024;

  // Nothing seen: every write goes ahead.
  void Forget() { seen_.clear(); }
  // Remembers the file of that name as it is on disk now (or that there is
  // none).
  void Saw(Disk& disk, NameIndex& names, std::string_view name);
  // Remembers what the run itself wrote under that name.
  void Wrote(std::string_view name, std::string_view content);
  // True when the file was seen and is no longer as it was then. The file
  // as it is now is remembered in its place, so a second try goes ahead.
  bool Changed(Disk& disk, NameIndex& names, std::string_view name);

 private:
  struct Copy {
    Disk::Whole whole = Disk::Whole::kNoFile;
    std::string data;
    int error = 0;
    bool operator==(const Copy&) const = default;
  };
  static Copy Read(Disk& disk, NameIndex& names, std::string_view name);

  // By NameKey: names that find the same file share one entry.
  std::map<std::string, Copy> seen_;
};
