/*
 * Runs the item store through GetItems and PutItems on an in-memory disk and compares the bytes
 * that come out. The cases cover where reading stops, how the closing empty line is written, and
 * what a missing file or a failed write leaves behind.
 */
#include "world/items.h"

#include <gtest/gtest.h>

#include "support/test.h"

namespace {

// Reads the store from an Itemlist file and writes it back.
std::string RoundTrip(TestWorld& t, const std::string& file) {
  // PutItems asks for "ITEMLIST", but a write keeps the spelling of an existing file, so the
  // result is read back under this same name.
  t.disk.files["Itemlist"] = file;
  GetItems(t.s.io, t.s.world);
  EXPECT_EQ(PutItems(t.s.io, t.s.world), 0);
  return t.disk.files.at("Itemlist");
}

}  // namespace

TEST(ItemsTest, NormalisedOnTheWayThrough) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"ends at the first empty line", "sword\r\nlamp\r\n\r\nkey\r\n", "sword\r\nlamp\r\n\r\n"},
      {"closing line missing", "sword\r\nlamp", "sword\r\nlamp\r\n\r\n"},
      {"first line empty", "\r\nsword\r\n", "\r\n"},
      {"empty file", "", "\r\n"},
      {"long item cut", std::string(100, 'i') + "\r\n\r\n", std::string(80, 'i') + "\r\n\r\n"},
      {"lone LF ends lines", "a\nb\n\n", "a\r\nb\r\n\r\n"},
  };
  for (const Case& c : cases) {
    // A new world for each case: GetItems stops at the first empty line and would leave later
    // slots with an earlier case's items.
    TestWorld t;
    EXPECT_EQ(RoundTrip(t, c.in), c.out) << c.name;
  }
}

TEST(ItemsTest, MoreThanTheStoreHoldsKeepsTheFirst24AndStillEndsWithAnEmptyLine) {
  std::string in, out;
  for (int i = 1; i <= 30; ++i) in += "item" + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 24; ++i) out += "item" + std::to_string(i) + "\r\n";
  out += "\r\n";
  TestWorld t;
  EXPECT_EQ(RoundTrip(t, in), out);
}

TEST(ItemsTest, NoFileGivesAnEmptyStoreWrittenAsItemlistInCapitals) {
  TestWorld t;
  GetItems(t.s.io, t.s.world);
  EXPECT_EQ(PutItems(t.s.io, t.s.world), 0);
  EXPECT_EQ(t.disk.files.at("ITEMLIST"), "\r\n");
}

TEST(ItemsTest, FailedWriteWarnsAndReportsTheError) {
  TestWorld t;
  t.disk.files["ITEMLIST"] = "old\r\n\r\n";
  // The write fails as a whole, so the old content must still be there afterwards.
  t.disk.fail_writes_with = kDiskFull;
  EXPECT_EQ(PutItems(t.s.io, t.s.world), kDiskFull);
  EXPECT_EQ(t.con.transcript, "WARNING!!! Error in writing Itemlist\n");
  EXPECT_EQ(t.disk.files.at("ITEMLIST"), "old\r\n\r\n");
}
