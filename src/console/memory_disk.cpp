/*
 * Answers the Disk calls from two maps, file contents by name and the names that are no files.
 * CopyFrom fills them from another disk; afterwards Replace and Append change the strings in
 * place. A file name they create goes through Added, which moves the stamp and, once Watch was
 * called, queues the name for the next Changes. Names put straight into the maps, as CopyFrom
 * does, move neither.
 */
#include "console/memory_disk.h"

#include <cerrno>

int MemoryDisk::CopyFrom(Disk& folder) {
  std::vector<std::string> names;
  if (folder.List([&](std::string_view n) { names.emplace_back(n); }) == kUnlisted) return ENOTDIR;
  std::string data;
  for (const std::string& name : names) {
    int error = 0;
    // Rooms are small; a larger file is read whole all the same.
    Whole whole = folder.ReadWhole(name, std::size_t{1} << 20, data, error);
    if (whole == Whole::kNoFile) {
      // A folder, a link, a device: a name that is there and is no room.
      directories[name] = true;
      continue;
    }
    if (whole == Whole::kLarger) {
      // data is only the beginning here, so the file is read again from its start. Get is negative
      // at the end and on an error alike; error() tells them apart.
      auto in = folder.OpenRead(name);
      if (!in) return EIO;
      data.clear();
      for (int c; (c = in->Get()) >= 0;) data += static_cast<char>(c);
      if (in->error()) error = in->error();
    }
    // Files copied before the failure stay in the map.
    if (error) return error;
    files[name] = data;
  }
  return 0;
}

std::unique_ptr<InFile> MemoryDisk::OpenRead(const std::string& name) {
  auto it = files.find(name);
  if (!IsPlainName(name) || it == files.end()) return nullptr;
  return OpenInMemory(it->second);
}

Disk::Whole MemoryDisk::ReadWhole(const std::string& name, std::size_t most, std::string& data,
                                  int& error) {
  error = 0;
  data.clear();
  auto it = files.find(name);
  if (!IsPlainName(name) || it == files.end()) return Whole::kNoFile;
  // A file of exactly most bytes still counts as whole: 6 bytes pass a limit of 6, while a limit
  // of 5 gives the first 5 and kLarger.
  if (it->second.size() > most) {
    data.assign(it->second, 0, most);
    return Whole::kLarger;
  }
  data.assign(it->second);
  return Whole::kRead;
}

int MemoryDisk::Replace(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return ENOENT;
  if (directories.contains(name)) return EISDIR;
  // added is false for a name already there, so rewriting a file leaves the stamp alone.
  auto [it, added] = files.try_emplace(name);
  it->second = std::string(content);
  if (added) Added(name);
  return 0;
}

int MemoryDisk::Append(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return ENOENT;
  if (directories.contains(name)) return EISDIR;
  auto [it, added] = files.try_emplace(name);
  if (added) Added(name);
  it->second = Appended(std::move(it->second), content);
  return 0;
}

bool MemoryDisk::Exists(const std::string& name) {
  return files.contains(name) || directories.contains(name);
}

std::uint64_t MemoryDisk::List(const std::function<void(std::string_view name)>& each) {
  for (auto& [n, _] : files) each(n);
  for (auto& [n, _] : directories) each(n);
  return Stamp();
}

void MemoryDisk::Added(const std::string& name) {
  ++names_changed_;
  if (watching_) added_.push_back(name);
}

bool MemoryDisk::Watch() {
  watching_ = true;
  return true;
}

bool MemoryDisk::Changes(const std::function<void(std::string_view name, bool added)>& each) {
  if (!watching_) return false;
  // The callback must not create files on this disk: a push_back could move added_ under the loop.
  for (const std::string& n : added_) each(n, true);
  added_.clear();
  return true;
}
