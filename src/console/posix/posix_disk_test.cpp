// The world folder on a real file system: writes that no name planted
// ahead can catch, the leftovers of killed runs, and lines read fast
// however long they go on.
#include "console/posix/posix_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/mem_disk.h"
#include "support/test.h"
#include "world/names.h"
#include "world/text_file.h"

namespace fs = std::filesystem;

namespace {

// A world folder with a file outside it.
struct Folder {
  Folder() {
    fs::create_directory(dir);
    Spit(root / "outside", "outside\r\n");
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder temp{"disk"};
  const fs::path root = temp.path, dir = root / "world";
};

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

// What a reader makes of a file: its first lines, as each is kept.
std::vector<std::string> Lines(InFile& file, int count) {
  TextReader reader(file, "test");
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) lines.push_back(reader.ReadLine(80));
  lines.push_back(reader.AtEnd() ? "<end>" : "<more>");
  return lines;
}

TEST(PosixDiskTest, LongLinesReadAsFromMemoryAcrossEveryBlockEdge) {
  Folder f;
  PosixDisk disk(f.dir.string());
  std::string text;
  int count = 0;
  auto line = [&](std::size_t length, const char* end) {
    text += std::string(length, static_cast<char>('a' + count++ % 26)) + end;
  };
  auto line_ending_at = [&](std::size_t at, const char* end) { line(at - text.size(), end); };
  const std::size_t small = 4096, large = std::size_t{1} << 18;
  line_ending_at(small - 1, "\r\n");  // a CR LF split by the first block's edge
  line(5000, "\n");                   // large blocks from here on, from offset 4096
  line_ending_at(small + large - 1, "\r\n");
  line_ending_at(small + 2 * large, "\r");  // an end the first byte of a block
  std::uint32_t x = 12345;                  // fixed: the same lines in every run
  const char* ends[] = {"\r\n", "\r", "\n"};
  for (int i = 0; i < 300; ++i) {
    x = x * 1103515245u + 12345u;
    line((x >> 8) % 8 == 0 ? (x >> 4) % 600000 : (x >> 4) % 200, ends[i % 3]);
  }
  line(300000,
       "\x1A"
       "after the end\r\nmore\r\n");
  Spit(f.dir / "Long", text);
  MemDisk memory;
  memory.files["Long"] = text;
  auto file = disk.OpenRead("Long");
  auto held = memory.OpenRead("Long");
  ASSERT_TRUE(file && held);
  EXPECT_EQ(Lines(*file, count + 1), Lines(*held, count + 1));
}

TEST(PosixDiskTest, BlanksBeforeANumberReadAsFromMemoryAcrossEveryBlockEdge) {
  Folder f;
  PosixDisk disk(f.dir.string());
  // Each number after a run of blanks and control bytes that ends on one
  // side or the other of a block's edge; the last after a Ctrl-Z.
  std::string text = std::string(5000, 'x') + "\r\n";  // large blocks from offset 4096
  std::vector<short> expected;
  for (std::size_t k = 1; k <= 6; ++k) {
    const std::size_t starts_at = 4096 + k * (std::size_t{1} << 18) - k % 3;
    std::string blanks = " \t\r\n\x01";
    while (text.size() + blanks.size() < starts_at) blanks += blanks.size() % 7 ? ' ' : '\0';
    text += blanks + std::to_string(k) + "\r\n";
    expected.push_back(static_cast<short>(k));
  }
  text += "   \x1A 99\r\n";
  expected.push_back(0);
  Spit(f.dir / "Numbers", text);
  MemDisk memory;
  memory.files["Numbers"] = text;
  for (Disk* d : {static_cast<Disk*>(&disk), static_cast<Disk*>(&memory)}) {
    auto file = d->OpenRead("Numbers");
    ASSERT_TRUE(file);
    TextReader reader(*file, "test");
    EXPECT_EQ(reader.ReadLine(80), std::string(80, 'x'));
    std::vector<short> numbers;
    for (std::size_t i = 0; i < expected.size(); ++i) numbers.push_back(reader.ReadNumberLine());
    EXPECT_EQ(numbers, expected) << (d == &disk ? "on disk" : "in memory");
  }
}

// A file whose line 1 runs on through a hole of a terabyte: reading the
// hole would not end in the test's time.
TEST(PosixDiskTest, ASparseHoleInALineIsPassedWithoutReadingIt) {
  Folder f;
  PosixDisk disk(f.dir.string());
  const off_t hole = off_t{1} << 40;
  {
    Spit(f.dir / "Deep", "Title ");
    Spit(f.dir / "Bottomless", "Title ");
    fs::resize_file(f.dir / "Bottomless", static_cast<std::uintmax_t>(hole));
    std::fstream out(f.dir / "Deep", std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(hole);
    out << "tail\r\nSecond\r\n";
  }
  struct stat st;
  ASSERT_EQ(::stat((f.dir / "Deep").c_str(), &st), 0);
  if (st.st_blocks * 512 >= st.st_size) GTEST_SKIP() << "no sparse files here";
  const std::string title = "Title " + std::string(74, '\0');
  auto deep = disk.OpenRead("Deep");
  ASSERT_TRUE(deep);
  EXPECT_EQ(Lines(*deep, 2), (std::vector<std::string>{title, "Second", "<end>"}));
  auto bottomless = disk.OpenRead("Bottomless");
  ASSERT_TRUE(bottomless);
  EXPECT_EQ(Lines(*bottomless, 2), (std::vector<std::string>{title, "", "<end>"}));
  // The same hole before a number: a settings file's run counter.
  {
    Spit(f.dir / "Counted", "");
    std::fstream out(f.dir / "Counted", std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(hole);
    out << " 42\r\nRoom\r\n";
  }
  auto counted = disk.OpenRead("Counted");
  ASSERT_TRUE(counted);
  TextReader reader(*counted, "test");
  EXPECT_EQ(reader.ReadNumberLine(), 42);
  EXPECT_EQ(reader.ReadLine(80), "Room");
}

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

TEST(PosixDiskTest, ReadWholeReadsSmallRegularFilesOnlyAsOpenReadWould) {
  Folder f;
  PosixDisk disk(f.dir.string());
  MemDisk mem;
  Spit(f.dir / "Room", "Hall\r\nA hall.\r\n");
  Spit(f.dir / "Empty", "");
  Spit(f.dir / "Large", std::string(101, 'x'));
  Spit(f.dir / "Exact", std::string(100, 'y'));
  fs::create_directory(f.dir / "Sub");
  fs::create_symlink(f.root / "outside", f.dir / "Link");
  ASSERT_EQ(::mkfifo((f.dir / "Pipe").c_str(), 0600), 0);
  for (const char* name : {"Room", "Empty", "Large", "Exact"})
    mem.files[name] = Slurp(f.dir / name);
  mem.directories["Sub"] = true;
  using Whole = Disk::Whole;
  struct Case {
    const char* name;
    Whole whole;
    std::string bytes;
  } cases[] = {
      {"Room", Whole::kRead, "Hall\r\nA hall.\r\n"},
      {"Empty", Whole::kRead, ""},
      {"Exact", Whole::kRead, std::string(100, 'y')},
      {"Large", Whole::kLarger, ""},
      {"Sub", Whole::kNoFile, ""},
      {"Link", Whole::kNoFile, ""},
      {"Pipe", Whole::kNoFile, ""},
      {"Missing", Whole::kNoFile, ""},
      {"../outside", Whole::kNoFile, ""},
  };
  PosixDisk held(f.dir.string());
  held.HoldFolderForReads();
  std::string data = "left over";
  for (const Case& c : cases) {
    for (PosixDisk* d : {&disk, &held}) {
      int error = -1;
      const char* how = d == &held ? " (folder held)" : "";
      EXPECT_EQ(d->ReadWhole(c.name, 100, data, error), c.whole) << c.name << how;
      EXPECT_EQ(error, 0) << c.name << how;
      if (c.whole == Whole::kRead) {
        EXPECT_EQ(data, c.bytes) << c.name << how;
      }
    }
    int error = -1;
    // A disk without a way of its own reads the same through OpenRead.
    if (std::string(c.name) == "Link" || std::string(c.name) == "Pipe") continue;
    EXPECT_EQ(mem.ReadWhole(c.name, 100, data, error), c.whole) << "in memory: " << c.name;
    if (c.whole == Whole::kRead) {
      EXPECT_EQ(data, c.bytes) << "in memory: " << c.name;
    }
  }
}

// The game runs under whatever descriptor limit it is given: its reads of
// whole files must not keep one open between calls.
TEST(PosixDiskTest, ReadWholeKeepsNoDescriptorUnlessTheFolderIsHeld) {
  Folder f;
  Spit(f.dir / "Room", "Hall\r\n");
  auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  std::string data;
  int error = 0;
  PosixDisk disk(f.dir.string());
  const auto before = open_descriptors();
  ASSERT_EQ(disk.ReadWhole("Room", 100, data, error), Disk::Whole::kRead);
  EXPECT_EQ(open_descriptors(), before);
  PosixDisk held(f.dir.string());
  held.HoldFolderForReads();
  ASSERT_EQ(held.ReadWhole("Room", 100, data, error), Disk::Whole::kRead);
  EXPECT_EQ(open_descriptors(), before + 1);
}
