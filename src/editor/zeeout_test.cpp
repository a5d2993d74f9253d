/*
 * Checks the numbered view of a room record (ZEEOUT) and the editor for a single line of it
 * (LINEITEM), using typed answers and an in-memory disk. LINEITEM shows the view first, so its
 * scripts begin with the key that the view waits for. The line number follows and, if it is from 1
 * to 12, the new text. The tests then compare the disk, the output and the answers left unread.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/editor_test_util.h"

using namespace editor_test;

namespace {

const char* const kHallView =
    "\n"
    "1 Hall {DARK}\n"
    "2 A long hall.\n"
    "3 Portraits line the walls.\n"
    "4 \n"
    "5 It is cold here.\n"
    "6 N=  Tower\n"
    "7 S=  Cellar\n"
    "8 E=  Garden\n"
    "9 W=  Library\n"
    "10 U=  Attic\n"
    "11 D=  Crypt\n"
    "12 Itemlist a lamp\n"
    "Modifying Position = Hall\n"
    "Look: if Item in Line12, goto Starword Line1\n"
    "Take: if Item in Line12, goto Eightafter(Object,Line1)\n"
    "Read: if READ in Line12, goto Starword Line1\n"
    "Line1 Dark, Light Toggle\n";

class ZeeOutTest : public ::testing::Test {
 protected:
  void SetUp() override { SmallWorld(t); }
  TestWorld t;
};

}  // namespace

TEST_F(ZeeOutTest, ViewListsTheRecordUnderExactLabelsAndWaitsForAKey) {
  Command(t, "Hall", {"zeeout", "k", "after"});
  // The view follows the prompt without clearing the screen.
  EXPECT_EQ(t.con.transcript, std::string("\nNSEWUDHQ ?: ") + kHallView);
  EXPECT_EQ(t.con.keys_read, 1);
  EXPECT_EQ(t.s.play.LastKey, 'k');
  EXPECT_FALSE(t.s.play.Complain);
  EXPECT_EQ(t.s.world.Position, "Hall");
  // The view takes one answer, the key, and leaves the next command in the queue.
  EXPECT_EQ(t.con.input, std::deque<std::string>{"after"});
}

TEST_F(ZeeOutTest, EmptyLinesShowBareLabelsAndLongLinesAreNotCut) {
  std::string long_title(80, 'T');
  t.Room("Bare", {long_title});
  // The room has a title and nothing else, so the other eleven lines show bare labels. An empty
  // line also serves as the key press.
  Command(t, "Bare", {"ZEEOUT", ""});
  std::string view = After(t, "\n1 ");
  // The 84 characters are a newline, the two of the label, the 80 of the title and the closing
  // newline.
  EXPECT_EQ(view.substr(0, 84), "\n1 " + long_title + "\n");
  for (const char* bare : {"\n2 \n", "\n6 N=  \n", "\n10 U=  \n", "\n12 Itemlist \n"})
    EXPECT_NE(view.find(bare), std::string::npos) << bare;
  EXPECT_NE(view.find("\nModifying Position = Bare\n"), std::string::npos);
}

TEST_F(ZeeOutTest, DebugShowsTheViewTwiceEachWithItsTrace) {
  t.s.io.Debug = true;
  // The view waits for a key each time it is shown. Debug mode shows it for the letter Z and the
  // command shows it again, so two keys are needed.
  Command(t, "Hall", {"ZEEOUT", "a", "b"});
  std::string want =
      std::string("ParseInput\n\nNSEWUDHQ ?: ") + "ZeeOut\n" + kHallView + "ZeeOut\n" + kHallView;
  EXPECT_EQ(t.con.transcript, want);
  EXPECT_EQ(t.con.keys_read, 2);
  // Any command beginning with Z shows it once in debug mode.
  TestWorld u;
  SmallWorld(u);
  u.s.io.Debug = true;
  Command(u, "Hall", {"ZAP", "a"});
  EXPECT_EQ(Count(u.con.transcript, "Modifying Position = Hall"), 1);
}

TEST_F(ZeeOutTest, LineItemAnswers) {
  struct Case {
    std::vector<std::string> answers;  // after the command and the key
    int changed;                       // the line that changes, 0 for none
    std::string text;                  // its new text
  } cases[] = {
      {{"3", "New third line"}, 3, "New third line"},
      {{"7 and words after it", "Dungeon"}, 7, "Dungeon"},
      {{"", "   ", "  12 ", ""}, 12, ""},
      {{"5", std::string(100, 'x')}, 5, std::string(80, 'x')},
      {{"1", "Hall {LIGHT}"}, 1, "Hall {LIGHT}"},
      {{"0"}, 0, ""},
      {{"13"}, 0, ""},
      {{"-1"}, 0, ""},
      {{"x"}, 0, ""},
      {{"3x"}, 0, ""},
      {{"three"}, 0, ""},
      // Beyond the 16-bit range; 65539 and -65533 would wrap onto line 3.
      {{"65539"}, 0, ""},
      {{"-65533"}, 0, ""},
      {{"99999999999999999999999"}, 0, ""},
  };
  for (const Case& c : cases) {
    TestWorld u;
    SmallWorld(u);
    std::vector<std::string> typed = {"LINEITEM", "k"};
    typed.insert(typed.end(), c.answers.begin(), c.answers.end());
    typed.push_back("SENTINEL");
    Command(u, "Hall", typed);
    std::vector<std::string> want = kHall;
    if (c.changed) want[c.changed - 1] = c.text;
    std::string label = c.answers.front();
    // The record is written back in every case, and nothing more is read.
    EXPECT_EQ(u.disk.files.at("Hall"), RoomText(want)) << label;
    EXPECT_EQ(u.con.input, std::deque<std::string>{"SENTINEL"}) << label;
    std::string shown = "Line to Modify: \nHall\n";  // the empty memo, then the room
    // LineItem prints the old text before it reads the new one, but only for a line number in
    // range.
    if (c.changed) shown += kHall[c.changed - 1] + "\n";
    EXPECT_EQ(After(u, "Line to Modify: "), shown) << label;
    EXPECT_EQ(u.s.world.Position, "Hall") << label;
    EXPECT_FALSE(u.s.play.Complain) << label;
  }
}

TEST_F(ZeeOutTest, LineItemShowsTheViewFirstAndTheAnswerStaysOnThePromptLine) {
  Command(t, "Hall", {"LINEITEM", "k", "9", "Study"});
  std::string out = t.con.transcript;
  EXPECT_LT(out.find("Line1 Dark, Light Toggle\n"), out.find("Line to Modify: "));
  EXPECT_NE(t.con.Screen().find("Line to Modify: 9\n"), std::string::npos);
  // The edit is made in the record in memory, and the file is then written from it.
  EXPECT_EQ(t.s.world.record.Line9, "Study");
  EXPECT_EQ(t.s.editor.LineNo, 9);
}

TEST_F(ZeeOutTest, LineItemWritesUnderTheFirstTwentyCharactersOfThePosition) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  t.Room(twenty, {"Long name room", "old"});
  // Position holds all 25 letters, but FileName keeps 20 of them. The write therefore goes to the
  // file with the short name and makes no second one.
  Command(t, twenty + "UVWXY", {"LINEITEM", "k", "2", "new"});
  EXPECT_EQ(t.disk.files.at(twenty), RoomText({"Long name room", "new"}));
  EXPECT_EQ(t.disk.files.count(twenty + "UVWXY"), 0u);
}

TEST_F(ZeeOutTest, NextTurnShowsTheEditAndNoCantGoMessage) {
  t.s.world.Position = "Library";
  for (const char* l : {"LINEITEM", "k", "2", "Books, and a ladder."}) t.con.Type(l);
  PlayLoop(t.s);  // the input ends at the second prompt: the run ends as Q
  // Position has not changed, so the next turn describes the same room, now with the text just
  // written.
  std::string second = After(t, "Line to Modify: ");
  EXPECT_NE(second.find("\f\n\n\n\n\n\n\nBooks, and a ladder.\n"), std::string::npos);
  EXPECT_EQ(Count(t.con.transcript, "go there"), 0);
  EXPECT_EQ(t.disk.files.at("Library"),
            RoomText({"Library", "Books, and a ladder.", "", "", "", "", "", "Hall"}));
}

TEST_F(ZeeOutTest, EndOfInputInsideLineItemWritesNothing) {
  auto before = t.disk.files;
  // The scripts run out at the key wait, at the line number, at the line number after two blank
  // answers, and at the new text. The write comes after all of these reads.
  for (const auto& typed : std::vector<std::vector<std::string>>{
           {"LINEITEM"}, {"LINEITEM", "k"}, {"LINEITEM", "k", "", " "}, {"LINEITEM", "k", "4"}}) {
    TestWorld u;
    SmallWorld(u);
    Enter(u.s, "Hall");
    for (auto& l : typed) u.con.Type(l);
    EXPECT_THROW(ParseInput(u.s), EndOfInput) << typed.size();
    // The copy was taken from the fixture's world, which SmallWorld fills in the same way as each
    // world made in this loop.
    EXPECT_EQ(u.disk.files, before) << typed.size();
  }
}
