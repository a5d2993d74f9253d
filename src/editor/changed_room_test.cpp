// An edit never lands on a room file that changed since it was read: it is
// refused, shows nothing of itself, and the run goes on with the room as
// the other program left it; the run's own writes are no change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_write.h"
#include "editor/endings_test_util.h"
#include "shell/driver.h"

using namespace endings_test;

namespace {

struct MeddledWorld {
  MeddledConsole con;
  MemDisk disk;
  State s{con, disk};
  TestWorld shape;  // the small world's files, copied in

  MeddledWorld() {
    PorchWorld(shape);
    Settled(shape, "Porch");
    disk.files = shape.disk.files;
  }
  std::vector<std::string> Lines(const std::string& name) {
    shape.disk.files = disk.files;
    return shape.Lines(name);
  }
};

}  // namespace

TEST(EndingsTest, AnEditOverARoomChangedSinceItWasReadIsNotWritten) {
  const std::string changed = RoomText({"Porch", "Painted blue by another hand."});
  struct Case {
    const char* what;
    std::vector<std::string> script;  // after the command, answers
    int change_before;                // the read before which the room changes
    std::string file;                 // the file that changed, as the message names it
  } cases[] = {
      {"lineitem, changed while the prompt waited", {"LINEITEM", "k", "3", "Mud."}, 1, "Porch"},
      {"lineitem, changed at the line's question", {"LINEITEM", "k", "3", "Mud."}, 4, "Porch"},
      {"modify over the room shown", Join({{"MODIFY"}, RoomAnswers("porch"), {"y"}}), 2, "porch"},
      {"nextroom's copy over the room shown",
       Join({{"NEXTROOM", "memo", "Porch"}, RoomAnswers("Gallery"), {"y"}}), 3, "Porch"},
      {"makefive over the room shown", Join({{"MAKEFIVE"}, RoomAnswers("Porc"), {"y", "k"}}), 5,
       "Porc5"},
  };
  for (const Case& c : cases) {
    MeddledWorld m;
    if (std::string(c.file) == "Porc5") {
      // The room shown is one of the five.
      m.disk.files["Porc5"] = m.disk.files["Porch"];
      m.disk.files["Vorlan.cfg"] = "7\r\nPorc5\r\n";
    }
    const std::string target = c.file == std::string("Porc5") ? "Porc5" : "Porch";
    auto before = m.disk.files;
    m.con.before_read = c.change_before;
    m.con.change = [&] { m.disk.files[target] = changed; };
    for (const auto& l : c.script) m.con.Type(l);
    m.con.Type("k");  // the key after the message
    m.con.Type("q");
    EXPECT_EQ(RunVorlan(m.s, {}), 0) << c.what;
    EXPECT_TRUE(m.con.input.empty()) << c.what;
    // The other program's change stands, and nothing of the edit is written.
    EXPECT_EQ(m.disk.files.at(target), changed) << c.what;
    auto after = m.disk.files;
    after[target] = before[target];
    for (const char* f : {"Vorlan.cfg", "Vorlan.log", "ITEMLIST"}) {
      after.erase(f);
      before.erase(f);
    }
    EXPECT_EQ(after, before) << c.what;
    EXPECT_NE(m.con.transcript.find(ChangedFileMessage(c.file) + "\n" + kEditNotWritten +
                                    "\nPress a key to continue...\n"),
              std::string::npos)
        << c.what;
  }
}

TEST(EndingsTest, TheRunGoesOnWithTheRoomAsTheOtherProgramLeftIt) {
  MeddledWorld m;
  m.con.before_read = 4;  // the question for line 3
  m.con.change = [&] {
    m.disk.files["Porch"] = RoomText({"Porch", "Painted blue.", "", "", "", "", "", "Garden"});
  };
  for (const auto& l : {"LINEITEM", "k", "3", "Mud.", "k"}) m.con.Type(l);
  // Then the same edit again, now over the room as it is.
  for (const auto& l : {"LINEITEM", "k", "3", "Mud."}) m.con.Type(l);
  m.con.Type("q");
  EXPECT_EQ(RunVorlan(m.s, {}), 0);
  std::string out = m.con.transcript;
  auto refused = out.find(kEditNotWritten);
  ASSERT_NE(refused, std::string::npos);
  // Shown again as it is on disk.
  EXPECT_NE(out.find("\f\n\n\n\n\n\n\nPainted blue.\n", refused), std::string::npos);
  std::vector<std::string> lines = m.Lines("Porch");
  EXPECT_EQ(lines[1], "Painted blue.");
  EXPECT_EQ(lines[2], "Mud.");
  EXPECT_EQ(lines[7], "Garden");
  EXPECT_EQ(lines[5], "");  // the north exit that only the old copy had
}

// A refused edit shows nothing of itself afterwards: the command is left as
// a whole, and the turn's room comes back as it was when the turn began,
// here because the other program removed its file.
TEST(EndingsTest, ARefusedEditLeavesTheCommandWithNothingOfItShown) {
  struct Case {
    const char* what;
    std::vector<std::string> script;  // the command, its answers, the key after the message
    int change_before;                // the read before which the room file goes
  } cases[] = {
      {"lineitem", {"LINEITEM", "k", "3", "Mud.", "k"}, 4},
      // JUSTLIKE would take the player to the room copied.
      {"justlike's copy over the room shown", {"JUSTLIKE", "memo", "Garden", "k", "Porch", "k"}, 5},
  };
  for (const Case& c : cases) {
    MeddledWorld m;
    auto before = m.disk.files;
    m.con.before_read = c.change_before;
    m.con.change = [&] { m.disk.files.erase("Porch"); };
    for (const auto& l : c.script) m.con.Type(l);
    m.con.Type("q");
    EXPECT_EQ(RunVorlan(m.s, {}), 0) << c.what;
    EXPECT_TRUE(m.con.input.empty()) << c.what;
    const std::string& out = m.con.transcript;
    auto refused = out.find(ChangedFileMessage("Porch") + "\n" + kEditNotWritten);
    ASSERT_NE(refused, std::string::npos) << c.what;
    // The Porch again, as the turn began, and the prompt that took the Q.
    std::string after = out.substr(refused);
    EXPECT_EQ(after.find("Mud."), std::string::npos) << c.what;
    EXPECT_EQ(after.find("Roses."), std::string::npos) << c.what;
    EXPECT_EQ(Count(after, kPorchShown), 1) << c.what;
    EXPECT_EQ(m.disk.files.at("Vorlan.cfg"), "8\r\nPorch\r\n") << c.what;
    // Nothing written but the saves; the removal stands.
    for (const char* n : {"Vorlan.cfg", "Vorlan.log", "ITEMLIST", "Porch"}) {
      m.disk.files.erase(n);
      before.erase(n);
    }
    EXPECT_EQ(m.disk.files, before) << c.what;
  }
}

// The run's own writes are its own: a later edit of the same file in the
// same command or a later turn goes over them.
TEST(EndingsTest, TheRunsOwnWritesDoNotCountAsAChange) {
  struct Case {
    const char* what;
    std::vector<std::string> script;
    std::string file;
    std::vector<std::string> lines;  // the first lines it ends with
  } cases[] = {
      {"lineitem twice",
       {"LINEITEM", "k", "3", "Mud.", "LINEITEM", "k", "4", "Boots."},
       "Porch",
       {"Porch", "A wooden porch.", "Mud.", "Boots."}},
      {"nextroom's copy and room both over the room shown",
       Join({{"NEXTROOM", "memo", "Porch"}, RoomAnswers("Porch"), {"y"}}),
       "Porch",
       {"Porch", "Walls."}},
      {"modify, then lineitem in the room written",
       Join({{"MODIFY"}, RoomAnswers("Porch"), {"y", "LINEITEM", "k", "4", "Boots."}}),
       "Porch",
       {"Porch", "Walls.", "", "Boots."}},
  };
  for (const Case& c : cases) {
    TestWorld t;
    PorchWorld(t);
    Settled(t, "Porch");
    for (const auto& l : c.script) t.con.Type(l);
    t.con.Type("q");
    EXPECT_EQ(t.Run(), 0) << c.what;
    EXPECT_TRUE(t.con.input.empty()) << c.what;
    EXPECT_EQ(t.con.transcript.find(kEditNotWritten), std::string::npos) << c.what;
    std::vector<std::string> lines = t.Lines(c.file);
    lines.resize(c.lines.size());
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}
