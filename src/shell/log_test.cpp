/*
 * Checks the log's exact bytes, its warning on failure and the start-up probes, on a disk and
 * console held in memory. SetUpEntry fills the state that MakeLogFile reads, and kEntry is the
 * text that must come out of it.
 */
#include "shell/log.h"

#include <gtest/gtest.h>

#include "shell/settings.h"
#include "support/test.h"

namespace {

// Line3 and Line4 stay empty, which is why kEntry has two blank lines between "two" and " five ".
void SetUpEntry(TestWorld& t) {
  t.s.settings.TitleLine = "Vorlan v. 6.3 Friday, 3/5/1999   Time : 1:07:09 p.m.";
  t.s.settings.AttemptNo = 3;
  t.s.world.record.Line1 = " Hell {BAD}";
  t.s.world.record.Line2 = "two";
  t.s.world.record.Line5 = " five ";
}

const char* const kEntry =
    "Vorlan v. 6.3 Friday, 3/5/1999   Time : 1:07:09 p.m.\r\nVorlan Attempt Number 3\r\n"
    " Hell {BAD}\r\ntwo\r\n\r\n\r\n five \r\n\r\n";

}  // namespace

TEST(LogTest, EntryIsAppended) {
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"new log", "", kEntry},
      {"after the build line", "New Build on Livingrm.\r\n",
       std::string("New Build on Livingrm.\r\n") + kEntry},
      {"a Ctrl-Z at the end is replaced", "old\r\n\x1A", std::string("old\r\n") + kEntry},
      {"a Ctrl-Z far from the end stays", "\x1A" + std::string(200, 'x'),
       "\x1A" + std::string(200, 'x') + kEntry},
  };
  for (const Case& c : cases) {
    TestWorld t;
    // An empty "before" means that there is no log file at all, not an empty one.
    if (!c.before.empty()) t.disk.files["Vorlan.log"] = c.before;
    SetUpEntry(t);
    EXPECT_EQ(MakeLogFile(t.s), 0);
    EXPECT_EQ(t.disk.files.at("Vorlan.log"), c.after) << c.name;
  }
}

TEST(LogTest, FailedLogWarnsAndReportsTheError) {
  TestWorld t;
  // A folder at the log's name makes the append fail with EISDIR.
  t.disk.directories["Vorlan.log"] = true;
  SetUpEntry(t);
  EXPECT_EQ(MakeLogFile(t.s), EISDIR);
  EXPECT_EQ(t.con.transcript, "WARNING!!! Error in Opening File Vorlan.log\n");
}

TEST(LogTest, ProbesOnlyTrace) {
  TestWorld t;
  t.s.io.Debug = true;
  CheckallFiles(t.s);
  // 7 stands for no file, so it adds just the last of the three CheckForFiles lines.
  CheckForFiles(t.s, 7);
  EXPECT_EQ(t.con.transcript, "CheckallFiles\nCheckForFiles\nCheckForFiles\nCheckForFiles\n");
  EXPECT_TRUE(t.disk.files.empty());
}
