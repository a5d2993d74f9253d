// Whole runs of the main sequence over an in-memory folder.
#include <gtest/gtest.h>

#include "support/test.h"

namespace {

// The fake console's fixed clock, hour 13, minute 7, second 9, as a title line: the hour on a
// 12-hour dial without padding, minutes and seconds with two digits.
const char* const kTitle = "Vorlan v. 6.3 Friday, 3/5/1999   Time : 1:07:09 p.m.";

// The transcript's lines, the form feeds of cleared screens left out.
std::vector<std::string> ScreenLines(std::string transcript) {
  // A form feed would otherwise stick to the front of the next line and spoil comparisons with
  // whole lines.
  std::erase(transcript, '\f');
  return TranscriptLines(transcript);
}

}  // namespace

TEST(RunTest, EmptyFolderGetsTheStarterWorld) {
  TestWorld t;
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.con.transcript, std::string(kTitle) + "\nStart files created. Run Vorlan again.\n");
  EXPECT_EQ(t.disk.files.size(), 7u);
  EXPECT_FALSE(t.disk.files.count("ITEMLIST"));
}

TEST(RunTest, AWalkThroughTheStarterWorld) {
  TestWorld t;
  t.Starter();
  // North to DiningRm, east to Kitchen, south to LivingRm, a missing room,
  // an empty exit (with the key for its message), DAMN, Q.
  for (const char* line : {"n", "e", "s", "s", "d", "", "damn", "q"}) t.con.Type(line);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "2\r\nHell\r\n");
  EXPECT_EQ(t.disk.files.at("Vorlan.log"),
            std::string("New Build on Livingrm.\r\n") + kTitle +
                "\r\nVorlan Attempt Number 1\r\n Hell {BAD}\r\n"
                "You are standing in the lake of fire in the presence\r\n"
                "of thousands of horrible demons. You are prodded\r\n"
                "to your place of confinement.\r\nYou are to be tortured ... forever!\r\n\r\n");
  EXPECT_EQ(t.disk.files.at("ITEMLIST"), "\r\n");
  auto lines = ScreenLines(t.con.transcript);
  int cant_go = 0, dining = 0, kitchen = 0;
  for (auto& l : lines) {
    cant_go += l == "             You can't go there !";
    dining += l == "A Chandelier lamp hangs from the ceiling. The room has a ";
    kitchen += l == "You are in a bright blue room with a white ceiling. ";
  }
  EXPECT_EQ(cant_go, 1);  // only the empty down exit complains
  EXPECT_EQ(dining, 1);
  EXPECT_EQ(kitchen, 1);
  EXPECT_EQ(t.con.Row(8), "You are standing in the lake of fire in the presence");
}

TEST(RunTest, TheCounterRisesByOnePerRun) {
  TestWorld t;
  t.Starter();
  for (int run = 1; run <= 3; ++run) {
    // A new world per run leaves only the copied files to carry state, as between real starts of
    // the program; three runs take the counter from 1 to 4.
    TestWorld next;
    next.disk.files = t.disk.files;
    next.con.Type("q");
    EXPECT_EQ(next.Run(), 0);
    t.disk.files = next.disk.files;
  }
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "4\r\nLivingRm\r\n");
  const std::string& log = t.disk.files.at("Vorlan.log");
  for (const char* n : {"Number 1\r\n", "Number 2\r\n", "Number 3\r\n"})
    EXPECT_NE(log.find(n), std::string::npos) << n;
}

TEST(RunTest, ItemStoreIsCarriedThrough) {
  TestWorld t;
  t.Starter();
  t.disk.files["Itemlist"] = "sword\r\nlamp\r\n\r\nkey\r\n";
  t.con.Type("q");
  EXPECT_EQ(t.Run(), 0);
  // The list ends at its first empty line, so "key" after it is dropped on saving.
  EXPECT_EQ(t.disk.files.at("Itemlist"), "sword\r\nlamp\r\n\r\n");
  // The existing file is found despite its different capitals, and no second one appears beside
  // it.
  EXPECT_FALSE(t.disk.files.count("ITEMLIST"));
}

TEST(RunTest, EmptyPositionEndsTheRunAsQuit) {
  TestWorld t;
  t.Starter();
  t.disk.files["Vorlan.cfg"] = "5\r\n\r\n";
  auto before = t.disk.files;
  t.con.Type("n");
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.con.transcript, std::string(kTitle) + "\n");
  // The typed line is still queued, so the run ended without asking for a command, yet the saves
  // below took place.
  EXPECT_EQ(t.con.input, std::deque<std::string>{"n"});
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "6\r\n\r\n");
  EXPECT_EQ(
      t.disk.files.at("Vorlan.log"),
      before.at("Vorlan.log") + kTitle + "\r\nVorlan Attempt Number 5\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(t.disk.files.at("ITEMLIST"), "\r\n");
}

TEST(RunTest, EndOfInputSavesAsQuit) {
  TestWorld t;
  t.Starter();
  t.con.Type("n");
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "2\r\ndiningrm\r\n");
  EXPECT_NE(t.disk.files.at("Vorlan.log").find("DiningRm *Bible"), std::string::npos);
  EXPECT_EQ(t.disk.files.at("ITEMLIST"), "\r\n");
}

TEST(RunTest, DebugTraceOfAQuickRun) {
  TestWorld t;
  t.Starter();
  t.con.Type("q");
  EXPECT_EQ(t.Run({"/Debug"}), 0);
  auto lines = ScreenLines(t.con.transcript);
  std::vector<std::string> traces;
  for (std::string l : lines) {
    // The prompt, 12 characters long, has no line end, and the typed answer is not in the
    // transcript, so the next trace lands on the same line.
    if (l.rfind("NSEWUDHQ ?: ", 0) == 0) l = l.substr(12);  // a trace right after the answer
    // Traces are single words, so a line without blanks is taken for one.
    if (!l.empty() && l.find(' ') == std::string::npos) traces.push_back(l);
  }
  std::vector<std::string> want = {"CheckallFiles", "CheckForFiles", "CheckForFiles", "GetConfig",
                                   "GetItems",      "GetRoom",       "SeeRoom",       "ParseInput",
                                   "PutConfig",     "MakeLogFile",   "PutItems",      "ShowUsage"};
  EXPECT_EQ(traces, want);
}

TEST(RunTest, LogFailureStillSavesTheItems) {
  TestWorld t;
  t.Starter();
  t.disk.files.erase("Vorlan.log");
  // A folder of that name makes the append to the log fail with EISDIR.
  t.disk.directories["Vorlan.log"] = true;
  t.con.Type("q");
  // The log comes between the position and the items in the saves, so the items are written after
  // the failure, and its code still becomes the exit code.
  EXPECT_EQ(t.Run(), EISDIR);
  EXPECT_EQ(t.disk.files.at("ITEMLIST"), "\r\n");
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "2\r\nLivingRm\r\n");
}
