// What every Disk promises, checked the same way over each of them: the
// real folder (PosixDisk) and the tests' folder in memory (MemDisk), so that
// a rule the fake keeps is the rule the program keeps. The browser's disk
// runs the same promises in the browser (web/test_web.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "console/disk.h"
#include "console/posix_disk.h"
#include "support/mem_disk.h"
#include "support/test.h"

namespace {

std::string ReadAll(Disk& disk, const std::string& name) {
  auto file = disk.OpenRead(name);
  if (!file) return "(no file)";
  std::string data;
  for (int c; (c = file->Get()) >= 0;) data += static_cast<char>(c);
  return data;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Each disk under test, with the few things a test does behind its back.
struct PosixUnderTest {
  TempFolder folder{"contract"};
  PosixDisk disk{folder.path.string()};
  void Put(const std::string& name, const std::string& data) { folder.Write(name, data); }
  void MakeFolder(const std::string& name) { std::filesystem::create_directory(folder / name); }
};

struct MemUnderTest {
  MemDisk disk;
  void Put(const std::string& name, const std::string& data) { disk.files[name] = data; }
  void MakeFolder(const std::string& name) { disk.directories[name] = true; }
};

template <typename T>
class DiskContract : public ::testing::Test {
 protected:
  T under;
  Disk& disk() { return under.disk; }
};

using Disks = ::testing::Types<PosixUnderTest, MemUnderTest>;
struct DiskName {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, PosixUnderTest> ? "PosixDisk" : "MemDisk";
  }
};
TYPED_TEST_SUITE(DiskContract, Disks, DiskName);

TYPED_TEST(DiskContract, ReplaceWritesWholeFilesAndReadsThemBack) {
  Disk& d = this->disk();
  EXPECT_EQ(d.OpenRead("Tower"), nullptr);
  EXPECT_FALSE(d.Exists("Tower"));
  ASSERT_EQ(d.Replace("Tower", "a long first content\r\n"), 0);
  EXPECT_EQ(ReadAll(d, "Tower"), "a long first content\r\n");
  // A shorter content leaves nothing of the longer one behind.
  ASSERT_EQ(d.Replace("Tower", "short"), 0);
  EXPECT_EQ(ReadAll(d, "Tower"), "short");
  ASSERT_EQ(d.Replace("Tower", ""), 0);
  EXPECT_EQ(ReadAll(d, "Tower"), "");
  EXPECT_TRUE(d.Exists("Tower"));
  EXPECT_TRUE(d.IsFile("Tower"));
  // Names differ by their bytes: the disk itself folds no letter case.
  EXPECT_FALSE(d.Exists("TOWER"));
  std::string data;
  int error = -1;
  ASSERT_EQ(d.Replace("Tower", "twelve bytes"), 0);
  EXPECT_EQ(d.ReadWhole("Tower", 100, data, error), Disk::Whole::kRead);
  EXPECT_EQ(data, "twelve bytes");
  EXPECT_EQ(error, 0);
  EXPECT_EQ(d.ReadWhole("Tower", 5, data, error), Disk::Whole::kLarger);
  EXPECT_EQ(d.ReadWhole("Nowhere", 100, data, error), Disk::Whole::kNoFile);
}

// Append cuts at the first Ctrl-Z of the file's last 128 bytes, then adds.
TYPED_TEST(DiskContract, AppendCutsAtACtrlZNearTheEndOnly) {
  const std::string z(1, '\x1A');
  const std::string pad127(127, 'p'), pad128(128, 'p');
  struct Case {
    const char* what;
    std::string before;  // "" and missing are told apart by `missing`
    bool missing;
    std::string after;
  } cases[] = {
      {"a missing file is made", "", true, "entry"},
      {"an empty file", "", false, "entry"},
      {"no Ctrl-Z", "log\r\n", false, "log\r\nentry"},
      {"a Ctrl-Z at the end", "log\r\n" + z, false, "log\r\nentry"},
      {"the first of two Ctrl-Z", "ab" + z + "cd" + z + "ef", false, "abentry"},
      {"a Ctrl-Z 128 bytes from the end", "x" + z + pad127, false, "xentry"},
      {"a Ctrl-Z 129 bytes from the end", "x" + z + pad128, false, "x" + z + pad128 + "entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TypeParam fresh;
    if (!c.missing) fresh.Put("Vorlan.log", c.before);
    ASSERT_EQ(fresh.disk.Append("Vorlan.log", "entry"), 0);
    EXPECT_EQ(ReadAll(fresh.disk, "Vorlan.log"), c.after);
  }
}

TYPED_TEST(DiskContract, NamesThatAreNoPlainNamesAreRefused) {
  Disk& d = this->disk();
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "a/b", std::string("a\0b", 3)}) {
    SCOPED_TRACE(name);
    EXPECT_NE(d.Replace(name, "x"), 0);
    EXPECT_NE(d.Append(name, "x"), 0);
    EXPECT_EQ(d.OpenRead(name), nullptr);
  }
  EXPECT_TRUE(d.List().empty());
}

TYPED_TEST(DiskContract, AFolderAtTheNameIsNoFileAndTakesNoWrite) {
  this->under.MakeFolder("Attic");
  Disk& d = this->disk();
  EXPECT_TRUE(d.Exists("Attic"));
  EXPECT_FALSE(d.IsFile("Attic"));
  EXPECT_EQ(d.OpenRead("Attic"), nullptr);
  EXPECT_NE(d.Replace("Attic", "x"), 0);
  EXPECT_NE(d.Append("Attic", "x"), 0);
  EXPECT_TRUE(d.Exists("Attic"));
}

TYPED_TEST(DiskContract, ListingsShowEveryNameAndTheStampFollowsThem) {
  Disk& d = this->disk();
  ASSERT_EQ(d.Replace("Shore", "s"), 0);
  this->under.Put("Tower", "t");
  this->under.MakeFolder("Tests");
  EXPECT_EQ(Sorted(d.List()), (std::vector<std::string>{"Shore", "Tests", "Tower"}));
  std::uint64_t before = d.Stamp();
  ASSERT_EQ(d.Replace("Shore", "changed content, same name"), 0);
  ASSERT_EQ(d.Append("Gardens", "new name"), 0);
  EXPECT_NE(d.Stamp(), before);
  EXPECT_EQ(Sorted(d.List()), (std::vector<std::string>{"Gardens", "Shore", "Tests", "Tower"}));
}

// MemDisk's own promise to the tests: the write of a number fails alone.
TEST(MemDiskTest, TheWriteOfTheGivenNumberFailsAndLeavesItsFileAsItWas) {
  MemDisk d;
  d.files["A"] = "old a";
  d.fail_write = 2;
  EXPECT_EQ(d.Replace("A", "new a"), 0);
  EXPECT_EQ(d.Append("A", "more"), ENOSPC);
  EXPECT_EQ(d.Replace("B", "new b"), 0);
  EXPECT_EQ(d.writes, 3);
  EXPECT_EQ(d.files["A"], "new a");
  EXPECT_EQ(d.files["B"], "new b");
}

}  // namespace
