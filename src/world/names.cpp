#include "world/names.h"

#include <cerrno>

#include "console/text.h"

std::string_view TrimName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

void NameIndex::Refresh(Disk& disk) {
  std::uint64_t stamp = disk.Stamp();
  if (valid_ && stamp == stamp_) return;
  by_key_.clear();
  for (std::string& n : disk.List()) {
    std::string key = UpperCase(TrimName(n));
    auto [it, added] = by_key_.try_emplace(key, n);
    if (!added && n < it->second) it->second = std::move(n);
  }
  stamp_ = stamp;
  valid_ = true;
}

std::optional<std::string> NameIndex::Find(Disk& disk, std::string_view name) {
  std::string exact(TrimName(name));
  if (!IsPlainName(exact)) return std::nullopt;
  if (disk.Exists(exact)) return exact;
  Refresh(disk);
  auto it = by_key_.find(UpperCase(exact));
  if (it == by_key_.end()) return std::nullopt;
  return it->second;
}

std::string NameIndex::ForWrite(Disk& disk, std::string_view name) {
  if (auto found = Find(disk, name)) return *found;
  return std::string(TrimName(name));
}

void NameIndex::Wrote(Disk& disk, const std::string& name, std::uint64_t stamp_before) {
  if (!valid_ || stamp_before != stamp_) {
    valid_ = false;
    return;
  }
  auto [it, added] = by_key_.try_emplace(UpperCase(TrimName(name)), name);
  if (!added && name < it->second) it->second = name;
  stamp_ = disk.Stamp();
}

std::unique_ptr<InFile> OpenWorldFile(Disk& disk, NameIndex& names, std::string_view name) {
  auto found = names.Find(disk, name);
  if (!found) return nullptr;
  return disk.OpenRead(*found);
}

int ReplaceWorldFile(Disk& disk, NameIndex& names, std::string_view name, std::string_view content) {
  std::string target = names.ForWrite(disk, name);
  if (!IsPlainName(target)) return ENOENT;
  std::uint64_t before = disk.Stamp();
  int err = disk.Replace(target, content);
  if (err)
    names.Forget();
  else
    names.Wrote(disk, target, before);
  return err;
}

int AppendWorldFile(Disk& disk, NameIndex& names, std::string_view name, std::string_view content) {
  std::string target = names.ForWrite(disk, name);
  if (!IsPlainName(target)) return ENOENT;
  std::uint64_t before = disk.Stamp();
  int err = disk.Append(target, content);
  if (err)
    names.Forget();
  else
    names.Wrote(disk, target, before);
  return err;
}
