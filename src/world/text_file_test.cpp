/*
 * Checks TextReader against files held in a MemDisk. ReadLines and ReadNumber build a fresh disk
 * and reader for one string of data, and the table tests run their cases through them. Tests that
 * need a line's length, or a line read after a number, set up their own reader and depend on the
 * order of its calls.
 */
#include "world/text_file.h"

#include <gtest/gtest.h>

#include "console/run_end.h"
#include "support/mem_disk.h"

namespace {

// Returns exactly count entries, even when the data has fewer lines; the missing ones come back
// empty.
std::vector<std::string> ReadLines(const std::string& data, int count, std::size_t cap = 80) {
  MemDisk disk;
  disk.files["f"] = data;
  auto file = disk.OpenRead("f");
  TextReader reader(*file, "Test");
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back(reader.ReadLine(cap));
  return lines;
}

short ReadNumber(const std::string& data) {
  MemDisk disk;
  disk.files["f"] = data;
  auto file = disk.OpenRead("f");
  // This name shows up in the error text that NotANumberIsRuntimeError106 expects.
  TextReader reader(*file, "GetConfig");
  return reader.ReadNumberLine();
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TextFileTest, LineEnds) {
  struct Case {
    const char* name;
    std::string data;
    Lines want;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b", ""}},
      {"lone CR", "a\rb\r", {"a", "b", ""}},
      {"lone LF", "a\nb\n", {"a", "b", ""}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"last line without end", "a\r\nb", {"a", "b", ""}},
      {"Ctrl-Z inside a line",
       "ab\x1A"
       "cd\r\nef\r\n",
       {"ab", "", ""}},
      {"Ctrl-Z at the start",
       "\x1A"
       "ab\r\n",
       {"", "", ""}},
      {"empty file", "", {"", "", ""}},
      {"NUL and high bytes are kept",
       std::string("\0\x80\xFF", 3) + "\r\n",
       {std::string("\0\x80\xFF", 3), "", ""}},
  };
  // Three lines are asked for each time, so the trailing empty entries also prove that reading
  // past the end stays empty.
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.data, 3), c.want) << c.name;
}

TEST(TextFileTest, LongLineKeepsItsStartAndTheNextLineFollows) {
  std::string data = std::string(100, 'x') + "\r\nnext\r\n";
  Lines lines = ReadLines(data, 2);
  // The default cap of 80 keeps 80 of the 100 characters; the other 20 must not turn up as the
  // next line.
  EXPECT_EQ(lines[0], std::string(80, 'x'));
  EXPECT_EQ(lines[1], "next");
}

TEST(TextFileTest, ALineIsCountedPastItsCutUpToALimit) {
  MemDisk disk;
  disk.files["f"] = std::string(200000, 'x') + "\r\n" + std::string(50, 'y') + "\rlast";
  auto file = disk.OpenRead("f");
  TextReader reader(*file, "Test");
  std::size_t length = 0;
  EXPECT_EQ(reader.ReadLine(80, 1000000, length), std::string(80, 'x'));
  EXPECT_EQ(length, 200000u);
  // Keeps 5 of the 50 characters, counts 10 and skips the other 40. The lone CR after them is
  // followed by the "l" of "last", which must be given back when no LF is found.
  EXPECT_EQ(reader.ReadLine(5, 10, length), std::string(5, 'y'));
  EXPECT_EQ(length, 10u);  // counted no further than asked
  EXPECT_EQ(reader.ReadLine(80, 80, length), "last");
  EXPECT_EQ(length, 4u);
  // The data has ended, and length is set back to 0 rather than keeping the 4 of the call before.
  EXPECT_EQ(reader.ReadLine(80, 80, length), "");
  EXPECT_EQ(length, 0u);
}

TEST(TextFileTest, Numbers) {
  struct Case {
    std::string data;
    short want;
  } cases[] = {
      {"1\r\n", 1},
      {"  7 and some words\r\n", 7},
      {"\t\r\n\r\n 12\r\n", 12},
      {"-1\r\n", -1},
      {"32767\r\n", 32767},
      {"65537\r\n", 1},  // only the low 16 bits are kept
      {"40000\r\n", -25536},
      {"", 0},
      {"\x1A"
       "5",
       0},
      {"   ", 0},
  };
  // 40000 does not fit a short: its 16 bits read as signed give 40000 - 65536 = -25536.
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.data), c.want) << c.data;
}

TEST(TextFileTest, NumberSkipsTheRestOfItsLine) {
  MemDisk disk;
  disk.files["f"] = "  7 words here\r\nKitchen\r\n";
  auto file = disk.OpenRead("f");
  TextReader reader(*file, "GetConfig");
  EXPECT_EQ(reader.ReadNumberLine(), 7);
  // Only the number's own line is skipped, its CR LF included, so the name below it arrives whole.
  EXPECT_EQ(reader.ReadLine(80), "Kitchen");
}

TEST(TextFileTest, NotANumberIsRuntimeError106) {
  // No digits at all, letters after digits, a sign alone, and a sign after a digit.
  for (const char* data : {"abc\r\n", "12ab\r\n", "-\r\n", "1-2\r\n"}) {
    try {
      ReadNumber(data);
      ADD_FAILURE() << data;
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.code, 106);
      EXPECT_EQ(e.error, "Runtime error 106 at GetConfig.");
    }
  }
}
