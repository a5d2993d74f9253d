// The temporary files of the disk's writes: their names, the ones killed
// runs left, and the file a write goes into until it is whole.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "console/posix/posix_disk.h"
#include "console/posix/posix_disk_internal.h"

namespace {

constexpr std::size_t kRandomDigits = 16;

std::string RandomDigits() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // Too early in the boot for the pool: a name that is only hard to guess
    // still cannot be taken over, as it is created exclusively.
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    bits ^= static_cast<std::uint64_t>(t.tv_nsec) * 0x9E3779B97F4A7C15u ^
            static_cast<std::uint64_t>(t.tv_sec) << 32 ^ reinterpret_cast<std::uintptr_t>(&t);
  }
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
  return digits;
}

}  // namespace

namespace posix_disk {

std::string TempName(const std::string& name) {
  std::string suffix =
      std::string(kTempFileMark) + std::to_string(::getpid()) + "-" + RandomDigits();
  // A long name is cut so that the temporary one still fits the folder.
  std::size_t room = NAME_MAX - 1 - suffix.size();
  return "." + name.substr(0, room) + suffix;
}

pid_t TempOwner(std::string_view name) {
  std::size_t mark = name.rfind(kTempFileMark);
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return 0;
  std::string_view rest = name.substr(mark + kTempFileMark.size());
  std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 9 || rest[0] == '0' ||
      rest.size() - dash - 1 != kRandomDigits)
    return 0;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1))
    if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'f')) return 0;
  return static_cast<pid_t>(pid);
}

bool Gone(pid_t pid) {
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace posix_disk

using posix_disk::Gone;
using posix_disk::kCannotLink;
using posix_disk::TempName;
using posix_disk::TempOwner;

void PosixDisk::RemoveLeftovers() {
  for (const std::string& name : leftovers_) {
    struct stat st;
    if (::lstat(Path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && Gone(TempOwner(name)))
      ::unlink(Path(name).c_str());
  }
  leftovers_.clear();
}

// The temporary file is made so that no name that exists can be taken for
// it: a name planted ahead (a link to a file outside, a FIFO) is never
// opened. Where the file system allows, it is an unnamed file, linked in
// under a fresh name only once it is whole and synced, so that a run killed
// while writing leaves nothing behind and no folder needs sweeping; else it
// is created exclusively under a name nobody can guess.
int PosixDisk::OpenTemp(const std::string& name, std::string& temp) {
  temp.clear();
  if (unnamed_temp_files_) {
    int fd;
    while ((fd = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)) < 0 &&
           errno == EINTR) {}
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -errno;
    unnamed_temp_files_ = false;
  }
  for (int tries = 0; tries < 64; ++tries) {
    temp = Path(TempName(name));
    int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) break;
  }
  int err = errno;
  temp.clear();
  return -err;
}

int PosixDisk::LinkTemp(int fd, const std::string& name, std::string& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 64; ++tries) {
    temp = Path(TempName(name));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == EEXIST || errno == EINTR) continue;
    // Without /proc, the descriptor itself, where the system lets it.
    if (::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST || errno == EINTR) continue;
    break;
  }
  int err = errno;
  temp.clear();
  return err == ENOSPC || err == EDQUOT || err == EMLINK ? err : kCannotLink;
}
