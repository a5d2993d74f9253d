/*
 * Checks MemoryDisk first as a copy of a real temporary folder read through PosixDisk, then alone.
 * The first test looks at how files, a subfolder and size limits come through the copy and that a
 * write leaves the real file unchanged. The second follows Stamp and Changes across writes, which
 * may move them only when a name is new.
 */
#include "console/memory_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "console/posix/posix_disk.h"
#include "support/test.h"

namespace {

// Empties the queue as it reads it, so a second call without a write between must give nothing.
// The disk must be watched already.
std::vector<std::pair<std::string, bool>> Changed(MemoryDisk& disk) {
  std::vector<std::pair<std::string, bool>> seen;
  EXPECT_TRUE(disk.Changes([&](std::string_view n, bool added) { seen.emplace_back(n, added); }));
  return seen;
}

TEST(MemoryDiskTest, CopiesAFolderAndKeepsItsFoldersAsNoFiles) {
  TempFolder dir("memdisk");
  dir.Write("Hall", "room\r\n");
  // 5 bytes over the limit CopyFrom gives ReadWhole, so this file takes its byte by byte path.
  dir.Write("Big", std::string((1 << 20) + 5, 'x'));  // larger than one whole read
  std::filesystem::create_directory(dir / "Tests");
  PosixDisk folder(dir.path.string());
  MemoryDisk disk;
  ASSERT_EQ(disk.CopyFrom(folder), 0);
  EXPECT_EQ(disk.files.at("Hall"), "room\r\n");
  EXPECT_EQ(disk.files.at("Big").size(), (std::size_t{1} << 20) + 5);
  EXPECT_TRUE(disk.Exists("Tests"));
  EXPECT_FALSE(disk.IsFile("Tests"));
  EXPECT_EQ(disk.OpenRead("Tests"), nullptr);
  EXPECT_EQ(disk.Replace("Tests", "x"), EISDIR);
  EXPECT_EQ(disk.Append("Tests", "x"), EISDIR);
  // Read whole as a folder's file is: up to the size asked for.
  std::string data;
  // Starts at -1 so that the 0 expected below proves ReadWhole set it.
  int error = -1;
  EXPECT_EQ(disk.ReadWhole("Hall", 6, data, error), Disk::Whole::kRead);
  EXPECT_EQ(data, "room\r\n");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(disk.ReadWhole("Hall", 5, data, error), Disk::Whole::kLarger);
  EXPECT_EQ(disk.ReadWhole("Tests", 100, data, error), Disk::Whole::kNoFile);
  EXPECT_EQ(disk.ReadWhole("Nowhere", 100, data, error), Disk::Whole::kNoFile);
  // Writes go to memory only.
  EXPECT_EQ(disk.Replace("Hall", "changed"), 0);
  EXPECT_EQ(Slurp(dir / "Hall"), "room\r\n");

  MemoryDisk none;
  PosixDisk missing((dir / "missing").string());
  // CopyFrom gives ENOTDIR for any folder it cannot list, a missing one included.
  EXPECT_EQ(none.CopyFrom(missing), ENOTDIR);
}

TEST(MemoryDiskTest, StampAndChangesFollowTheNamesItsWritesAdd) {
  MemoryDisk disk;
  // Put straight into the map, so the Replace below finds a known name and the stamp stays.
  disk.files["Hall"] = "a";
  std::uint64_t before = disk.Stamp();
  EXPECT_FALSE(disk.Changes([](std::string_view, bool) {}));  // not watched yet
  ASSERT_TRUE(disk.Watch());
  EXPECT_EQ(disk.Replace("Hall", "b"), 0);  // no new name
  EXPECT_EQ(disk.Stamp(), before);
  EXPECT_TRUE(Changed(disk).empty());
  EXPECT_EQ(disk.Replace("Porch", "c"), 0);
  EXPECT_EQ(disk.Append("Vorlan.log", "d"), 0);
  EXPECT_NE(disk.Stamp(), before);
  EXPECT_EQ(Changed(disk),
            (std::vector<std::pair<std::string, bool>>{{"Porch", true}, {"Vorlan.log", true}}));
  EXPECT_TRUE(Changed(disk).empty());
  // Append cuts at an end-of-file byte near the end, as on disk.
  disk.files["Log"] = "one\x1A";
  EXPECT_EQ(disk.Append("Log", "two"), 0);
  EXPECT_EQ(disk.files["Log"], "onetwo");
}

}  // namespace
