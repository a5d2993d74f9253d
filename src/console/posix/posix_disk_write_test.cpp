// PosixDisk's writes: no name planted ahead can catch them, and the
// temporary files of killed runs are removed, only theirs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "console/posix/posix_disk.h"
#include "console/posix/posix_disk_test_util.h"
#include "support/test.h"

namespace fs = std::filesystem;
using posix_disk_test::Folder;

namespace {

// The number of a process that is gone: a child that has ended.
pid_t GonePid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Each write with unnamed temporary files and with named ones, as on a file
// system that has no unnamed files.
class PosixDiskWriteTest : public ::testing::TestWithParam<bool> {};

TEST_P(PosixDiskWriteTest, APlantedLinkAtTheOldTemporaryNameCatchesNoWrite) {
  Folder f;
  PosixDisk disk(f.dir.string(), GetParam());
  Spit(f.dir / "Kitchen", "old\r\n");
  // The names the writer used to take, one per file and process.
  const std::string pid = std::to_string(::getpid());
  std::vector<std::string> planted;
  for (const char* name : {"Kitchen", "Vorlan.cfg", "ITEMLIST"}) {
    planted.push_back(std::string(".") + name + ".vorlan-tmp-" + pid);
    fs::create_hard_link(f.root / "outside", f.dir / planted.back());
  }
  for (const char* name : {"Kitchen", "Vorlan.cfg", "ITEMLIST"})
    EXPECT_EQ(disk.Replace(name, std::string("new ") + name + "\r\n"), 0) << name;
  EXPECT_EQ(Slurp(f.root / "outside"), "outside\r\n");
  EXPECT_EQ(Slurp(f.dir / "Kitchen"), "new Kitchen\r\n");
  EXPECT_EQ(Slurp(f.dir / "Vorlan.cfg"), "new Vorlan.cfg\r\n");
  std::vector<std::string> expected = {"ITEMLIST", "Kitchen", "Vorlan.cfg"};
  expected.insert(expected.end(), planted.begin(), planted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(f.Names(), expected) << "nothing left, nothing planted removed";
}

TEST_P(PosixDiskWriteTest, AWriteLeavesOnlyTheFileWithItsModeKept) {
  Folder f;
  PosixDisk disk(f.dir.string(), GetParam());
  Spit(f.dir / "Kitchen", "old\r\n");
  fs::permissions(f.dir / "Kitchen", fs::perms(0640));
  ASSERT_EQ(disk.Replace("Kitchen", "new\r\n"), 0);
  ASSERT_EQ(disk.Replace("Hall", "hall\r\n"), 0);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"Hall", "Kitchen"}));
  EXPECT_EQ(Slurp(f.dir / "Kitchen"), "new\r\n");
  EXPECT_EQ(fs::status(f.dir / "Kitchen").permissions(), fs::perms(0640));
  // A name as long as the folder allows still gets a temporary file.
  const std::string longest(NAME_MAX, 'x');
  EXPECT_EQ(disk.Replace(longest, "long\r\n"), 0);
  EXPECT_EQ(Slurp(f.dir / longest), "long\r\n");
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, PosixDiskWriteTest, ::testing::Bool());

TEST(PosixDiskTest, OnlyAGoneRunsTemporaryFileIsRemovedAndOnlyAfterAListing) {
  Folder f;
  PosixDisk disk(f.dir.string(), false);
  const std::string gone = std::to_string(GonePid());
  const std::string leftover = ".Kitchen.vorlan-tmp-" + gone + "-0123456789abcdef";
  struct Kept {
    std::string name;
    bool listed;  // a name like any other, not a temporary file
  } kept[] = {
      {".Kitchen.vorlan-tmp-1-0123456789abcdef", false},  // its writer is still there
      {".a.vorlan-tmp-0", true},
      {".Kitchen.vorlan-tmp-" + gone, true},
      {".Kitchen.vorlan-tmp-" + gone + "-0123456789ABCDEF", true},
      {".Kitchen.vorlan-tmp-" + gone + "-0123456789abcde", true},
      {".Kitchen.vorlan-tmp-0" + gone + "-0123456789abcdef", true},
      {".vorlan-tmp-" + gone + "-0123456789abcdef", true},
  };
  Spit(f.dir / leftover, "half");
  for (const Kept& k : kept) Spit(f.dir / k.name, "room\r\n");
  const std::string dir_leftover = ".Cellar.vorlan-tmp-" + gone + "-0123456789abcdef";
  fs::create_directory(f.dir / dir_leftover);

  // No write lists the folder to look for leftovers.
  ASSERT_EQ(disk.Replace("Hall", "hall\r\n"), 0);
  EXPECT_TRUE(fs::exists(f.dir / leftover));

  std::vector<std::string> listed = disk.List();
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected = {"Hall"};
  for (const Kept& k : kept)
    if (k.listed) expected.push_back(k.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  ASSERT_EQ(disk.Replace("Hall", "hall again\r\n"), 0);
  EXPECT_FALSE(fs::exists(f.dir / leftover));
  for (const Kept& k : kept) EXPECT_EQ(Slurp(f.dir / k.name), "room\r\n") << k.name;
  EXPECT_TRUE(fs::is_directory(f.dir / dir_leftover));
}

}  // namespace
