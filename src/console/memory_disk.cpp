#include "console/memory_disk.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <vector>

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
      auto in = folder.OpenRead(name);
      if (!in) return EIO;
      data.clear();
      for (int c; (c = in->Get()) >= 0;) data += static_cast<char>(c);
      if (in->error()) error = in->error();
    }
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

int MemoryDisk::Replace(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return ENOENT;
  if (directories.contains(name)) return EISDIR;
  files[name] = std::string(content);
  return 0;
}

int MemoryDisk::Append(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return ENOENT;
  if (directories.contains(name)) return EISDIR;
  std::string& f = files[name];
  std::size_t tail = f.size() > 128 ? f.size() - 128 : 0;
  auto z = f.find('\x1A', tail);
  if (z != std::string::npos) f.resize(z);
  f += content;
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

std::uint64_t MemoryDisk::Stamp() {
  std::uint64_t h = 1469598103934665603u;
  auto mix = [&](const std::string& n) {
    for (char c : n) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    h = (h ^ 0xFF) * 1099511628211u;
  };
  for (auto& [n, _] : files) mix(n);
  for (auto& [n, _] : directories) mix(n);
  return h;
}

std::set<std::string> MemoryDisk::Names() const {
  std::set<std::string> names;
  for (auto& [n, _] : files) names.insert(n);
  for (auto& [n, _] : directories) names.insert(n);
  return names;
}

bool MemoryDisk::Watch() {
  if (!watched_) watched_ = Names();
  return true;
}

bool MemoryDisk::Changes(const std::function<void(std::string_view name, bool added)>& each) {
  if (!watched_) return false;
  std::set<std::string> now = Names();
  std::vector<std::string> gone, added;
  std::set_difference(watched_->begin(), watched_->end(), now.begin(), now.end(),
                      std::back_inserter(gone));
  std::set_difference(now.begin(), now.end(), watched_->begin(), watched_->end(),
                      std::back_inserter(added));
  for (const std::string& n : gone) each(n, false);
  for (const std::string& n : added) each(n, true);
  watched_ = std::move(now);
  return true;
}
