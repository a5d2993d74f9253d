/*
 * Checks how GetConfig and PutConfig carry the run counter and position between "Vorlan.cfg" and
 * memory. Most cases call the two directly on an in-memory disk; the bad-number case goes through
 * a whole run to show that nothing is saved after the error.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include "console/run_end.h"
#include "support/test.h"

// The counter is a signed 16-bit number, so 32767 is written back as -32768. An empty file reads
// as 0 and no position. A position of 100 characters is cut to 80, and lines after the second are
// lost on writing.
TEST(SettingsTest, ReadsCounterAndPositionAndWritesThemBackRaised) {
  struct Case {
    std::string file;
    short counter;
    std::string position;
    std::string written;
  } cases[] = {
      {"1\r\nLivingRm\r\n", 1, "LivingRm", "2\r\nLivingRm\r\n"},
      {"  7 some words\r\nKitchen\r\n", 7, "Kitchen", "8\r\nKitchen\r\n"},
      {"32767\r\nHall\r\n", 32767, "Hall", "-32768\r\nHall\r\n"},
      {"-1\r\nHall\r\n", -1, "Hall", "0\r\nHall\r\n"},
      {"", 0, "", "1\r\n\r\n"},
      {"5\r\n", 5, "", "6\r\n\r\n"},
      {"5\n" + std::string(100, 'p') + "\nmore\n", 5, std::string(80, 'p'),
       "6\r\n" + std::string(80, 'p') + "\r\n"},
  };
  for (const Case& c : cases) {
    TestWorld t;
    t.disk.files["Vorlan.cfg"] = c.file;
    GetConfig(t.s);
    EXPECT_EQ(t.s.settings.AttemptNo, c.counter) << c.file;
    EXPECT_EQ(t.s.world.Position, c.position) << c.file;
    PutConfig(t.s);
    EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), c.written) << c.file;
    EXPECT_EQ(t.s.settings.AttemptNo, c.counter) << "writing changes nothing in memory";
  }
}

TEST(SettingsTest, NotANumberStopsWithError106AndWritesNothing) {
  TestWorld t;
  t.Starter();
  // The counter line has to start with a number; GetConfig fails here, ahead of play and the
  // saves.
  t.disk.files["Vorlan.cfg"] = "seven\r\nKitchen\r\n";
  auto before = t.disk.files;
  EXPECT_EQ(t.Run(), 106);
  EXPECT_EQ(t.con.errors, "Runtime error 106 at GetConfig.\n");
  EXPECT_EQ(t.disk.files, before);
}

TEST(SettingsTest, SettingsFileFoundInAnyLetterCase) {
  TestWorld t;
  t.disk.files["VORLAN.CFG"] = "4\r\nHall\r\n";
  GetConfig(t.s);
  EXPECT_EQ(t.s.settings.AttemptNo, 4);
  PutConfig(t.s);
  EXPECT_EQ(t.disk.files.count("Vorlan.cfg"), 0u);  // the spelling on disk is kept
  EXPECT_EQ(t.disk.files.at("VORLAN.CFG"), "5\r\nHall\r\n");
}

TEST(SettingsTest, FailedSettingsWriteIsARuntimeError) {
  TestWorld t;
  t.disk.fail_writes_with = kDiskFull;
  try {
    PutConfig(t.s);
    // Reached only when PutConfig returns instead of throwing.
    FAIL();
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.code, 101);
    EXPECT_EQ(e.error, "Runtime error 101 at PutConfig.");
  }
}
