#include "support/mem_disk.h"

int MemDisk::Replace(const std::string& name, std::string_view content) {
  if (fail_writes_with && IsPlainName(name) && !directories.contains(name)) return fail_writes_with;
  return MemoryDisk::Replace(name, content);
}

int MemDisk::Append(const std::string& name, std::string_view content) {
  if (fail_writes_with && IsPlainName(name) && !directories.contains(name)) return fail_writes_with;
  return MemoryDisk::Append(name, content);
}

bool MemDisk::Watch() {
  ++watches;
  if (!can_watch) return false;
  return MemoryDisk::Watch();
}

bool MemDisk::Changes(const std::function<void(std::string_view name, bool added)>& each) {
  if (lose_changes > 0 && MemoryDisk::Changes([](std::string_view, bool) {})) {
    --lose_changes;
    return false;
  }
  return MemoryDisk::Changes(each);
}
