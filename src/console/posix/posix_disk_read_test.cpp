// PosixDisk's reads: lines read fast however long they go on, holes of a
// sparse file passed unread, and whole small files read as OpenRead would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/posix/posix_disk.h"
#include "console/posix/posix_disk_test_util.h"
#include "support/mem_disk.h"
#include "support/test.h"
#include "world/text_file.h"

namespace fs = std::filesystem;
using posix_disk_test::Folder;

namespace {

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
