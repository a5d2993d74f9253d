// How a run ends and how an edit is left: a signal anywhere in play saves
// as Q does, a Ctrl-C inside an editor command leaves only that command,
// and an edit never lands on a room file that changed since it was read.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <utility>

#include "editor/edit_write.h"
#include "editor/editor_test_util.h"
#include "shell/driver.h"

using namespace editor_test;

namespace {

// A lit room with every exit to a room that exists, and those rooms.
void PorchWorld(TestWorld& t) {
  SmallWorld(t);
  t.Room("Porch", {"Porch", "A wooden porch.", "Rain drums on the roof.", "", "", "Tower", "Cellar",
                   "Garden", "Library", "", "", "a mat"});
  t.Room("Garden", {"Garden LIGHT", "Roses.", "", "", "", "", "", "", "Porch"});
  t.Room("Chapel", {"Chapel {FLUTE}", "Candles.", "", "", "", "", "Porch"});
}

std::map<std::string, std::string> Rooms(const TestWorld& t) {
  auto files = t.disk.files;
  for (const char* f : {"Vorlan.cfg", "Vorlan.log", "ITEMLIST"}) files.erase(f);
  return files;
}

// The run saved as after Q with the player in that room.
void ExpectSavedIn(const TestWorld& t, const std::string& room, const std::string& what) {
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "8\r\n" + room + "\r\n") << what;
  std::vector<std::string> log = t.Lines("Vorlan.log");
  ASSERT_EQ(log.size(), 9u) << what;
  EXPECT_EQ(log[2], "Vorlan Attempt Number 7") << what;
  EXPECT_EQ(log[3], t.Lines(room)[0]) << what;
  EXPECT_TRUE(t.disk.files.count("ITEMLIST")) << what;
}

const std::string kPorchShown =
    "A wooden porch.\nRain drums on the roof.\n\n\n\n\n\n\n\nNSEWUDHQ ?: ";

}  // namespace

TEST(EndingsTest, ASignalAnywhereInPlaySavesAsQuitInTheRoomThePlayerIsIn) {
  struct Case {
    const char* what;
    int sig;
    std::vector<std::string> before;  // typed before the signal comes
    bool in_wait;                     // the signal cuts a note or a pause short
    std::string room;                 // saved in the settings
  } cases[] = {
      {"Ctrl-C at the prompt", SIGINT, {}, false, "Porch"},
      {"SIGTERM at the prompt", SIGTERM, {}, false, "Porch"},
      {"SIGHUP at the prompt", SIGHUP, {}, false, "Porch"},
      {"SIGHUP at the prompt after a walk", SIGHUP, {"e"}, false, "Garden"},
      {"Ctrl-C at a can't-go key wait", SIGINT, {"u"}, false, "Porch"},
      {"SIGTERM at a can't-go key wait", SIGTERM, {"u"}, false, "Porch"},
      // TAKE's question is no editor dialogue.
      {"Ctrl-C at TAKE's question", SIGINT, {"take"}, false, "Porch"},
      // The tune of the room just entered: the player is in that room.
      {"SIGTERM during a tune", SIGTERM, {"n"}, true, "Chapel"},
      // The pauses of a dark room just entered.
      {"Ctrl-C in a dark room's pause", SIGINT, {"s"}, true, "Cellar"},
      // Another signal than Ctrl-C inside a dialogue: the dialogue is
      // dropped, nothing of it written, and the run ends.
      {"SIGTERM inside MODIFY", SIGTERM, {"MODIFY", "Study", "Study"}, false, "Porch"},
      {"SIGHUP inside LINEITEM", SIGHUP, {"LINEITEM", "k", "3"}, false, "Porch"},
  };
  for (const Case& c : cases) {
    TestWorld t;
    PorchWorld(t);
    t.Room("Porch", {"Porch", "A wooden porch.", "Rain drums on the roof.", "", "", "Chapel",
                     "Cellar", "Garden", "Library", "", "", "a mat"});
    Settled(t, "Porch");
    auto rooms = Rooms(t);
    for (const auto& l : c.before) t.con.Type(l);
    if (c.in_wait)
      t.con.signal_in_wait = c.sig;
    else
      t.con.Type(FakeConsole::Signal(c.sig));
    t.con.Type("q");  // never read
    EXPECT_EQ(t.Run(), 128 + c.sig) << c.what;
    EXPECT_EQ(t.con.input, std::deque<std::string>{"q"}) << c.what;
    ExpectSavedIn(t, c.room, c.what);
    EXPECT_EQ(Rooms(t), rooms) << c.what;
  }
}

// Each editor command, Ctrl-C at each of its reads in turn: nothing of it is
// written, the room it was typed in is shown again with the prompt, and the
// run goes on to a Q that saves there.
TEST(EndingsTest, CtrlCInsideAnEditorCommandLeavesItWithNothingWritten) {
  const std::vector<std::vector<std::string>> scripts = {
      {"ZEEOUT", "k"},
      {"LINEITEM", "k", "3", "A new third line."},
      Join({{"MODIFY"}, RoomAnswers("Study"), {"n"}, RoomAnswers("Study"), {"y"}}),
      {"WRITEBOOK", "Page1", "a", "b", "c", "d", "Page2", "y"},
      {"JUSTLIKE", "memo", "Cellar", "k", "Cellar2"},
      Join({{"NEXTROOM", "memo", "Tower2"}, RoomAnswers("Gallery"), {"y"}}),
      Join({{"MAKEFIVE"}, RoomAnswers("Cave"), {"y", "k"}}),
  };
  for (const auto& script : scripts) {
    // The first line is the command at the prompt; the Ctrl-C replaces one
    // of the reads after it.
    for (std::size_t at = 1; at < script.size(); ++at) {
      const std::string what = script[0] + " at read " + std::to_string(at);
      TestWorld t;
      PorchWorld(t);
      Settled(t, "Porch");
      auto rooms = Rooms(t);
      for (std::size_t i = 0; i < at; ++i) t.con.Type(script[i]);
      t.con.Type(FakeConsole::Signal(SIGINT));
      t.con.Type("q");
      EXPECT_EQ(t.Run(), 0) << what;
      EXPECT_TRUE(t.con.input.empty()) << what;
      EXPECT_EQ(Rooms(t), rooms) << what;
      ExpectSavedIn(t, "Porch", what);
      // The Porch shown again, and the prompt that took the Q.
      const std::string& out = t.con.transcript;
      EXPECT_EQ(Count(out, kPorchShown), 2) << what;
      ASSERT_GE(out.size(), kPorchShown.size()) << what;
      EXPECT_EQ(out.substr(out.size() - kPorchShown.size()), kPorchShown) << what;
      // Not even JUSTLIKE's or NEXTROOM's memo is kept.
      EXPECT_TRUE(t.s.editor.Memo.empty()) << what;
    }
  }
}

TEST(EndingsTest, AfterCtrlCLeftADialogueTheNextCommandRunsWhole) {
  TestWorld t;
  PorchWorld(t);
  Settled(t, "Porch");
  for (const auto& l : {"LINEITEM", "k", "3"}) t.con.Type(l);
  t.con.Type(FakeConsole::Signal(SIGINT));
  for (const auto& l : {"LINEITEM", "k", "3", "Wet boots by the door."}) t.con.Type(l);
  t.con.Type(FakeConsole::Signal(SIGINT));  // at the prompt: the run ends
  EXPECT_EQ(t.Run(), 128 + SIGINT);
  EXPECT_EQ(t.Lines("Porch")[2], "Wet boots by the door.");
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "8\r\nPorch\r\n");
}

namespace {

// A console whose reads let another program change the folder: before the
// read with that number (from 1), the change is made.
class MeddledConsole : public FakeConsole {
 public:
  std::function<void()> change;
  int before_read = 0;

  std::string ReadLine() override {
    Meddle();
    return FakeConsole::ReadLine();
  }
  char ReadKey() override {
    Meddle();
    return FakeConsole::ReadKey();
  }

 private:
  void Meddle() {
    if (++reads_ == before_read && change) change();
  }
  int reads_ = 0;
};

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

// Two files whose names differ only in letter case or trailing spaces are
// two files: an edit that reads one and writes the other writes it (the
// turn never read it), and leaves the one it read alone.
TEST(EndingsTest, TwoSpellingsOfANameAreTwoFilesForTheChangeCheck) {
  const std::string other = RoomText({"The other spelling", "Read by nobody this turn."});
  struct Case {
    const char* what;
    std::string start;    // the player's room
    std::string read;     // the room the command reads (NEXTROOM: the one north)
    std::string written;  // the file it writes
    std::string twin;     // the other spelling of read, in the folder too
    std::vector<std::string> script;
    std::string line2;  // the second line written
  } cases[] = {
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
  for (const Case& c : cases) {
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
