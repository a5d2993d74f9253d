#include "host/browser_disk.h"

#include <emscripten.h>

#include <utility>

// The page's side: Module.vorlanHost (web/src/bridge.js, DiskHost). Names and contents
// are byte strings; the page keeps names as one character per byte.

EM_JS(int, vorlan_file_count, (), { return Module.vorlanHost.files.length; });
EM_JS(int, vorlan_file_name_size, (int i), { return Module.vorlanHost.files[i][0].length; });
EM_JS(int, vorlan_file_size, (int i), { return Module.vorlanHost.files[i][1].length; });
EM_JS(void, vorlan_file_copy, (int i, char* name, char* data), {
  const file = Module.vorlanHost.files[i];
  HEAPU8.set(file[0], name);
  HEAPU8.set(file[1], data);
});
EM_JS(void, vorlan_files_taken, (), { Module.vorlanHost.files = []; });

// Files others committed: the page queues [name, data or null when gone].
EM_JS(int, vorlan_change_count, (), { return Module.vorlanHost.changes.length; });
EM_JS(int, vorlan_change_name_size, (), { return Module.vorlanHost.changes[0][0].length; });
EM_JS(int, vorlan_change_size, (), {
  const data = Module.vorlanHost.changes[0][1];
  return data ? data.length : -1;
});
EM_JS(void, vorlan_change_take, (char* name, char* data), {
  const change = Module.vorlanHost.changes.shift();
  HEAPU8.set(change[0], name);
  if (change[1]) HEAPU8.set(change[1], data);
});

// The file the program read last, for the page to show the room's name.
EM_JS(void, vorlan_opened, (const char* name, int len),
      { Module.vorlanHost.opened(HEAPU8.slice(name, name + len)); });

// 0, or the error code when the store refused the write.
EM_ASYNC_JS(int, vorlan_store, (const char* name, int name_len, const char* data, int data_len), {
  const n = HEAPU8.slice(name, name + name_len);
  const d = HEAPU8.slice(data, data + data_len);
  return await Module.vorlanHost.storeFile(n, d);
});

namespace {

// The program's file not found, as on Linux.
constexpr int kNotFound = 2;

}  // namespace

BrowserDisk::BrowserDisk() {
  int count = vorlan_file_count();
  for (int i = 0; i < count; ++i) {
    std::string name(static_cast<std::size_t>(vorlan_file_name_size(i)), '\0');
    std::string data(static_cast<std::size_t>(vorlan_file_size(i)), '\0');
    vorlan_file_copy(i, name.data(), data.data());
    if (IsPlainName(name)) files_[std::move(name)] = std::move(data);
  }
  vorlan_files_taken();
}

void BrowserDisk::Follow() {
  while (vorlan_change_count() > 0) {
    std::string name(static_cast<std::size_t>(vorlan_change_name_size()), '\0');
    int size = vorlan_change_size();
    std::string data(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    vorlan_change_take(name.data(), data.data());
    if (!IsPlainName(name)) continue;
    if (size < 0) {
      if (files_.erase(name)) ++stamp_;
      continue;
    }
    auto [it, added] = files_.try_emplace(std::move(name));
    it->second = std::move(data);
    if (added) ++stamp_;
  }
}

std::unique_ptr<InFile> BrowserDisk::OpenRead(const std::string& name) {
  Follow();
  auto it = files_.find(name);
  if (it == files_.end()) return nullptr;
  vorlan_opened(name.data(), static_cast<int>(name.size()));
  return OpenInMemory(it->second);
}

int BrowserDisk::Store(const std::string& name, std::string content) {
  int err = vorlan_store(name.data(), static_cast<int>(name.size()), content.data(),
                         static_cast<int>(content.size()));
  if (err) return err;
  auto [it, added] = files_.try_emplace(name);
  it->second = std::move(content);
  if (added) ++stamp_;
  return 0;
}

int BrowserDisk::Replace(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return kNotFound;
  return Store(name, std::string(content));
}

int BrowserDisk::Append(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return kNotFound;
  Follow();
  std::string whole;
  if (auto it = files_.find(name); it != files_.end()) whole = it->second;
  whole = Appended(std::move(whole), content);
  // The whole file is stored again: the entry is there whole or not at all.
  return Store(name, std::move(whole));
}

bool BrowserDisk::Exists(const std::string& name) {
  Follow();
  return files_.count(name) > 0;
}

std::uint64_t BrowserDisk::List(const std::function<void(std::string_view name)>& each) {
  Follow();
  for (const auto& [name, _] : files_) each(name);
  return stamp_;
}
