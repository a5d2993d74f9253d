/*
 * Runs GetRoom and MakeAddFile on the disk and console of a TestWorld, checking which file a name
 * picks, what reaches the record and what a failure leaves behind. A test first puts files on the
 * disk or sets FileName, Position and the record through w, then makes the call and looks at the
 * same places again. Each test has its own fixture, so no state passes from one to the next.
 */
#include "world/room.h"

#include <gtest/gtest.h>

#include "console/run_end.h"
#include "support/test.h"

namespace {

class RoomTest : public ::testing::Test {
 protected:
  TestWorld t;
  // Refers into t, so t has to be declared, and thus built, first.
  World& w = t.s.world;
};

}  // namespace

TEST_F(RoomTest, ReadsTwelveLines) {
  t.Room("Kitchen", {"T", "d1", "d2", "d3", "d4", "n", "s", "e", "w", "u", "d", "items"});
  GetRoom(t.s.io, w, "Kitchen");
  EXPECT_EQ(w.record.Line1, "T");
  EXPECT_EQ(w.record.Line6, "n");
  EXPECT_EQ(w.record.Line12, "items");
  EXPECT_EQ(w.FileName, "Kitchen");
}

TEST_F(RoomTest, ShortAndLongFiles) {
  t.disk.files["Short"] = "title\r\nonly two\r\n";
  GetRoom(t.s.io, w, "Short");
  EXPECT_EQ(w.record.Line2, "only two");
  EXPECT_EQ(w.record.Line3, "");
  EXPECT_EQ(w.record.Line12, "");

  std::string thirteen;
  for (int i = 1; i <= 13; ++i) thirteen += "line" + std::to_string(i) + "\r\n";
  t.disk.files["Long"] = thirteen;
  GetRoom(t.s.io, w, "Long");
  EXPECT_EQ(w.record.Line12, "line12");
}

TEST_F(RoomTest, CtrlZInLineFiveEndsTheData) {
  t.disk.files["Z"] =
      "1\r\n2\r\n3\r\n4\r\nfi\x1A"
      "ve\r\nnorth\r\n";
  GetRoom(t.s.io, w, "Z");
  EXPECT_EQ(w.record.Line5, "fi");
  EXPECT_EQ(w.record.Line6, "");
}

TEST_F(RoomTest, MissingFileFallsBackToOldpositionAndKeepsTheRecord) {
  t.Room("Hall", {"Hall title"});
  GetRoom(t.s.io, w, "Hall");
  w.Oldposition = "Hall";
  w.Position = "Cellar";
  GetRoom(t.s.io, w, "Nowhere");  // not the name in Position: the fallback still applies
  EXPECT_EQ(w.Position, "Hall");
  EXPECT_EQ(w.record.Line1, "Hall title");
}

TEST_F(RoomTest, NamesMatchWithoutCaseAndTrailingSpaces) {
  t.Room("Kitchen", {"K"});
  t.Room("DiningRm", {"D"});
  for (const char* name : {"KITCHEN ", "kitchen", "Kitchen   "}) {
    // Cleared on each pass, or the "K" of the pass before would hide a load that failed.
    w.record.Line1.clear();
    GetRoom(t.s.io, w, name);
    EXPECT_EQ(w.record.Line1, "K") << name;
  }
  GetRoom(t.s.io, w, "diningrm");
  EXPECT_EQ(w.record.Line1, "D");
}

TEST_F(RoomTest, NamesThatNameNoFile) {
  t.Room("Kitchen", {"K"});
  w.record.Line1 = "before";
  // A name of spaces is not an empty name: it throws nothing and takes the same fallback as a file
  // that does not open.
  for (const char* name : {"        ", "..", ".", "a/b", "/etc/passwd", "../Kitchen"}) {
    w.Oldposition = "Old";
    GetRoom(t.s.io, w, name);
    EXPECT_EQ(w.Position, "Old") << name;
    EXPECT_EQ(w.record.Line1, "before") << name;
  }
}

TEST_F(RoomTest, ExactSpellingWinsThenFirstInByteOrder) {
  t.Room("kitchen", {"lower"});
  t.Room("KITCHEN", {"upper"});
  t.Room("Kitchen", {"mixed"});
  GetRoom(t.s.io, w, "kitchen");
  EXPECT_EQ(w.record.Line1, "lower");
  // No file has this exact spelling, so byte order decides: 'I' (0x49) comes before 'i' (0x69),
  // which puts "KITCHEN" ahead of "Kitchen", and 'K' comes before 'k'.
  GetRoom(t.s.io, w, "kITCHEN");
  EXPECT_EQ(w.record.Line1, "upper");  // "KITCHEN" sorts first
}

TEST_F(RoomTest, EmptyNameEndsTheTurn) {
  w.record.Line1 = "kept";
  // The throw comes before any file is opened or any line stored, so the record stays.
  EXPECT_THROW(GetRoom(t.s.io, w, ""), EmptyRoomName);
  EXPECT_EQ(w.record.Line1, "kept");
}

TEST_F(RoomTest, FileNameKeepsTwentyCharacters) {
  t.Room("ABCDEFGHIJKLMNOPQRST", {"twenty"});
  // FileName cuts the 26 letters to 20, and the file is looked up by the cut name.
  GetRoom(t.s.io, w, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(w.FileName, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(w.record.Line1, "twenty");
}

TEST_F(RoomTest, MakeAddFileReplacesTheFileOfAnyCase) {
  t.Room("Kitchen", {"old"});
  for (int n = 1; n <= 12; ++n) RoomLine(w.record, n) = "L" + std::to_string(n);
  w.FileName = "kitchen";
  MakeAddFile(t.s.io, w);
  // The write lands in the file already there under its own spelling; no second file appears
  // beside it.
  EXPECT_EQ(t.disk.files.count("kitchen"), 0u);
  EXPECT_EQ(t.disk.files.at("Kitchen"),
            "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\nL11\r\nL12\r\n");
}

TEST_F(RoomTest, MakeAddFileNewFileDropsTrailingSpaces) {
  w.FileName = "Attic  ";
  MakeAddFile(t.s.io, w);
  EXPECT_EQ(t.disk.files.count("Attic"), 1u);
}

TEST_F(RoomTest, MakeAddFileWithEmptyNameWritesTheConsole) {
  w.record.Line1 = "first";
  w.record.Line12 = "last";
  w.FileName.clear();
  MakeAddFile(t.s.io, w);
  EXPECT_EQ(t.con.transcript, "first\n\n\n\n\n\n\n\n\n\n\nlast\n");
  EXPECT_TRUE(t.disk.files.empty());
}

TEST_F(RoomTest, FailedWriteEndsTheRunWithCode4AndKeepsTheOldFile) {
  t.disk.directories["Hall"] = true;
  t.Room("Den", {"old den"});
  // With Debug on, the Trace call shows in the transcript, so the check below also covers the
  // procedure's name ahead of the error line.
  t.s.io.Debug = true;
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"Hall", 4}, {"a/b", 4}, {"..", 4}};
  for (const Case& c : cases) {
    t.con.transcript.clear();
    w.FileName = c.name;
    try {
      MakeAddFile(t.s.io, w);
      ADD_FAILURE() << c.name;
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(t.con.transcript,
                "MakeAddFile\nError in Opening File " + std::string(c.name) + "\n");
    }
  }
  // Here the name is good and the writing itself fails; the old text must survive that too.
  t.disk.fail_writes_with = kDiskFull;
  w.FileName = "Den";
  EXPECT_THROW(MakeAddFile(t.s.io, w), RunEnd);
  EXPECT_EQ(t.Lines("Den")[0], "old den");
}
