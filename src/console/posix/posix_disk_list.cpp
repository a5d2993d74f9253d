// PosixDisk's listing of the folder, its stamp and its watch.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

#include "console/posix/folder_watch.h"
#include "console/posix/posix_disk.h"
#include "console/posix/posix_disk_internal.h"

using posix_disk::Gone;
using posix_disk::kMostLeftovers;
using posix_disk::TempOwner;

namespace {

// A temporary file of a run is nobody's room; a room whose name merely
// holds the mark is listed like any other.
bool Listed(std::string_view n) {
  return n != "." && n != ".." && TempOwner(n) == 0;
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

std::uint64_t FolderStamp(const struct stat& st) {
  std::uint64_t stamp = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                        static_cast<std::uint64_t>(st.st_mtim.tv_nsec) +
                        (static_cast<std::uint64_t>(st.st_ino) << 40);
  return stamp == Disk::kUnlisted ? stamp - 1 : stamp;
}

}  // namespace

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
