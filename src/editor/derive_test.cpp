/*
 * Runs JUSTLIKE and NEXTROOM on scripted answers and checks the files, memo, position and console
 * text they leave. Each test starts from the rooms of SmallWorld and types its answers in the
 * order the questions come, so a question added or moved shifts the answers behind it. Expected
 * rooms are vectors of lines that RoomText turns into file text: entry 0 is the title, and entries
 * 5 to 10 are the exits north, south, east, west, up and down.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/editor_test_util.h"

using namespace editor_test;

namespace {

// kCellar and kTower repeat what SmallWorld writes for these rooms and have to change along with
// it.
const std::vector<std::string> kCellar = {
    "Cellar DARK", "A damp cellar.", "", "", "", "Hall", "", "", "", "", "", "a barrel"};
const std::vector<std::string> kTower = {"Tower *Roof @Hall",
                                         "A round tower.",
                                         "Wind howls.",
                                         "",
                                         "",
                                         "",
                                         "Hall",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "stairs"};

// The answers of the room dialogue that NEXTROOM ends with.
std::vector<std::string> Gallery(const std::string& file) {
  // Fourteen answers: title, file name, four description lines, six exits with only the south one
  // set, the items, and the approving y.
  return {"Gallery", file, "Paintings.", "", "", "", "", "Hall", "", "", "", "", "frames", "y"};
}
const std::vector<std::string> kGalleryRecord = {"Gallery", "Paintings.", "", "", "", "",
                                                 "Hall",    "",           "", "", "", "frames"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class DeriveTest : public ::testing::Test {
 protected:
  void SetUp() override { SmallWorld(t); }
  TestWorld t;
};

}  // namespace

TEST_F(DeriveTest, JustlikeCopiesTheNamedRoomBehindItsNewName) {
  // The k answers the key wait between the source's name and the new file name. SENTINEL is a
  // surplus line that must stay unread.
  Command(t, "Hall", {"JUSTLIKE", "Copy of the cellar", "Cellar", "k", "Cellar2", "SENTINEL"});
  std::vector<std::string> copy = kCellar;
  copy[0] = "Cellar2$Cellar DARK";
  EXPECT_EQ(t.disk.files.at("Cellar2"), RoomText(copy));
  EXPECT_EQ(t.disk.files.at("Cellar"), RoomText(kCellar));
  EXPECT_EQ(t.s.editor.Memo, "This is Just like + Position Copy of the cellar");
  EXPECT_EQ(t.s.world.Position, "Cellar");  // the next turn shows the source
  EXPECT_FALSE(t.s.play.Complain);
  EXPECT_EQ(t.con.input, std::deque<std::string>{"SENTINEL"});
  std::string out = After(t, "NSEWUDHQ ?: ");
  // Typed answers are not echoed, so Room to Copy follows Memo: on the same line.
  EXPECT_EQ(out.rfind("NSEWUDHQ ?: Memo:Room to Copy\n\n1 Cellar DARK\n", 0), 0u);
  EXPECT_NE(out.find("\n6 N=  Hall\n"), std::string::npos);
  EXPECT_NE(out.find("\nModifying Position = Cellar\n"), std::string::npos);
  EXPECT_NE(out.find("Line1 Dark, Light Toggle\nSave As File Name(8 Char):\n"), std::string::npos);
}

TEST_F(DeriveTest, JustlikeOfAMissingRoomCopiesTheCurrentOne) {
  Command(t, "Hall", {"JUSTLIKE", "", "Nowhere", "k", "HallCopy"});
  std::vector<std::string> copy = kHall;
  copy[0] = "HallCopy$Hall {DARK}";
  EXPECT_EQ(t.disk.files.at("HallCopy"), RoomText(copy));
  // Position was set to Nowhere before the load, and the failed load has to bring it back to Hall.
  EXPECT_EQ(t.s.world.Position, "Hall");
  EXPECT_NE(t.con.transcript.find("\nModifying Position = Hall\n"), std::string::npos);
  EXPECT_EQ(t.s.editor.Memo, "This is Just like + Position ");
}

TEST_F(DeriveTest, LongTextsAreCutAtTheirFields) {
  const std::string title70 = "Vault " + std::string(64, 'v');
  t.Room("Vault", {title70, "Gold."});
  Command(t, "Hall", {"JUSTLIKE", std::string(100, 'm'), "Vault", "k", "VaultCopyTwo"});
  // 12 + "$" + 67 of the source title's 70 characters.
  EXPECT_EQ(t.Lines("VaultCopyTwo")[0], "VaultCopyTwo$" + title70.substr(0, 67));
  // The fixed text takes 29 of the memo's 80 characters, which leaves 51 of the 100 typed.
  EXPECT_EQ(t.s.editor.Memo, "This is Just like + Position " + std::string(51, 'm'));
  // The name is cut to 20 first, and the title gets what is left of 80: 20 + 1 + 59.
  Command(t, "Hall", {"JUSTLIKE", "", "Vault", "k", std::string(30, 'C')});
  EXPECT_EQ(t.Lines(std::string(20, 'C'))[0], std::string(20, 'C') + "$" + title70.substr(0, 59));
}

TEST_F(DeriveTest, NextroomCopiesTheRoomToTheNorthAndRunsTheRoomDialogue) {
  // The parser moves the player north before NextRoom runs, so Position is already Tower when the
  // room is loaded.
  Command(t, "Hall", Join({"NEXTROOM", "up high", "Tower2"}, Gallery("Gallery")));
  std::vector<std::string> copy = kTower;
  copy[0] = "Tower2";
  EXPECT_EQ(t.disk.files.at("Tower2"), RoomText(copy));
  EXPECT_EQ(t.disk.files.at("Gallery"), RoomText(kGalleryRecord));
  EXPECT_EQ(t.disk.files.at("Tower"), RoomText(kTower));
  EXPECT_EQ(t.s.editor.Memo, "Nextroom Tower up high");
  EXPECT_EQ(t.s.world.Position, "Tower");  // the player now stands to the north
  EXPECT_EQ(After(t, "NSEWUDHQ ?: ")
                .rfind("NSEWUDHQ ?: Room next toTower\nMemo:Save As File Name(8 Char):\n"
                       "Nextroom Tower up high\nFull Name of Room\n",
                       0),
            0u);
}

TEST_F(DeriveTest, NextroomDialogueUnderTheCopysNameReplacesTheCopy) {
  // File names match in any letter case. The held copy goes out first, then the dialogue's room
  // lands on tower2, which is the same file and keeps its spelling Tower2 on disk.
  Command(t, "Hall", Join({"NEXTROOM", "", "Tower2"}, Gallery("tower2")));
  EXPECT_EQ(t.disk.files.at("Tower2"), RoomText(kGalleryRecord));
  EXPECT_EQ(t.disk.files.count("tower2"), 0u);
  EXPECT_EQ(t.s.editor.Memo, "Nextroom Tower ");
}

TEST_F(DeriveTest, NextroomTowardsAMissingRoomCopiesTheCurrentOne) {
  t.Room("Gap", {"Gap", "A gap.", "", "", "", "Missing"});
  // Missing has no file, so the record and Position fall back to Gap, and both the heading and the
  // memo name Gap.
  Command(t, "Gap", Join({"NEXTROOM", "m", "GapCopy"}, Gallery("Gallery")));
  EXPECT_EQ(t.disk.files.at("GapCopy"), RoomText({"GapCopy", "A gap.", "", "", "", "Missing"}));
  EXPECT_NE(t.con.transcript.find("Room next toGap\n"), std::string::npos);
  EXPECT_EQ(t.s.world.Position, "Gap");
  EXPECT_EQ(t.s.editor.Memo, "Nextroom Gap m");
}

TEST_F(DeriveTest, InputEndingInsideNextroomWritesNoFile) {
  std::vector<std::string> script = Join({"NEXTROOM", "memo", "Tower2"}, Gallery("Gallery"));
  script.back() = "n";  // refused once, then cut short in the second pass
  script.push_back("Gallery");
  // Each of the 18 prefixes of the script runs in a world of its own. In the longest, the copy is
  // named and one pass refused, and still neither room may be on disk.
  ExpectNoFileWhenCutShort(script);
}

TEST_F(DeriveTest, DebugTracesOfNextroom) {
  t.s.io.Debug = true;
  Command(t, "Hall", Join({"NEXTROOM", "", "Tower2"}, Gallery("Gallery")));
  std::vector<std::string> traces;
  std::string line;
  for (char c : t.con.transcript) {
    if (c == '\f') continue;
    if (c != '\n') {
      line += c;
      continue;
    }
    // The prompt has no line end, so a trace written right after it shares its line.
    for (const char* name : {"ParseInput", "GetRoom", "ShowRoom", "MakeAddFile", "ZeeOut"})
      if (line == name || line == std::string("NSEWUDHQ ?: ") + name) traces.push_back(name);
    line.clear();
  }
  // The two writes sit together at the end: the copy waits for the approval and goes out just
  // before the dialogue's room. The single GetRoom shows that the copy is not read back.
  EXPECT_EQ(traces, (std::vector<std::string>{"ParseInput", "GetRoom", "ShowRoom", "MakeAddFile",
                                              "MakeAddFile"}));
}

TEST_F(DeriveTest, TheMemoIsCarriedAcrossCommandsUntilTheNextOneReplacesIt) {
  Settled(t, "Library");
  std::vector<std::string> script = {"JUSTLIKE", "note one", "Library", "k",     "Lib2",
                                     "LINEITEM", "k",        "0",       "MODIFY"};
  script = Join(script, Gallery("Gallery"));
  // The e walks from Library to Hall, whose north exit makes NEXTROOM copy Tower.
  script = Join(script, {"LINEITEM", "k", "x", "e", "NEXTROOM", "note two", "Tower2"});
  script = Join(script, Gallery("Gallery2"));
  script = Join(script, {"LINEITEM", "k", "99", "q"});
  for (auto& l : script) t.con.Type(l);
  EXPECT_EQ(t.Run(), 0);
  // The transcript holds no echo of the answers: the memo line follows the
  // prompt there.
  const std::string& out = t.con.transcript;
  EXPECT_EQ(Count(out, "Line to Modify: This is Just like + Position note one\nLibrary\n"), 2);
  EXPECT_EQ(Count(out, "NSEWUDHQ ?: This is Just like + Position note one\nFull Name of Room\n"),
            1);
  EXPECT_EQ(Count(out, "NSEWUDHQ ?: Room next toTower\nMemo:"), 1);
  EXPECT_EQ(Count(out, "Line to Modify: Nextroom Tower note two\nTower\n"), 1);
  EXPECT_EQ(Count(out, "note one"), 3);  // never after NEXTROOM replaced it
  for (const char* f : {"Lib2", "Gallery", "Tower2", "Gallery2"})
    EXPECT_TRUE(t.disk.files.count(f)) << f;
  // Settled starts the count at 7, and a run adds one however many commands it holds.
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "8\r\nTower\r\n");
}
