// The Disk contract (tests/support/disk_contract.h) over the real folder and
// the tests' folder in memory; the browser's disk runs the same cases in a
// browser (web/disk_contract/).
#include "support/disk_contract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "console/posix/posix_disk.h"
#include "support/mem_disk.h"
#include "support/test.h"

namespace {

class PosixUnderTest : public DiskUnderTest {
 public:
  // Cases act through this base type, while Put and MakeFolder set the folder up behind the disk's
  // back.
  Disk& disk() override { return disk_; }
  void Put(const std::string& name, const std::string& data) override { folder_.Write(name, data); }
  bool MakeFolder(const std::string& name) override {
    return std::filesystem::create_directory(folder_ / name);
  }

 private:
  // Members are built in the order they are declared: disk_ takes the path of folder_, so folder_
  // has to stay first.
  TempFolder folder_{"contract"};
  PosixDisk disk_{folder_.path.string()};
};

class MemUnderTest : public DiskUnderTest {
 public:
  Disk& disk() override { return disk_; }
  void Put(const std::string& name, const std::string& data) override { disk_.files[name] = data; }
  // The assignment yields the true it stored, so one expression both marks the name as a folder
  // and reports success.
  bool MakeFolder(const std::string& name) override { return disk_.directories[name] = true; }

 private:
  MemDisk disk_;
};

struct Kind {
  const char* name;
  MakeDiskUnderTest make;
};

// The first test parameter indexes this array. Each make builds a new disk, so nothing is carried
// from one to the next.
const Kind kKinds[] = {
    {"PosixDisk", [] { return std::make_unique<PosixUnderTest>(); }},
    {"MemDisk", [] { return std::make_unique<MemUnderTest>(); }},
};

class DiskContractTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(DiskContractTest, Holds) {
  const Kind& kind = kKinds[std::get<0>(GetParam())];
  const DiskContractCase& c =
      DiskContractCases()[static_cast<std::size_t>(std::get<1>(GetParam()))];
  // A case adds texts here instead of calling GoogleTest itself; each text then becomes a failure
  // of its own, named by disk and case.
  std::vector<std::string> failures;
  c.run(kind.make, failures);
  for (const std::string& f : failures) ADD_FAILURE() << kind.name << ", " << c.name << ": " << f;
}

INSTANTIATE_TEST_SUITE_P(
    EveryDisk, DiskContractTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kKinds))),
                       ::testing::Range(0, static_cast<int>(DiskContractCases().size()))),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a test's name and wants it
      // unique, so the names of kinds and cases must keep to that.
      return std::string(kKinds[std::get<0>(info.param)].name) + "_" +
             DiskContractCases()[static_cast<std::size_t>(std::get<1>(info.param))].name;
    });

// MemDisk's own promise to the tests: the write of a number fails alone.
TEST(MemDiskTest, TheWriteOfTheGivenNumberFailsAndLeavesItsFileAsItWas) {
  MemDisk d;
  d.files["A"] = "old a";
  // Replace and Append share one count, and a failed write counts too: the Append is number 2, the
  // Replace of B number 3.
  d.fail_write = 2;
  EXPECT_EQ(d.Replace("A", "new a"), 0);
  EXPECT_EQ(d.Append("A", "more"), ENOSPC);
  EXPECT_EQ(d.Replace("B", "new b"), 0);
  EXPECT_EQ(d.writes, 3);
  EXPECT_EQ(d.files["A"], "new a");
  EXPECT_EQ(d.files["B"], "new b");
}

}  // namespace
