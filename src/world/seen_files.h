// What the run last saw of the room files it may write over, so that an
// edit never lands on a file that another program (an editor, another run)
// changed since: the bytes as the run loaded them, or as it wrote them
// itself.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "console/disk.h"
#include "console/io.h"
#include "world/names.h"

struct World;

class SeenFiles {
 public:
  // Files larger than this are held as "larger": a change that keeps them
  // larger goes unseen. The program's own room files hold under 1 KiB.
  static constexpr std::size_t kMost = std::size_t{64} * 1024;

  // Nothing seen: every write goes ahead.
  void Forget() {
    seen_.clear();
    none_.clear();
  }
  // Remembers the file that the name finds as it is on disk now (or that
  // no file has the name).
  void Saw(Disk& disk, NameIndex& names, std::string_view name);
  // Remembers what the run itself wrote under that name.
  void Wrote(Disk& disk, NameIndex& names, std::string_view name, std::string_view content);
  // True when the file a write of that name would land on is no longer as
  // it was seen, or was seen missing and is there now. The file as it is
  // now is remembered in its place, so a second try goes ahead.
  bool Changed(Disk& disk, NameIndex& names, std::string_view name);

  // Loads the room as GetRoom does, from one read of its file, and
  // remembers those very bytes as seen: a save by another program that
  // lands after the read is a change, never what was read.
  void GetRoomSeen(Io& io, World& w, std::string_view name);

 private:
  struct Copy {
    Disk::Whole whole = Disk::Whole::kNoFile;
    std::string data;
    int error = 0;
    bool operator==(const Copy&) const = default;
  };
  static Copy Read(Disk& disk, const std::string& file);
  friend class SeeingDisk;

  // By the file's own name, as the folder spells it: two spellings that
  // open two files (Tower and TOWER) are two entries, names that find the
  // same file share one.
  std::map<std::string, Copy> seen_;
  // The name keys that found no file at all when seen.
  std::set<std::string> none_;
};
