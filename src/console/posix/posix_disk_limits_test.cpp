// PosixDisk under a tight limit on descriptors: a folder it cannot list is
// unlisted, not empty, and the folder watch gives way to the run's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "console/posix/posix_disk.h"
#include "console/posix/posix_disk_test_util.h"
#include "support/test.h"
#include "world/names.h"

namespace fs = std::filesystem;
using posix_disk_test::Folder;

namespace {

// Runs the check in a child whose soft limit on descriptors leaves only
// `spare` free; its exit code, or -1 when it did not end by itself.
template <typename Check>
int WithDescriptorsSpare(int spare, Check check) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // UBSan checks an object's dynamic type through a pipe the first time
    // it meets the type: meet the disk's here, while descriptors are spare.
    {
      PosixDisk warm(".");
      Disk& as_disk = warm;
      as_disk.List([](std::string_view) {});
      NameIndex names;
      names.Find(as_disk, "x");
    }
    int lowest = ::fcntl(0, F_DUPFD, 0);
    ::close(lowest);
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    rlimit low = lim;
    low.rlim_cur = static_cast<rlim_t>(lowest) + static_cast<rlim_t>(spare);
    ::setrlimit(RLIMIT_NOFILE, &low);
    ::_exit(check([&] { ::setrlimit(RLIMIT_NOFILE, &lim); }));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PosixDiskTest, AFolderThatCannotBeOpenedIsUnlistedNotEmpty) {
  Folder f;
  Spit(f.dir / "Hall", "Hall\r\n");
  // A regular file in the folder's place: its stamp reads, the listing fails.
  PosixDisk not_a_folder((f.dir / "Hall").string());
  int calls = 0;
  EXPECT_EQ(not_a_folder.List([&](std::string_view) { ++calls; }), Disk::kUnlisted);
  EXPECT_EQ(calls, 0);
  // Out of descriptors.
  EXPECT_EQ(WithDescriptorsSpare(0,
                                 [&](auto) {
                                   PosixDisk disk(f.dir.string());
                                   return disk.List([](std::string_view) {}) == Disk::kUnlisted ? 0
                                                                                                : 1;
                                 }),
            0);
}

TEST(PosixDiskTest, AnIndexFromAFailedListingIsNotTrustedAfterwards) {
  Folder f;
  Spit(f.dir / "GarDen", "Garden\r\n");
  // Settled a while ago, so that a listing's stamp would be kept.
  fs::last_write_time(f.dir, fs::last_write_time(f.dir) - std::chrono::seconds(10));
  // A spelling that neither the exact nor the upper-case try finds, so
  // only the listing can.
  EXPECT_EQ(WithDescriptorsSpare(0,
                                 [&](auto restore) {
                                   PosixDisk disk(f.dir.string());
                                   NameIndex names;
                                   if (names.Find(disk, "garden")) return 1;
                                   restore();
                                   auto found = names.Find(disk, "garden");
                                   return found && *found == "GarDen" ? 0 : 2;
                                 }),
            0);
}

TEST(PosixDiskTest, TheWatchIsGivenUpWhenItWouldLeaveTooFewDescriptors) {
  Folder f;
  Spit(f.dir / "Hall", "Hall\r\n");
  // One descriptor beside the watch's own is too few to play on.
  EXPECT_EQ(WithDescriptorsSpare(2,
                                 [&](auto) {
                                   PosixDisk disk(f.dir.string());
                                   if (disk.Watch()) return 1;
                                   if (disk.List().size() != 1) return 2;
                                   return disk.Replace("Vorlan.cfg", "1\r\nHall\r\n") == 0 ? 0 : 3;
                                 }),
            0);
  // With descriptors enough, the watch stays.
  EXPECT_EQ(WithDescriptorsSpare(64,
                                 [&](auto) {
                                   PosixDisk disk(f.dir.string());
                                   return disk.Watch() ? 0 : 1;
                                 }),
            0);
}

}  // namespace
