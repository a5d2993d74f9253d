#include "console/browser_disk.h"

#include <emscripten.h>

#include <utility>

// The page's side: Module.vorlanHost (web/vorlan.js). Names and contents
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
// The files the page wrote outside the run since it last asked.
EM_JS(int, vorlan_changes_waiting, (), {
  const changed = Module.vorlanHost.changed;
  if (!changed || changed.length === 0) return 0;
  Module.vorlanHost.files = changed.splice(0);
  return 1;
});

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
  TakeChanges();
}

void BrowserDisk::TakeChanges() {
  int count = vorlan_file_count();
  for (int i = 0; i < count; ++i) {
    std::string name(static_cast<std::size_t>(vorlan_file_name_size(i)), '\0');
    std::string data(static_cast<std::size_t>(vorlan_file_size(i)), '\0');
    vorlan_file_copy(i, name.data(), data.data());
    if (!IsPlainName(name)) continue;
    auto [it, added] = files_.try_emplace(std::move(name));
    it->second = std::move(data);
    if (added) ++stamp_;
  }
  vorlan_files_taken();
}

std::unique_ptr<InFile> BrowserDisk::OpenRead(const std::string& name) {
  if (vorlan_changes_waiting()) TakeChanges();
  auto it = files_.find(name);
  if (it == files_.end()) return nullptr;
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
  std::string whole;
  if (auto it = files_.find(name); it != files_.end()) whole = it->second;
  std::size_t tail = whole.size() > 128 ? whole.size() - 128 : 0;
  if (auto z = whole.find('\x1A', tail); z != std::string::npos) whole.resize(z);
  whole += content;
  // The whole file is stored again: the entry is there whole or not at all.
  return Store(name, std::move(whole));
}

std::uint64_t BrowserDisk::Stamp() {
  if (vorlan_changes_waiting()) TakeChanges();
  return stamp_;
}

bool BrowserDisk::Exists(const std::string& name) {
  if (vorlan_changes_waiting()) TakeChanges();
  return files_.count(name) > 0;
}

std::uint64_t BrowserDisk::List(const std::function<void(std::string_view name)>& each) {
  if (vorlan_changes_waiting()) TakeChanges();
  for (const auto& [name, _] : files_) each(name);
  return stamp_;
}
