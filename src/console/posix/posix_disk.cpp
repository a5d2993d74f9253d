#include "console/posix/posix_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/posix/fd.h"
#include "console/posix/folder_watch.h"
#include "console/posix/posix_disk_internal.h"

int posix_disk::ErrorCode(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return kDiskFull;
  return err ? err : EIO;
}

PosixDisk::PosixDisk(std::string dir, bool unnamed_temp_files)
    : dir_(std::move(dir)), unnamed_temp_files_(unnamed_temp_files) {}
PosixDisk::~PosixDisk() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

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
  bool sparse = st.st_blocks * 512 < st.st_size;
  return posix_disk::OpenBlockReader(fd, sparse);
}

Disk::Whole PosixDisk::ReadWhole(const std::string& name, std::size_t most, std::string& data,
                                 int& error) {
  data.clear();
  error = 0;
  if (!IsPlainName(name)) return Whole::kNoFile;
  int base = AT_FDCWD;
  std::string path = Path(name);
  if (hold_folder_) {
    std::call_once(dir_once_,
                   [&] { dir_fd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dir_fd_ < 0) return Whole::kNoFile;
    base = dir_fd_;
    path = name;
  }
  // Opened as OpenRead opens a file.
  struct stat first;
  if (::fstatat(base, path.c_str(), &first, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(first.st_mode))
    return Whole::kNoFile;
  Fd fd(::openat(base, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Whole::kNoFile;
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > most) return Whole::kLarger;
  // One byte more than the file holds: a read that gives less than it was
  // asked for has met the end of a regular file, and one that fills it
  // tells of a file that grew meanwhile.
  const std::size_t want = static_cast<std::size_t>(st.st_size) + 1;
  data.resize(want);
  std::size_t got = 0;
  for (;;) {
    ssize_t n = ::read(fd.get(), data.data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == want) {
      data.clear();
      return Whole::kLarger;
    }
    if (got >= static_cast<std::size_t>(st.st_size)) break;
  }
  data.resize(got);
  return Whole::kRead;
}

bool PosixDisk::Exists(const std::string& name) {
  struct stat st;
  return IsPlainName(name) && ::lstat(Path(name).c_str(), &st) == 0;
}

bool PosixDisk::IsFile(const std::string& name) {
  struct stat st;
  return IsPlainName(name) && ::lstat(Path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
