// What the change check counts as one file and when it looks: names that
// find one file share what was seen of it, two files stay two, and a save
// just after the read an edit is made from is a change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/edit_write.h"
#include "editor/endings_test_util.h"
#include "shell/driver.h"

using namespace endings_test;

// Names that differ in letter case and trailing spaces find one file, so
// they share what was seen of it.
TEST(EndingsTest, SeenFilesFollowTheNameRules) {
  MemDisk disk;
  NameIndex names;
  disk.files["Porch"] = "one";
  SeenFiles seen;
  EXPECT_FALSE(seen.Changed(disk, names, "Porch"));  // never seen: no check
  seen.Saw(disk, names, "PORCH  ");
  EXPECT_FALSE(seen.Changed(disk, names, "porch"));
  disk.files["Porch"] = "two";
  EXPECT_TRUE(seen.Changed(disk, names, "Porch"));
  // What it is now is what was seen: a second try goes ahead.
  EXPECT_FALSE(seen.Changed(disk, names, "Porch"));
  seen.Wrote(disk, names, "Porch", "three");
  EXPECT_TRUE(seen.Changed(disk, names, "Porch"));
  // A file that was not there when seen and is there now has changed, and
  // one removed since, too.
  seen.Saw(disk, names, "Attic");
  disk.files["Attic"] = "new";
  EXPECT_TRUE(seen.Changed(disk, names, "Attic"));
  disk.files.erase("Attic");
  EXPECT_TRUE(seen.Changed(disk, names, "Attic"));
  seen.Forget();
  disk.files["Porch"] = "four";
  EXPECT_FALSE(seen.Changed(disk, names, "Porch"));
  // Two spellings that open two files are two entries: what was read from
  // Tower says nothing of TOWER.
  disk.files["Tower"] = "round";
  disk.files["TOWER"] = "square";
  seen.Saw(disk, names, "Tower");
  EXPECT_FALSE(seen.Changed(disk, names, "TOWER"));
  disk.files["TOWER"] = "changed, never read";
  EXPECT_FALSE(seen.Changed(disk, names, "TOWER"));
  disk.files["Tower"] = "changed";
  EXPECT_TRUE(seen.Changed(disk, names, "Tower"));
  // A name that found no file when seen: a file of any spelling that
  // appears since is a change.
  seen.Saw(disk, names, "Cellar");
  disk.files["CELLAR "] = "new";
  EXPECT_TRUE(seen.Changed(disk, names, "cellar"));
  EXPECT_FALSE(seen.Changed(disk, names, "cellar"));
}

namespace {

struct SpellingCase {
  const char* what;
  std::string start;    // the player's room
  std::string read;     // the room the command reads (NEXTROOM: the one north)
  std::string written;  // the file it writes
  std::string twin;     // the other spelling of read, in the folder too
  std::vector<std::string> script;
  std::string line2;  // the second line written
};

std::vector<SpellingCase> SpellingCases() {
  return {
      {"modify filed as TOWER", "Tower", "Tower", "TOWER", "TOWER",
       Join({{"MODIFY"}, RoomAnswers("TOWER"), {"y"}}), "Walls."},
      {"modify filed under trailing spaces", "Tower", "Tower", "TOWER ", "TOWER ",
       Join({{"MODIFY"}, RoomAnswers("TOWER "), {"y"}}), "Walls."},
      {"writebook filed as TOWER",
       "Tower",
       "Tower",
       "TOWER",
       "TOWER",
       {"WRITEBOOK", "TOWER", "Page one.", "", "", "", "Roof", "y"},
       "Page one."},
      {"justlike of the room, saved as TOWER",
       "Tower",
       "Tower",
       "TOWER",
       "TOWER",
       {"JUSTLIKE", "memo", "Tower", "k", "TOWER"},
       "A round tower."},
      // From the Porch NEXTROOM starts at the room north of it, the Tower.
      {"nextroom's copy saved as TOWER", "Porch", "Tower", "TOWER", "TOWER",
       Join({{"NEXTROOM", "memo", "TOWER"}, RoomAnswers("Study"), {"y"}}), "A round tower."},
      {"nextroom's room filed as TOWER", "Porch", "Tower", "TOWER", "TOWER",
       Join({{"NEXTROOM", "memo", "Study"}, RoomAnswers("TOWER"), {"y"}}), "Walls."},
      {"makefive over the other spelling of the room shown", "Cave1", "Cave1", "CAVE1", "CAVE1",
       Join({{"MAKEFIVE"}, RoomAnswers("CAVE"), {"y", "k"}}), "Walls. Link #1"},
      // LINEITEM writes the room it read, whatever else the folder holds.
      {"lineitem beside TOWER",
       "Tower",
       "Tower",
       "Tower",
       "TOWER",
       {"LINEITEM", "k", "3", "Mud."},
       "A round tower."},
  };
}

}  // namespace

// Two files whose names differ only in letter case or trailing spaces are
// two files: an edit that reads one and writes the other writes it (the
// turn never read it), and leaves the one it read alone.
TEST(EndingsTest, TwoSpellingsOfANameAreTwoFilesForTheChangeCheck) {
  const std::string other = RoomText({"The other spelling", "Read by nobody this turn."});
  for (const SpellingCase& c : SpellingCases()) {
    TestWorld t;
    PorchWorld(t);
    t.Room("Cave1", {"Cave1", "A cave.", "", "", "", "", "Hall"});
    t.disk.files[c.twin] = other;
    Settled(t, c.start);
    const std::string read_before = t.disk.files.at(c.read);
    for (const auto& l : c.script) t.con.Type(l);
    t.con.Type("q");
    EXPECT_EQ(t.Run(), 0) << c.what;
    EXPECT_TRUE(t.con.input.empty()) << c.what;
    EXPECT_EQ(t.con.transcript.find(kEditNotWritten), std::string::npos) << c.what;
    EXPECT_EQ(t.Lines(c.written)[1], c.line2) << c.what;
    if (c.written == c.read) {
      EXPECT_EQ(t.disk.files.at(c.twin), other) << c.what;
      EXPECT_EQ(t.Lines(c.read)[2], "Mud.") << c.what;
    } else {
      EXPECT_EQ(t.disk.files.at(c.read), read_before) << c.what;
    }
  }
}

namespace {

// A folder where another program saves a room just after the run reads it,
// as a rename over the file would: once armed, the next read of the target
// (whichever call makes it) gets the file as it was, and the save lands.
class RacedDisk : public MemDisk {
 public:
  std::string target, saved;
  bool armed = false;
  std::unique_ptr<InFile> OpenRead(const std::string& name) override {
    if (!armed || name != target || !files.contains(name)) return MemDisk::OpenRead(name);
    armed = false;
    std::string held = std::exchange(files[name], saved);
    return OpenInMemory(held);
  }
};

}  // namespace

// A turn reads its room once, and a command the room it copies once: a save
// that lands after that read is a change, and the edit made from what was
// read is not written over it.
TEST(EndingsTest, ASaveJustAfterTheReadAnEditIsMadeFromIsAChange) {
  struct Case {
    const char* what;
    std::string start;   // the room the run starts in
    std::string target;  // the file saved over just after the read
    int arm_before;      // the line read (from 1) before which the race is set
    std::vector<std::string> script;
  } cases[] = {
      // West from the Garden: the turn's read of the Porch comes after the
      // first line read.
      {"lineitem", "Garden", "Porch", 1, {"w", "LINEITEM", "k", "3", "Mud.", "k"}},
      {"nextroom's copy of the room north", "Porch", "Tower", 1,
       Join({{"NEXTROOM", "memo", "Tower"}, RoomAnswers("Gallery"), {"y", "k"}})},
      {"justlike's copy saved over its source",
       "Porch",
       "Garden",
       3,
       {"JUSTLIKE", "memo", "Garden", "k", "Garden", "k"}},
  };
  for (const Case& c : cases) {
    MeddledConsole con;
    RacedDisk disk;
    State s{con, disk};
    TestWorld shape;
    PorchWorld(shape);
    Settled(shape, c.start);
    disk.files = shape.disk.files;
    disk.target = c.target;
    disk.saved = RoomText({c.target, "Saved by another hand."});
    con.before_read = c.arm_before;
    con.change = [&] { disk.armed = true; };
    for (const auto& l : c.script) con.Type(l);
    con.Type("q");
    EXPECT_EQ(RunVorlan(s, {}), 0) << c.what;
    EXPECT_TRUE(con.input.empty()) << c.what;
    EXPECT_FALSE(disk.armed) << c.what << ": the file was never read";
    EXPECT_EQ(disk.files.at(c.target), disk.saved) << c.what;
    EXPECT_NE(con.transcript.find(ChangedFileMessage(c.target) + "\n" + kEditNotWritten),
              std::string::npos)
        << c.what;
    EXPECT_EQ(disk.files.count("Gallery"), 0u) << c.what;
  }
}
