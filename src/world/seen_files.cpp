#include "world/seen_files.h"

SeenFiles::Copy SeenFiles::Read(Disk& disk, NameIndex& names, std::string_view name) {
  Copy copy;
  auto found = names.Find(disk, name);
  if (found) copy.whole = disk.ReadWhole(*found, kMost, copy.data, copy.error);
  if (copy.whole != Disk::Whole::kRead) copy.data.clear();
  return copy;
}

void SeenFiles::Saw(Disk& disk, NameIndex& names, std::string_view name) {
  if (TrimName(name).empty()) return;
  seen_[NameKey(name)] = Read(disk, names, name);
}

void SeenFiles::Wrote(std::string_view name, std::string_view content) {
  if (TrimName(name).empty()) return;
  Copy& copy = seen_[NameKey(name)];
  copy.error = 0;
  if (content.size() > kMost) {
    copy.whole = Disk::Whole::kLarger;
    copy.data.clear();
  } else {
    copy.whole = Disk::Whole::kRead;
    copy.data.assign(content);
  }
}

bool SeenFiles::Changed(Disk& disk, NameIndex& names, std::string_view name) {
  auto it = seen_.find(NameKey(name));
  if (it == seen_.end()) return false;
  Copy now = Read(disk, names, name);
  if (now == it->second) return false;
  it->second = std::move(now);
  return true;
}
