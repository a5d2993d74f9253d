/*
 * Puts the failures a test asks for in front of the in-memory disk and finds name changes by
 * comparing snapshots. Replace and Append first ask Refusal, which counts the call and may give an
 * error code that keeps the base class from being reached. Watch takes the first snapshot of the
 * names; Changes compares the present names with it and moves it forward.
 */
#include "support/mem_disk.h"

#include <algorithm>
#include <iterator>
#include <vector>

int MemDisk::Replace(const std::string& name, std::string_view content) {
  if (int err = Refusal(name)) return err;
  return MemoryDisk::Replace(name, content);
}

int MemDisk::Append(const std::string& name, std::string_view content) {
  if (int err = Refusal(name)) return err;
  return MemoryDisk::Append(name, content);
}

int MemDisk::Refusal(const std::string& name) {
  ++writes;
  // Such names go on to the base class, which refuses them itself; the call has been counted all
  // the same.
  if (!IsPlainName(name) || directories.contains(name)) return 0;
  if (fail_writes_with) return fail_writes_with;
  // The count was raised above, so numbering starts at 1: with fail_write at 2 the second call
  // fails, and 0 matches none.
  if (fail_write == writes) return fail_write_code;
  return 0;
}

std::uint64_t MemDisk::Stamp() {
  std::uint64_t h = 1469598103934665603u;
  auto mix = [&](const std::string& n) {
    for (char c : n) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    // A byte after the name marks its end, so that "ab", "c" and "a", "bc" are mixed differently.
    h = (h ^ 0xFF) * 1099511628211u;
  };
  for (auto& [n, _] : files) mix(n);
  for (auto& [n, _] : directories) mix(n);
  return h;
}

std::set<std::string> MemDisk::Names() const {
  std::set<std::string> names;
  for (auto& [n, _] : files) names.insert(n);
  for (auto& [n, _] : directories) names.insert(n);
  return names;
}

bool MemDisk::Watch() {
  ++watches;
  if (!can_watch) return false;
  // A repeated Watch keeps the old snapshot, so changes not yet reported are still found.
  if (!watched_) watched_ = Names();
  return true;
}

bool MemDisk::Changes(const std::function<void(std::string_view name, bool added)>& each) {
  if (!watched_) return false;
  std::set<std::string> now = Names();
  if (lose_changes > 0) {
    --lose_changes;
    // The snapshot moves on although nothing was reported, so the lost changes do not turn up in a
    // later call.
    watched_ = std::move(now);
    return false;
  }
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
