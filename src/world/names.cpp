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

std::string NameKey(std::string_view name) {
  return UpperCase(TrimName(name));
}

std::uint64_t NameKeyHash(std::string_view name) {
  name = TrimName(name);
  std::uint64_t h = 1469598103934665603u;
  for (char c : name) h = (h ^ Upper(c)) * 1099511628211u;
  return h ^ (h >> 29);
}

bool HasNameKey(std::string_view name, std::string_view key) {
  name = TrimName(name);
  if (name.size() != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (Upper(name[i]) != static_cast<unsigned char>(key[i])) return false;
  return true;
}

int CompareNameKeys(std::string_view a, std::string_view b) {
  a = TrimName(a);
  b = TrimName(b);
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

std::uint64_t NameKeyPrefix(std::string_view name) {
  std::string_view key = TrimName(name);
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) prefix = prefix << 8 | (i < key.size() ? Upper(key[i]) : 0u);
  return prefix;
}

namespace {

// Blocks of names: big enough that there are few, small enough that the
// last one's unused room does not matter. A name's place holds its block
// and its offset there; a name is at most a few hundred bytes.
constexpr std::uint32_t kBlockBits = 16;
constexpr std::uint32_t kBlockSize = 1u << kBlockBits;

// A name the index can hold: no NUL byte (which no file name holds) and
// far shorter than a block (a file system allows 255 bytes).
bool Storable(std::string_view name) {
  return name.find('\0') == std::string_view::npos && name.size() + 2 <= kBlockSize;
}

// A key's first 8 bytes as one number: most comparisons in a sort of many
// names are settled by it alone.
std::uint64_t KeyPrefix(const char* name) {
  std::string_view key = TrimName(name);
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) prefix = prefix << 8 | (i < key.size() ? Upper(key[i]) : 0u);
  return prefix;
}

}  // namespace

const char* NameIndex::NameAt(std::uint32_t at) const {
  return blocks_[at >> kBlockBits].get() + (at & (kBlockSize - 1));
}

std::uint32_t NameIndex::Store(std::string_view name) {
  // An empty name (which no file has) ends a block that has no room for
  // the next one.
  if (blocks_.empty() || block_used_ + name.size() + 2 > kBlockSize) {
    if (!blocks_.empty()) blocks_.back()[block_used_] = '\0';
    blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    block_used_ = 0;
  }
  auto at = static_cast<std::uint32_t>((blocks_.size() - 1) << kBlockBits | block_used_);
  char* to = blocks_.back().get() + block_used_;
  std::memcpy(to, name.data(), name.size());
  to[name.size()] = '\0';
  block_used_ += static_cast<std::uint32_t>(name.size() + 1);
  live_bytes_ += name.size() + 1;
  return at;
}

bool NameIndex::Current(Disk& disk) {
  if (!valid_) return false;
  if (watching_) {
    bool kept = disk.Changes([&](std::string_view n, bool added) {
      if (added)
        Add(n);
      else
        Remove(n);
    });
    // Names taken away leave their bytes behind; once they outweigh the
    // rest, a new listing packs the index again.
    if (kept && dead_bytes_ <= live_bytes_ + kBlockSize) return true;
    valid_ = false;
    return false;
  }
  return stamp_ != 0 && disk.Stamp() == stamp_;
}

void NameIndex::Refresh(Disk& disk) {
  blocks_.clear();
  blocks_.shrink_to_fit();
  block_used_ = 0;
  dead_bytes_ = live_bytes_ = 0;
  sorted_.clear();
  sorted_.shrink_to_fit();
  // A folder listed once already is one that changes while the program
  // runs: from the second listing on its changes are followed instead. The
  // watch comes before the listing, so that no change falls between them.
  if (listed_) watching_ = disk.Watch();
  listed_ = true;
  std::size_t count = 0;
  stamp_ = disk.List([&](std::string_view n) {
    if (!Storable(n)) return;  // names no file
    Store(n);
    ++count;
  });
  // Room for the names the run adds, so that they do not double the array.
  sorted_.reserve(count + count / 8 + 16);
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    std::uint32_t used = b + 1 == blocks_.size() ? block_used_ : kBlockSize;
    for (std::uint32_t off = 0; off < used;) {
      auto at = static_cast<std::uint32_t>(b << kBlockBits | off);
      std::size_t len = std::strlen(NameAt(at));
      if (len == 0) break;
      sorted_.push_back(at);
      off += static_cast<std::uint32_t>(len + 1);
    }
  }
  SortAll();
  // A folder that could not be read is not taken for an empty one: the
  // next lookup lists it again.
  valid_ = stamp_ != Disk::kUnlisted;
  if (!valid_) stamp_ = 0;
}

void NameIndex::SortAll() {
  // Runs of names are sorted with each key's first bytes beside them, then
  // merged in place: a million names are sorted without a second array of
  // their size.
  constexpr std::size_t kRun = 1u << 15;
  const std::size_t n = sorted_.size();
  {
    struct Entry {
      std::uint64_t prefix;
      std::uint32_t at;
    };
    std::vector<Entry> run;
    run.reserve(std::min(n, kRun));
    for (std::size_t lo = 0; lo < n; lo += kRun) {
      std::size_t hi = std::min(n, lo + kRun);
      run.clear();
      for (std::size_t i = lo; i < hi; ++i)
        run.push_back({KeyPrefix(NameAt(sorted_[i])), sorted_[i]});
      std::sort(run.begin(), run.end(), [&](const Entry& x, const Entry& y) {
        if (x.prefix != y.prefix) return x.prefix < y.prefix;
        return CompareNames(NameAt(x.at), NameAt(y.at)) < 0;
      });
      for (std::size_t i = lo; i < hi; ++i) sorted_[i] = run[i - lo].at;
    }
  }
  auto less = [&](std::uint32_t x, std::uint32_t y) {
    return CompareNames(NameAt(x), NameAt(y)) < 0;
  };
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo + width < n; lo += 2 * width) {
      auto first = sorted_.begin() + static_cast<std::ptrdiff_t>(lo);
      std::inplace_merge(first, first + static_cast<std::ptrdiff_t>(width),
                         sorted_.begin() + static_cast<std::ptrdiff_t>(std::min(n, lo + 2 * width)),
                         less);
    }
  }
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

void NameIndex::Add(std::string_view name) {
  if (!Storable(name)) {
    valid_ = false;  // a file the index cannot tell of: ask the folder
    return;
  }
  std::string n(name);
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), n,
                             [&](std::uint32_t at, const std::string& x) {
                               return CompareNames(NameAt(at), x.c_str()) < 0;
                             });
  if (it != sorted_.end() && n == NameAt(*it)) return;
  if (sorted_.size() == sorted_.capacity()) {
    // Grows by an eighth, not twice its size, as a vector would.
    auto pos = it - sorted_.begin();
    sorted_.reserve(sorted_.size() + sorted_.size() / 8 + 16);
    it = sorted_.begin() + pos;
  }
  sorted_.insert(it, Store(n));
}

void NameIndex::Remove(std::string_view name) {
  std::string n(name);
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), n,
                             [&](std::uint32_t at, const std::string& x) {
                               return CompareNames(NameAt(at), x.c_str()) < 0;
                             });
  if (it == sorted_.end() || n != NameAt(*it)) return;
  dead_bytes_ += n.size() + 1;
  live_bytes_ -= n.size() + 1;
  sorted_.erase(it);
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
  if (valid_ && watching_) {
    Add(name);  // its change event comes too, and changes nothing more
    return;
  }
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
