#include "world/names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/text.h"

namespace {

unsigned char Upper(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool OnlySpaces(const char* s) {
  while (*s == ' ') ++s;
  return *s == '\0';
}

// Orders two names by their keys, the names upper-cased without their
// trailing spaces: below zero, zero or above. Works on the bytes up to the
// first difference only, as sorting a hundred thousand names wants.
int CompareKeys(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = Upper(*a), y = Upper(*b);
    if (x == y) {
      if (x == 0) return 0;
      continue;
    }
    // Where a key has only spaces left, it has ended.
    bool a_ended = OnlySpaces(a), b_ended = OnlySpaces(b);
    if (a_ended || b_ended) return a_ended == b_ended ? 0 : a_ended ? -1 : 1;
    return x < y ? -1 : 1;
  }
}

// By key, and the names of one key in byte order.
int CompareNames(const char* a, const char* b) {
  int c = CompareKeys(a, b);
  return c != 0 ? c : std::strcmp(a, b);
}

}  // namespace

std::string_view TrimName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

const char* NameIndex::NameAt(std::uint32_t at) const {
  return names_.c_str() + at;
}

bool NameIndex::Current(Disk& disk) {
  return valid_ && stamp_ != 0 && disk.Stamp() == stamp_;
}

void NameIndex::Refresh(Disk& disk) {
  names_.clear();
  sorted_.clear();
  sorted_.shrink_to_fit();
  std::size_t count = 0;
  stamp_ = disk.List([&](std::string_view n) {
    if (n.find('\0') != std::string_view::npos) return;  // names no file
    names_.append(n);
    names_.push_back('\0');
    ++count;
  });
  {
    // Sorting a hundred thousand names is quick when most comparisons are
    // settled by one number kept beside the name: its key's first 8 bytes.
    struct Entry {
      std::uint64_t prefix;
      std::uint32_t at;
    };
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t at = 0; at < names_.size();) {
      std::string_view n = NameAt(static_cast<std::uint32_t>(at));
      std::string_view key = TrimName(n);
      std::uint64_t prefix = 0;
      for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < key.size() ? Upper(key[i]) : 0u);
      entries.push_back({prefix, static_cast<std::uint32_t>(at)});
      at += n.size() + 1;
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
      if (x.prefix != y.prefix) return x.prefix < y.prefix;
      return CompareNames(NameAt(x.at), NameAt(y.at)) < 0;
    });
    sorted_.reserve(count);
    for (const Entry& e : entries) sorted_.push_back(e.at);
  }
  names_.shrink_to_fit();
  valid_ = true;
}

std::optional<std::string> NameIndex::Lookup(const std::string& exact,
                                             const std::string& key) const {
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                             [&](std::uint32_t at, const std::string& k) {
                               return CompareKeys(NameAt(at), k.c_str()) < 0;
                             });
  // The names of one key stand together, the first in byte order first.
  auto first = it;
  for (; it != sorted_.end() && CompareKeys(NameAt(*it), key.c_str()) == 0; ++it)
    if (exact == NameAt(*it)) return exact;
  if (first == it) return std::nullopt;
  return std::string(NameAt(*first));
}

void NameIndex::Add(const std::string& name) {
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), name,
                             [&](std::uint32_t at, const std::string& n) {
                               return CompareNames(NameAt(at), n.c_str()) < 0;
                             });
  if (it != sorted_.end() && name == NameAt(*it)) return;
  auto at = static_cast<std::uint32_t>(names_.size());
  names_.append(name);
  names_.push_back('\0');
  sorted_.insert(it, at);
}

std::optional<std::string> NameIndex::Find(Disk& disk, std::string_view name) {
  std::string exact(TrimName(name));
  if (!IsPlainName(exact)) return std::nullopt;
  std::string key = UpperCase(exact);
  if (Current(disk)) return Lookup(exact, key);
  // Of all the spellings of a key the upper-case one comes first in byte
  // order, so when it exists the index would give it too. Trying these two
  // spares the scan of a large folder when a run names its files as they
  // are written, or "Itemlist" for "ITEMLIST".
  if (disk.Exists(exact)) return exact;
  if (key != exact && disk.Exists(key)) return key;
  Refresh(disk);
  return Lookup(exact, key);
}

std::string NameIndex::ForWrite(Disk& disk, std::string_view name) {
  if (auto found = Find(disk, name)) return *found;
  return std::string(TrimName(name));
}

void NameIndex::Wrote(Disk& disk, const std::string& name, std::uint64_t stamp_before) {
  // Someone else's change in the moment between the stamp and the write
  // goes unseen until the folder changes again.
  if (!valid_ || stamp_ == 0 || stamp_before != stamp_) {
    valid_ = false;
    return;
  }
  Add(name);
  stamp_ = disk.Stamp();
}

std::unique_ptr<InFile> OpenWorldFile(Disk& disk, NameIndex& names, std::string_view name) {
  auto found = names.Find(disk, name);
  if (!found) return nullptr;
  return disk.OpenRead(*found);
}

namespace {

// Both writes of a world file: the name as the index finds it, the index
// kept in step with a write that worked and dropped after one that failed.
int WriteWorldFile(Disk& disk, NameIndex& names, std::string_view name, std::string_view content,
                   int (Disk::*write)(const std::string&, std::string_view)) {
  std::string target = names.ForWrite(disk, name);
  if (!IsPlainName(target)) return ENOENT;
  std::uint64_t before = disk.Stamp();
  int err = (disk.*write)(target, content);
  if (err)
    names.Forget();
  else
    names.Wrote(disk, target, before);
  return err;
}

}  // namespace

int ReplaceWorldFile(Disk& disk, NameIndex& names, std::string_view name,
                     std::string_view content) {
  return WriteWorldFile(disk, names, name, content, &Disk::Replace);
}

int AppendWorldFile(Disk& disk, NameIndex& names, std::string_view name, std::string_view content) {
  return WriteWorldFile(disk, names, name, content, &Disk::Append);
}
