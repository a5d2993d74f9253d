#include "console/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/signals.h"

namespace {

int ErrorCode(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return kDiskFull;
  return err ? err : EIO;
}

class FdFile : public InFile {
 public:
  explicit FdFile(int fd) : fd_(fd) {}
  ~FdFile() override { ::close(fd_); }
  int Get() override {
    if (at_ == len_) {
      if (error_) return kError;
      if (ended_) return kEnd;
      ssize_t n;
      do {
        n = ::read(fd_, buf_, sizeof buf_);
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        error_ = errno;
        return kError;
      }
      if (n == 0) {
        ended_ = true;
        return kEnd;
      }
      at_ = 0;
      len_ = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(buf_[at_++]);
  }
  int error() const override { return error_; }

 private:
  int fd_;
  char buf_[4096];
  std::size_t at_ = 0, len_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

bool WriteAll(int fd, std::string_view data) {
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

constexpr const char* kTempMark = ".vorlan-tmp-";

// Test hook: VORLAN_SLOW_WRITES=ms holds every write that long in its middle,
// so that a test can kill the program while a file is being written.
void HoldWrite() {
  const char* v = std::getenv("VORLAN_SLOW_WRITES");
  long ms = v ? std::atol(v) : 0;
  if (ms <= 0) return;
  // A write in progress: a signal waits until after it, as for a real one.
  WaitFor held;
  held.signals = false;
  Wait(static_cast<double>(ms), held);
}

std::uint64_t FolderStamp(const struct stat& st) {
  return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(st.st_mtim.tv_nsec) +
         (static_cast<std::uint64_t>(st.st_ino) << 40);
}

}  // namespace

std::vector<std::string> Disk::List() {
  std::vector<std::string> names;
  List([&](std::string_view n) { names.emplace_back(n); });
  return names;
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

PosixDisk::PosixDisk(std::string dir) : dir_(std::move(dir)) {}

std::string PosixDisk::Path(const std::string& name) const {
  return dir_ + "/" + name;
}

std::unique_ptr<InFile> PosixDisk::OpenRead(const std::string& name) {
  if (!IsPlainName(name)) return nullptr;
  // Only regular files are opened at all: opening a device can have effects
  // of its own. The open itself is non-blocking, never follows a link and
  // never takes a terminal, for whatever took the name's place meanwhile.
  struct stat first;
  if (::lstat(Path(name).c_str(), &first) != 0 || !S_ISREG(first.st_mode)) return nullptr;
  int fd = ::open(Path(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdFile>(fd);
}

int PosixDisk::Replace(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return ENOENT;
  const std::string path = Path(name);
  struct stat old;
  bool existed = ::lstat(path.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) return EISDIR;
  if (existed && S_ISREG(old.st_mode) && ::access(path.c_str(), W_OK) != 0) return ErrorCode(errno);

  // Leftovers of runs killed while writing: swept once per run, so that a
  // write in a folder of a hundred thousand rooms does not list them all.
  const std::string prefix = "." + name + kTempMark;
  if (!swept_) {
    swept_ = true;
    if (DIR* d = ::opendir(dir_.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const char* mark = std::strstr(e->d_name, kTempMark);
        if (e->d_name[0] != '.' || !mark) continue;
        pid_t owner = static_cast<pid_t>(std::atol(mark + std::strlen(kTempMark)));
        if (owner != ::getpid() && (owner <= 0 || (::kill(owner, 0) != 0 && errno == ESRCH)))
          ::unlinkat(::dirfd(d), e->d_name, 0);
      }
      ::closedir(d);
    }
  }

  const std::string temp = Path(prefix + std::to_string(::getpid()));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorCode(errno);
  int err = 0;
  const std::size_t half = content.size() / 2;
  if (!WriteAll(fd, content.substr(0, half))) err = errno;
  HoldWrite();
  if (!err && !WriteAll(fd, content.substr(half))) err = errno;
  if (!err && existed && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  HoldWrite();
  if (!err && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return ErrorCode(err);
  }
  // The new name lasts once the folder is on disk too.
  int dir = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

int PosixDisk::Append(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return ENOENT;
  int fd = ::open(Path(name).c_str(),
                  O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return ErrorCode(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return EACCES;
  }
  // Two runs in one folder append one after the other, never into each
  // other's cut at a Ctrl-Z.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    return ErrorCode(e);
  }
  int err = 0;
  off_t tail = st.st_size > 128 ? st.st_size - 128 : 0;
  char last[128];
  ssize_t n = ::pread(fd, last, sizeof last, tail);
  if (n > 0) {
    if (const void* z = std::memchr(last, 0x1A, static_cast<std::size_t>(n))) {
      off_t cut = tail + (static_cast<const char*>(z) - last);
      if (::ftruncate(fd, cut) != 0) err = errno;
    }
  }
  HoldWrite();
  // One write per entry, so entries of two runs never interleave; an entry
  // that did not fit is taken back whole, so none is ever left half.
  struct stat before;
  if (!err && ::fstat(fd, &before) != 0) err = errno;
  if (!err && !WriteAll(fd, content)) {
    err = errno;
    int ignored = ::ftruncate(fd, before.st_size);
    (void)ignored;
  }
  if (::close(fd) != 0 && !err) err = errno;
  return err ? ErrorCode(err) : 0;
}

bool PosixDisk::Exists(const std::string& name) {
  struct stat st;
  return IsPlainName(name) && ::lstat(Path(name).c_str(), &st) == 0;
}

std::uint64_t PosixDisk::List(const std::function<void(std::string_view name)>& each) {
  // The clock is read before the folder: a change made after this moment
  // gets a later modification time, so the stamp is only worth keeping
  // when the folder's time lies before it.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  struct stat st;
  bool settled = ::stat(dir_.c_str(), &st) == 0 &&
                 (st.st_mtim.tv_sec < now.tv_sec ||
                  (st.st_mtim.tv_sec == now.tv_sec && st.st_mtim.tv_nsec < now.tv_nsec));
  std::uint64_t stamp = settled ? FolderStamp(st) : 0;
  if (DIR* d = ::opendir(dir_.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n == "." || n == ".." || n.find(kTempMark) != std::string_view::npos) continue;
      each(n);
    }
    ::closedir(d);
  }
  return stamp;
}

std::uint64_t PosixDisk::Stamp() {
  struct stat st;
  if (::stat(dir_.c_str(), &st) != 0) return 0;
  return FolderStamp(st);
}
