/*
 * Drives the MAKEFIVE command with scripted answers against an in-memory disk and checks the five
 * files, the screen text and the state left behind. A script joins the command, the dialogue's
 * answers, the approval and the key press in the order they are read. Where a SENTINEL is typed
 * last, finding it still queued proves that nothing more was read.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/editor_test_util.h"

using namespace editor_test;

namespace {

// Remembers the order in which files are written.
class RecordingDisk : public MemDisk {
 public:
  int Replace(const std::string& name, std::string_view content) override {
    // The name is logged before the base class stores the content, so the list gives the order of
    // the calls.
    written.push_back(name);
    return MemDisk::Replace(name, content);
  }
  std::vector<std::string> written;
};

// Thirteen answers: title, file name, four description lines, six exits and the contents. The
// title, north and south answers never reach the disk, because Makefive replaces those lines in
// each room.
std::vector<std::string> Base(const std::string& base,
                              const std::string& line2 = "A damp passage") {
  return {"Cave",         base,     line2, "Drips.",  "", "",    "north answer",
          "south answer", "Garden", "",    "Chimney", "", "bats"};
}

// The first list is taken by value, so appending to it leaves the caller's list alone. Nested
// calls build a script from its end towards its start.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The twelve lines expected on disk for room n. Only the two exits are passed in, since the ends
// of the chain differ from its middle.
std::vector<std::string> CaveRoom(int n, const std::string& north, const std::string& south) {
  return {"Cave" + std::to_string(n),
          "A damp passage Link #" + std::to_string(n),
          "Drips.",
          "",
          "",
          north,
          south,
          "Garden",
          "",
          "Chimney",
          "",
          "bats"};
}

class MakefiveTest : public ::testing::Test {
 protected:
  void SetUp() override { SmallWorld(t); }
  TestWorld t;
};

}  // namespace

TEST_F(MakefiveTest, FiveLinkedRoomsInOrder) {
  FakeConsole con;
  // The fixture's world has a disk of its own, so this test builds its State by hand around the
  // recording one.
  RecordingDisk disk;
  State s{con, disk};
  disk.files["Hall"] = RoomText(kHall);
  Enter(s, "Hall");
  for (auto& l : Join({"MAKEFIVE"}, Join(Base("Cave"), {"y", "k", "SENTINEL"}))) con.Type(l);
  ParseInput(s);
  EXPECT_EQ(disk.written, (std::vector<std::string>{"Cave1", "Cave2", "Cave3", "Cave4", "Cave5"}));
  EXPECT_EQ(disk.files.at("Cave1"), RoomText(CaveRoom(1, "Hall", "Cave2")));
  EXPECT_EQ(disk.files.at("Cave2"), RoomText(CaveRoom(2, "Cave1", "Cave3")));
  EXPECT_EQ(disk.files.at("Cave3"), RoomText(CaveRoom(3, "Cave2", "Cave4")));
  EXPECT_EQ(disk.files.at("Cave4"), RoomText(CaveRoom(4, "Cave3", "Cave5")));
  EXPECT_EQ(disk.files.at("Cave5"), RoomText(CaveRoom(5, "Cave4", "Cave5")));
  EXPECT_EQ(disk.files.at("Hall"), RoomText(kHall));  // gains no exit
  EXPECT_EQ(s.world.Position, "Hall");
  EXPECT_EQ(s.editor.BaseName, "Cave");
  EXPECT_EQ(s.editor.MakeFiveLine2, "A damp passage");
  // The loop does not restore FileName, so the last name written stays in it.
  EXPECT_EQ(s.world.FileName, "Cave5");
  EXPECT_FALSE(s.play.Complain);
  // The approval is answered with a typed line, so the wait before the writes is the one key
  // counted here.
  EXPECT_EQ(con.keys_read, 1);
  EXPECT_EQ(con.input, std::deque<std::string>{"SENTINEL"});
  EXPECT_EQ(con.sleeps.size(), 1u);  // the closing pause
  EXPECT_EQ(con.transcript,
            "\nNSEWUDHQ ?: "
            "Full Name of Room\n"
            "Give a base name: FILE AS... (7 Char)"
            "Temporarily Describe (1 of 4)\nDescribe (2 of 4)\nDescribe (3 of 4)\n"
            "Describe (4 of 4)\n"
            "North to..South to..East to..West to..Up to..Down to.."
            "Room Holds :\n"
            "\f"
            "Cave\n\nA damp passage\nDrips.\n\n\n\n"
            "north answer\nsouth answer\nGarden\n\nChimney\n\nbats\n\n"
            "To be saved as : Cave\n\n"
            "Is Basic Room OK ?\n"
            "\n"
            "Uplinks are South to start - you will modify later...\n"
            "Write down the name of the base file for reference.\n"
            "Press a key to continue...\n"
            "Five files linked...\n");
}

// Makefive prints no memo, unlike RoomDialogue, so after a refusal the first question follows the
// approval prompt directly. The empty answer between the two sets is that refusal.
TEST_F(MakefiveTest, ARefusedBaseRoomAsksEverythingAgainWithoutAMemo) {
  t.s.editor.Memo = "an old memo";
  Command(t, "Hall",
          Join({"MAKEFIVE"}, Join(Base("Rock"), Join({""}, Join(Base("Cave"), {"Yes", "k"})))));
  EXPECT_NE(t.con.transcript.find("Is Basic Room OK ?\nFull Name of Room\n"), std::string::npos);
  EXPECT_EQ(t.con.transcript.find("an old memo"), std::string::npos);
  EXPECT_EQ(t.disk.files.count("Rock1"), 0u);
  EXPECT_EQ(t.disk.files.at("Cave1"), RoomText(CaveRoom(1, "Hall", "Cave2")));
  EXPECT_EQ(t.s.play.LastKey, 'k');
}

TEST_F(MakefiveTest, LongFirstLinesLoseTheirTag) {
  struct Case {
    // Line2 holds 80 characters and the tag needs eight. A base line of 72 keeps the whole tag, 73
    // loses the digit, 75 keeps five characters, and from 80 on nothing of the tag is left.
    std::size_t length;
    std::string tag1;  // what is left of " Link #1"
  } cases[] = {{72, " Link #1"}, {73, " Link #"}, {75, " Link"}, {80, ""}, {90, ""}};
  for (const Case& c : cases) {
    TestWorld u;
    SmallWorld(u);
    std::string line(c.length, 'd');
    Command(u, "Hall", Join({"MAKEFIVE"}, Join(Base("Cave", line), {"y", "k"})));
    EXPECT_EQ(u.Lines("Cave1")[1], line.substr(0, 80) + c.tag1) << c.length;
    EXPECT_EQ(u.Lines("Cave1")[1].size(), std::min<std::size_t>(80, c.length + 8)) << c.length;
  }
}

// A file name holds 20 characters, so a base of 19 is the longest that takes a digit. The answer
// of 25 is cut to 20 and refused like the one before it. The 7 in the prompt is advice: twelve
// characters pass.
TEST_F(MakefiveTest, BaseNamesThatLeaveNoRoomForTheNumberAreRefused) {
  struct Case {
    std::string base;
    bool refused;
  } cases[] = {
      {"Cavernous123", false},
      {std::string(19, 'B'), false},
      {std::string(20, 'B'), true},
      {std::string(25, 'B'), true},
  };
  for (const Case& c : cases) {
    TestWorld u;
    SmallWorld(u);
    auto before = u.disk.files;
    std::vector<std::string> script = Join({"MAKEFIVE"}, Join(Base(c.base), {"y"}));
    if (c.refused) {
      // Nothing is written before the dialogue is asked again.
      Enter(u.s, "Hall");
      for (auto& l : script) u.con.Type(l);
      // The script has answers for one round only, so the second round runs out of input. That
      // stops the command at the point where the disk must still be unchanged.
      EXPECT_THROW(ParseInput(u.s), EndOfInput) << c.base;
      EXPECT_EQ(u.disk.files, before) << c.base;
      EXPECT_NE(After(u, "Is Basic Room OK ?\n")
                    .find("at most 19 characters, so that the room number fits.\n"
                          "Full Name of Room\n"),
                std::string::npos)
          << c.base;
      // A new world replays the refusal and then gets a usable name, which shows that the dialogue
      // recovers and adds exactly five files.
      TestWorld v;
      SmallWorld(v);
      Command(v, "Hall", Join(script, Join(Base("Cave"), {"y", "k"})));
      EXPECT_EQ(v.disk.files.at("Cave5"), RoomText(CaveRoom(5, "Cave4", "Cave5"))) << c.base;
      EXPECT_EQ(v.disk.files.size(), before.size() + 5) << c.base;
    } else {
      Command(u, "Hall", Join(script, {"k"}));
      for (int n = 1; n <= 5; ++n) {
        std::string name = c.base + std::to_string(n);
        ASSERT_TRUE(u.disk.files.count(name)) << name;
        EXPECT_EQ(u.Lines(name)[0], name);
        // Index 6 is Line7, the south exit; room 5 must name itself instead of a sixth file.
        EXPECT_EQ(u.Lines(name)[6], c.base + std::to_string(n == 5 ? 5 : n + 1));
      }
      EXPECT_EQ(u.disk.files.size(), before.size() + 5) << c.base;
    }
  }
}

TEST_F(MakefiveTest, InputEndingBeforeTheWritesLeavesNoFile) {
  std::vector<std::string> script = Join({"MAKEFIVE"}, Join(Base("Cave"), {"n"}));
  script = Join(script, Join(Base("Cave"), {"y"}));  // the key wait is left unanswered
  ExpectNoFileWhenCutShort(script);
}

TEST_F(MakefiveTest, TheChainWalksBothWaysAndEndsInPlace) {
  Command(t, "Hall", Join({"MAKEFIVE"}, Join(Base("Cave"), {"y", "k"})));
  t.s.world.Position = "Cave1";
  t.s.world.Oldposition.clear();
  t.s.play.Dark = false;
  // Four moves south lead from Cave1 to Cave5 and the fifth fails. Five moves north then pass
  // Cave4 to Cave1 and end in the Hall, the exit that Makefive took from Oldposition.
  for (const char* l : {"s", "s", "s", "s", "s", "k", "n", "n", "n", "n", "n"}) t.con.Type(l);
  PlayLoop(t.s);
  // South from Cave5 names Cave5 itself: the player stays and is told so.
  EXPECT_EQ(Count(t.con.transcript, "             You can't go there !\n"), 1);
  EXPECT_EQ(t.s.world.Position, "Hall");
  // Cave5 is described on arrival and once more after the failed move.
  EXPECT_EQ(Count(t.con.transcript, "A damp passage Link #5\n"), 2);
}

TEST_F(MakefiveTest, DebugTraces) {
  t.s.io.Debug = true;
  Command(t, "Hall",
          Join({"MAKEFIVE"}, Join(Base("Cave"), Join({"n"}, Join(Base("Cave"), {"y", "k"})))));
  // ShowRoom clears the screen before it traces, hence the form feed in front. The refused and the
  // approved pass each show the room, while the writes come after the loop, one per file.
  EXPECT_EQ(Count(t.con.transcript, "\fShowRoom\nCave\n"), 2);
  EXPECT_EQ(Count(t.con.transcript, "MakeAddFile\n"), 5);
}
