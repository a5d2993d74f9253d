// PosixDisk's writes: a whole file replaced through a temporary one, an
// entry appended under the file's lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "console/posix/fd.h"
#include "console/posix/hold_write.h"
#include "console/posix/posix_disk.h"
#include "console/posix/posix_disk_internal.h"
#include "console/signals.h"

using posix_disk::ErrorCode;
using posix_disk::kCannotLink;

namespace {

constexpr double kLockWaitMs = 5000;  // for a log that another run holds
constexpr double kLockPollMs = 20;

double NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes the file's lock: 0, EWOULDBLOCK when another holds it past the
// wait, EINTR when a signal asks the run to end: the wait gives up then,
// and the run's other saves still go on before it ends. A file system
// without locks is written unlocked.
int Lock(int fd) {
  const double until = NowMs() + kLockWaitMs;
  WaitFor saving;
  saving.signals = false;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return 0;
    if (NowMs() >= until) return EWOULDBLOCK;
    Wait(kLockPollMs, saving);
    if (InterruptedRead()) return EINTR;
  }
}

}  // namespace

int PosixDisk::Replace(const std::string& name, std::string_view content) {
  if (!IsPlainName(name)) return ENOENT;
  const std::string path = Path(name);
  struct stat old;
  bool existed = ::lstat(path.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) return EISDIR;
  if (existed && S_ISREG(old.st_mode) && ::access(path.c_str(), W_OK) != 0) return ErrorCode(errno);
  RemoveLeftovers();

  std::string temp;  // the temporary file's name, once it has one
  int err = 0;
  for (;;) {
    Fd fd(OpenTemp(name, temp));
    if (fd.get() < 0) return ErrorCode(-fd.get());
    const bool unnamed = temp.empty();
    const std::size_t half = content.size() / 2;
    if (!WriteAll(fd.get(), content.substr(0, half))) err = errno;
    HoldWrite();
    if (!err && !WriteAll(fd.get(), content.substr(half))) err = errno;
    if (!err && existed && S_ISREG(old.st_mode)) ::fchmod(fd.get(), old.st_mode & 07777);
    while (!err && ::fsync(fd.get()) != 0) {
      if (errno != EINTR) err = errno;
    }
    HoldWrite();
    if (!err && unnamed) err = LinkTemp(fd.get(), name, temp);
    if (err == kCannotLink) {
      unnamed_temp_files_ = false;
      err = 0;
      continue;
    }
    int closed = fd.Close();
    if (!err) err = closed;
    break;
  }
  while (!err && ::rename(temp.c_str(), path.c_str()) != 0) {
    if (errno != EINTR) err = errno;
  }
  if (err) {
    if (!temp.empty()) ::unlink(temp.c_str());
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
  RemoveLeftovers();
  Fd fd;
  int opened;
  while (
      (opened = ::open(Path(name).c_str(),
                       O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK,
                       0666)) < 0 &&
      errno == EINTR) {}
  if (opened < 0) return ErrorCode(errno);
  fd.reset(opened);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return EACCES;
  // Two runs in one folder append one after the other, never into each
  // other's cut at a Ctrl-Z; a run that holds the lock for long does not
  // hold this one's end with it.
  if (int err = Lock(fd.get())) return err;
  if (::fstat(fd.get(), &st) != 0) return ErrorCode(errno);
  int err = 0;
  constexpr auto kWindow = static_cast<off_t>(kAppendCutWindow);
  off_t tail = st.st_size > kWindow ? st.st_size - kWindow : 0;
  char last[kAppendCutWindow];
  ssize_t n = ::pread(fd.get(), last, sizeof last, tail);
  if (n > 0) {
    std::size_t cut = AppendCut(std::string_view(last, static_cast<std::size_t>(n)));
    if (cut != std::string_view::npos && ::ftruncate(fd.get(), tail + static_cast<off_t>(cut)) != 0)
      err = errno;
  }
  HoldWrite();
  // One write per entry, so entries of two runs never interleave; an entry
  // that did not fit is taken back whole, so none is ever left half.
  struct stat before;
  if (!err && ::fstat(fd.get(), &before) != 0) err = errno;
  if (!err && !WriteAll(fd.get(), content)) {
    err = errno;
    int ignored = ::ftruncate(fd.get(), before.st_size);
    (void)ignored;
  }
  int closed = fd.Close();
  if (!err) err = closed;
  return err ? ErrorCode(err) : 0;
}
