/*
 * Follows one folder's names through a non-blocking inotify descriptor. The constructor opens it
 * and adds the watch, and Changes reads until the queue is empty. fd_ is the only state: it is -1
 * when the watch could not start or has ended, and Changes then returns false at once.
 */
#include "console/posix/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

FolderWatch::FolderWatch(const std::string& dir) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  // Only changes of names: writes into files leave the index as it is.
  constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
  if (::inotify_add_watch(fd_, dir.c_str(), kEvents) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::Changes(const std::function<void(std::string_view name, bool added)>& each) {
  if (fd_ < 0) return false;
  alignas(inotify_event) char buf[16384];
  bool kept = true;
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buf + at, sizeof event);
      const char* name = buf + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        kept = false;  // what is still queued comes after the loss: read on
      } else if (event.mask & (IN_IGNORED | IN_DELETE_SELF)) {
        ::close(fd_);
        fd_ = -1;
        return false;
      } else if (kept && event.len > 0) {
        // len counts the NUL bytes that pad the name, so strnlen finds its real end. A rename
        // inside the folder arrives as two events, the old name removed and the new one added.
        each(std::string_view(name, ::strnlen(name, event.len)),
             (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0);
      }
    }
  }
  return kept;
}
