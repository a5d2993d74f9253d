#include "console/posix/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/posix/fd.h"
#include "console/posix/folder_watch.h"
#include "console/signals.h"

namespace {

int ErrorCode(int err) {
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return kDiskFull;
  return err ? err : EIO;
}

class FdFile : public InFile {
 public:
  FdFile(int fd, bool sparse) : fd_(fd), sparse_(sparse) {}
  ~FdFile() override { ::close(fd_); }
  FdFile(const FdFile&) = delete;
  FdFile& operator=(const FdFile&) = delete;

  int Get() override {
    if (at_ == len_ && !Fill()) return error_ ? kError : kEnd;
    return static_cast<unsigned char>(buf_[at_++]);
  }

  // A line goes on past what is kept of it for as long as the file goes
  // on: it is passed over in large blocks, and the holes of a sparse file
  // (NUL bytes, which end no line) without reading them at all.
  int SkipLine() override {
    for (;;) {
      if (const char* end = LineEnd(buf_ + at_, len_ - at_)) {
        at_ = static_cast<std::size_t>(end - buf_) + 1;
        return static_cast<unsigned char>(*end);
      }
      if (!SkipBlock()) return error_ ? kError : kEnd;
    }
  }

  // The same for the blanks before a number, a hole's NUL bytes among them.
  int SkipBlanks() override {
    for (;;) {
      for (; at_ < len_; ++at_) {
        auto c = static_cast<unsigned char>(buf_[at_]);
        if (c > ' ' || c == 0x1A) {
          ++at_;
          return c;
        }
      }
      if (!SkipBlock()) return error_ ? kError : kEnd;
    }
  }
  int Block(std::string_view& bytes) override {
    if (at_ == len_ && !Fill()) return error_ ? kError : kEnd;
    bytes = std::string_view(buf_ + at_, len_ - at_);
    at_ = len_;
    return 0;
  }
  int error() const override { return error_; }

 private:
  static constexpr std::size_t kBigBlock = std::size_t{1} << 18;

  // The first CR, LF or 0x1A of the bytes, or null.
  static const char* LineEnd(const char* from, std::size_t n) {
    const char* end = nullptr;
    for (char c : {'\r', '\n', '\x1A'}) {
      if (const void* at = std::memchr(from, c, n)) {
        end = static_cast<const char*>(at);
        n = static_cast<std::size_t>(end - from);
      }
    }
    return end;
  }

  // Drops the rest of the block and reads the next one, in large blocks
  // from here on, past a hole of NUL bytes without reading it.
  bool SkipBlock() {
    at_ = len_;
    if (!big_) {
      big_ = std::make_unique_for_overwrite<char[]>(kBigBlock);
      buf_ = big_.get();
      size_ = kBigBlock;
    }
    if (sparse_ && !ended_ && !error_) {
      off_t data = ::lseek(fd_, offset_, SEEK_DATA);
      if (data >= 0)
        offset_ = data;
      else if (errno == ENXIO)
        ended_ = true;  // nothing but a hole up to the end
    }
    return Fill();
  }

  // The next block; false at the physical end or on an error. A signal
  // that ends the run ends it here, however long the file.
  bool Fill() {
    if (error_ || ended_) return false;
    CheckSignals();
    ssize_t n;
    while ((n = ::read(fd_, buf_, size_)) < 0 && errno == EINTR) CheckSignals();
    if (n < 0) {
      error_ = errno;
      return false;
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    at_ = 0;
    len_ = static_cast<std::size_t>(n);
    offset_ += n;
    return true;
  }

  int fd_;
  bool sparse_;
  char small_[4096];
  std::unique_ptr<char[]> big_;  // only once a line runs past a block
  char* buf_ = small_;
  std::size_t size_ = sizeof small_;
  std::size_t at_ = 0, len_ = 0;
  off_t offset_ = 0;  // of the byte after the block
  bool ended_ = false;
  int error_ = 0;
};

// A temporary file is named ".NAME.vorlan-tmp-PID-XXXXXXXXXXXXXXXX": the
// writer's process and 16 random hexadecimal digits. Only a name of exactly
// that form is taken for one; the editor refuses room names with the mark.
constexpr std::size_t kRandomDigits = 16;
constexpr std::size_t kMostLeftovers = 256;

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

std::string TempName(const std::string& name) {
  std::string suffix =
      std::string(kTempFileMark) + std::to_string(::getpid()) + "-" + RandomDigits();
  // A long name is cut so that the temporary one still fits the folder.
  std::size_t room = NAME_MAX - 1 - suffix.size();
  return "." + name.substr(0, room) + suffix;
}

// The process that made a temporary file of that name; 0 when the name is
// not one.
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

// True when the process is gone: what it left can be nobody's write.
bool Gone(pid_t pid) {
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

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

// A temporary file of a run is nobody's room; a room whose name merely
// holds the mark is listed like any other.
bool Listed(std::string_view n) {
  return n != "." && n != ".." && TempOwner(n) == 0;
}

std::uint64_t FolderStamp(const struct stat& st) {
  std::uint64_t stamp = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                        static_cast<std::uint64_t>(st.st_mtim.tv_nsec) +
                        (static_cast<std::uint64_t>(st.st_ino) << 40);
  return stamp == Disk::kUnlisted ? stamp - 1 : stamp;
}

// Descriptors left free beside the folder watch for the run's own files: a
// listing, a room read, a write's temporary file and its folder's sync,
// the log, a sound device, with some to spare.
constexpr int kSpareDescriptors = 8;

// True when that many more descriptors can still be opened now.
bool DescriptorsSpare(int fd, int count) {
  std::vector<int> spare;
  bool enough = true;
  for (int i = 0; i < count && enough; ++i) {
    int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0)
      enough = false;
    else
      spare.push_back(dup);
  }
  for (int dup : spare) ::close(dup);
  return enough;
}

// The temporary file could not be linked in by its descriptor here: the
// write is made again through a named temporary file.
constexpr int kCannotLink = -1;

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
  return std::make_unique<FdFile>(fd, sparse);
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

bool PosixDisk::Exists(const std::string& name) {
  struct stat st;
  return IsPlainName(name) && ::lstat(Path(name).c_str(), &st) == 0;
}

bool PosixDisk::IsFile(const std::string& name) {
  struct stat st;
  return IsPlainName(name) && ::lstat(Path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
  DIR* d = ::opendir(dir_.c_str());
  if (!d && (errno == EMFILE || errno == ENFILE) && watch_) {
    // Out of descriptors: the watch gives its own up for the listing.
    watch_.reset();
    d = ::opendir(dir_.c_str());
  }
  if (!d) return kUnlisted;
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) stamp = kUnlisted;  // the rest of the folder is unknown
      break;
    }
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // A temporary file is nobody's room. One whose writer is gone is a
    // killed run's leftover, removed at the next write: no folder is ever
    // listed just to find them.
    if (pid_t owner = TempOwner(n)) {
      if (leftovers_.size() < kMostLeftovers && Gone(owner)) leftovers_.emplace_back(n);
      continue;
    }
    each(n);
  }
  ::closedir(d);
  return stamp;
}

std::uint64_t PosixDisk::Stamp() {
  struct stat st;
  if (::stat(dir_.c_str(), &st) != 0) return 0;
  return FolderStamp(st);
}

bool PosixDisk::Watch() {
  if (!watch_ || !watch_->ok()) watch_ = std::make_unique<FolderWatch>(dir_);
  // A watch that would leave the run short of descriptors is not kept:
  // listing the folder again costs time, running out costs the run.
  if (watch_->ok() && !DescriptorsSpare(watch_->fd(), kSpareDescriptors)) watch_.reset();
  return watch_ && watch_->ok();
}

bool PosixDisk::Changes(const std::function<void(std::string_view name, bool added)>& each) {
  if (!watch_) return false;
  return watch_->Changes([&](std::string_view n, bool added) {
    if (Listed(n)) each(n, added);
  });
}
