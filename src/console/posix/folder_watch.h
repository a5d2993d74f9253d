// The changes of a folder's names as the kernel reports them (inotify), so
// that an index of a large folder can follow it without listing it again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class FolderWatch {
 public:
  // Starts watching; ok() tells whether it could.
  explicit FolderWatch(const std::string& dir);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Calls each with every name added to or removed from the folder since
  // the last call, in order, without waiting. False when some were lost:
  // the kernel's queue overflowed, or the watch ended (the folder was
  // removed), in which case ok() turns false.
  bool Changes(const std::function<void(std::string_view name, bool added)>& each);

 private:
  int fd_ = -1;
};
