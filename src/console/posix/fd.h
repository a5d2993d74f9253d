// A file descriptor closed however its scope is left, and a write of all of
// a text: shared by the disk and vorlan-map's output file and Graphviz
// pipes.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

// A descriptor that is closed however its scope is left, a signal that
// ends the run included.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now: 0, or the error the close reported. Linux has let go of the
  // descriptor even when the close was interrupted.
  int Close() {
    int fd = fd_;
    fd_ = -1;
    if (fd < 0) return 0;
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes all of data, again after an interrupted write; false with errno
// set when a write fails.
inline bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}
