/*
 * Scripts the MODIFY and WRITEBOOK commands in a small in-memory world and checks the files
 * written, the text shown and where the player ends up. Typed strings the answers together in the
 * order the dialogues read them, and Command or PlayLoop uses them up. Tests that expect
 * EndOfInput stop a script early to show what has happened by then; a SENTINEL left in the queue
 * shows that no extra answer was taken.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/editor_test_util.h"

using namespace editor_test;

namespace {

// The thirteen answers of a room, in the order they are asked.
std::vector<std::string> StudyAnswers(const std::string& file = "Study") {
  return {"Study {LIGHT}", file, "A quiet study.", "A desk.", "", "Dust.",
          "Hall",          "",   "Garden",         "",        "", "Cellar",
          "a quill"};
}
// The record has twelve lines for thirteen answers, because the second answer is the file name and
// is not stored in the room.
const std::vector<std::string> kStudyRecord = {
    "Study {LIGHT}", "A quiet study.", "A desk.", "", "Dust.", "Hall", "", "Garden", "", "",
    "Cellar",        "a quill"};

// Joins the parts in order. Empty strings are kept, since each one is an answer of its own.
std::vector<std::string> Typed(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<std::string> kPageLines = {"Chapter one.", "It was a dark night.", "",
                                             "Turn the page."};

// GoogleTest makes a new fixture for each test, so files and state changed by one test do not
// reach the next.
class RoomDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override { SmallWorld(t); }
  TestWorld t;
};

}  // namespace

TEST_F(RoomDialogueTest, ModifyAsksThirteenQuestionsShowsTheRoomAndWritesIt) {
  auto before = t.disk.files;
  Command(t, "Hall", Typed({{"MODIFY"}, StudyAnswers(), {"yes"}}));
  EXPECT_EQ(t.disk.files.at("Study"), RoomText(kStudyRecord));
  before["Study"] = RoomText(kStudyRecord);
  EXPECT_EQ(t.disk.files, before);  // nothing else is touched
  EXPECT_EQ(t.s.world.Position, "Hall");
  EXPECT_FALSE(t.s.play.Complain);
  // The approval was the line "yes"; its first character stays behind as the last key.
  EXPECT_EQ(t.s.play.LastKey, 'y');
  // Prompts with a line end take the answer on the next line, the others
  // right behind them; the view carries no labels.
  EXPECT_EQ(t.con.transcript,
            "\nNSEWUDHQ ?: "
            "\n"
            "Full Name of Room\n"
            "FILE AS... (8 Char)"
            "Describe (1 of 4)\nDescribe (2 of 4)\nDescribe (3 of 4)\nDescribe (4 of 4)\n"
            "North to..South to..East to..West to..Up to..Down to.."
            "Room Holds :\n"
            "\f"
            "Study {LIGHT}\n\nA quiet study.\nA desk.\n\nDust.\n\n"
            "Hall\n\nGarden\n\n\nCellar\na quill\n\n"
            "To be saved as : Study\n\n"
            "Is Room OK ?\n");
}

TEST_F(RoomDialogueTest, ModifyEchoesSameLineAnswersBehindTheirPrompts) {
  Enter(t.s, "Hall");
  auto answers = StudyAnswers();
  // Without the last answer the dialogue stops at its final question, before ShowRoom clears the
  // screen.
  answers.pop_back();
  for (auto& l : Typed({{"MODIFY"}, answers})) t.con.Type(l);
  EXPECT_THROW(ParseInput(t.s), EndOfInput);  // stopped at the last question
  // Screen includes the typed answers, while the transcript holds the program's output alone. The
  // echo can therefore be checked only here.
  std::string screen = t.con.Screen();
  for (const char* row :
       {"Full Name of Room\nStudy {LIGHT}\nFILE AS... (8 Char)Study\n", "North to..Hall\n",
        "South to..\n", "East to..Garden\n", "Down to..Cellar\nRoom Holds :\n"})
    EXPECT_NE(screen.find(row), std::string::npos) << row;
}

// In this table an answer counts as yes when its very first character is y or t in either case.
// "yikes" is accepted, while a leading blank or tab makes a refusal of " y" and "\ty", and so does
// an empty line.
TEST_F(RoomDialogueTest, ApprovalGoesByTheFirstCharacterAlone) {
  struct Case {
    const char* answer;
    bool accepted;
  } cases[] = {
      {"y", true},   {"Y", true},     {"yes", true}, {"t", true},    {"True", true},
      {"T", true},   {"yikes", true}, {"n", false},  {"", false},    {" y", false},
      {"ok", false}, {"no", false},   {"1", false},  {"\ty", false},
  };
  for (const Case& c : cases) {
    TestWorld u;
    SmallWorld(u);
    u.s.editor.Memo = "a memo";
    std::vector<std::string> typed = Typed({{"MODIFY"}, StudyAnswers("First"), {c.answer}});
    // A refusal needs a complete second round. It uses another file name, so the disk tells which
    // of the two passes was written.
    if (!c.accepted) typed = Typed({typed, StudyAnswers("Second"), {"y"}});
    typed.push_back("SENTINEL");
    Command(u, "Hall", typed);
    EXPECT_EQ(u.disk.files.count("First"), c.accepted ? 1u : 0u) << c.answer;
    EXPECT_EQ(u.disk.files.count("Second"), c.accepted ? 0u : 1u) << c.answer;
    EXPECT_EQ(u.con.input, std::deque<std::string>{"SENTINEL"}) << c.answer;
    // A refusal brings the memo line and every question again.
    int passes = c.accepted ? 1 : 2;
    EXPECT_EQ(Count(u.con.transcript, "a memo\nFull Name of Room\n"), passes) << c.answer;
    EXPECT_EQ(Count(u.con.transcript, "Is Room OK ?\n"), passes) << c.answer;
    EXPECT_TRUE(u.s.editor.Accepted) << c.answer;
  }
}

TEST_F(RoomDialogueTest, LongAnswersKeepWhatTheirFieldsHold) {
  // Every answer is longer than its field. The record lines keep 80 of 100 characters, and the
  // file name keeps A to T, the first 20 of 26 letters.
  std::vector<std::string> answers(13, std::string(100, 'a'));
  answers[1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  Command(t, "Hall", Typed({{"MODIFY"}, answers, {"y"}}));
  EXPECT_EQ(t.disk.files.at("ABCDEFGHIJKLMNOPQRST"),
            RoomText(std::vector<std::string>(12, std::string(80, 'a'))));
  EXPECT_EQ(t.disk.files.count("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 0u);
}

TEST_F(RoomDialogueTest, ModifyUnderTheCurrentRoomsNameReplacesItAndTheNextTurnShowsIt) {
  t.s.world.Position = "Library";
  for (auto& l : Typed({{"MODIFY"}, StudyAnswers("library"), {"y"}})) t.con.Type(l);
  // PlayLoop goes on to another turn after the command, so the room is shown from the file that
  // was just replaced.
  PlayLoop(t.s);
  EXPECT_EQ(t.disk.files.at("Library"), RoomText(kStudyRecord));
  // The name was typed in lower case but matched the existing Library file, which keeps its
  // spelling; no second entry appears.
  EXPECT_EQ(t.disk.files.count("library"), 0u);
  EXPECT_NE(After(t, "Is Room OK ?").find("\f\n\n\n\n\n\n\nA quiet study.\nA desk.\n"),
            std::string::npos);
  EXPECT_EQ(Count(t.con.transcript, "go there"), 0);
}

TEST_F(RoomDialogueTest, AnEmptyFileNameSendsTheRoomToTheScreenAndCreatesNoFile) {
  auto before = t.disk.files;
  Command(t, "Hall", Typed({{"MODIFY"}, StudyAnswers(""), {"y"}}));
  EXPECT_EQ(t.disk.files, before);
  // With no file name the twelve record lines go to the console in file order, right behind the
  // approval prompt.
  std::string printed;
  for (const std::string& l : kStudyRecord) printed += l + "\n";
  EXPECT_EQ(After(t, "Is Room OK ?\n"), "Is Room OK ?\n" + printed);
}

TEST_F(RoomDialogueTest, DebugTracesShowRoomOnEveryPassAndOneWrite) {
  t.s.io.Debug = true;
  // One refusal gives two rounds and two views. The write stands after the loop, so it is traced
  // once.
  Command(t, "Hall", Typed({{"MODIFY"}, StudyAnswers(), {"n"}, StudyAnswers(), {"y"}}));
  EXPECT_EQ(Count(t.con.transcript, "\fShowRoom\nStudy {LIGHT}\n"), 2);
  EXPECT_EQ(Count(t.con.transcript, "MakeAddFile\n"), 1);
  EXPECT_NE(t.con.transcript.rfind("Is Room OK ?\nMakeAddFile\n"), std::string::npos);
}

// The move west changes Position before the dialogue starts, but the record still holds the Hall.
// That is why the title ends in @Library while the Book line and the six exits are the Hall's.
TEST_F(RoomDialogueTest, WritebookMakesAPageThatRecordsTheWestExit) {
  Command(t, "Hall", Typed({{"WRITEBOOK", "Page1"}, kPageLines, {"Page2", "y"}}));
  EXPECT_EQ(t.disk.files.at("Page1"),
            RoomText({"Page1*Page2        @Library", "Chapter one.", "It was a dark night.", "",
                      "Turn the page.", "Tower", "Cellar", "Garden", "Library", "Attic", "Crypt",
                      "READ"}));
  // WRITEBOOK begins with W: the player goes west.
  EXPECT_EQ(t.s.world.Position, "Library");
  EXPECT_EQ(t.s.editor.ReadTo, "Page2");
  EXPECT_EQ(
      t.con.transcript,
      "\nNSEWUDHQ ?: "
      "Book = Hall {DARK}\n"
      "This page will be Filed As (8 Char)\n"
      "Describe Page Line 1 (1 of 4)\nDescribe Page Line 2 (2 of 4)\n"
      "Describe Page Line 3 (3 of 4)\nDescribe Page Line 4 (4 of 4)\n"
      "READ TO.."
      "\f"
      "Page1*Page2        @Library\n\nChapter one.\nIt was a dark night.\n\nTurn the page.\n\n"
      "Tower\nCellar\nGarden\nLibrary\nAttic\nCrypt\nREAD\n\n"
      "To be saved as : Page1\n\n"
      "Is Page OK ?\n");
}

// The Tower has no west exit, so Position is empty while the title is built and nothing follows
// the marker. Afterwards the player is in the Tower again.
TEST_F(RoomDialogueTest, WritebookWithoutAWestExitEndsTheTitleInTheMarker) {
  Command(t, "Tower", Typed({{"writebook", "Roof"}, kPageLines, {"Sky", "t"}}));
  EXPECT_EQ(t.Lines("Roof")[0], "Roof*Sky        @");
  EXPECT_EQ(t.Lines("Roof")[6], "Hall");
  EXPECT_EQ(t.s.world.Position, "Tower");
}

// Line1 already holds the finished title when a page is refused, so the next Book line shows it.
// The new file name then replaces it, and the second title carries nothing over from the first.
TEST_F(RoomDialogueTest, ARefusedPageShowsItsTitleOnTheNextPass) {
  Command(t, "Hall",
          Typed({{"WRITEBOOK", "Page1"},
                 kPageLines,
                 {"Page2", "no"},
                 {"Page9"},
                 kPageLines,
                 {"Page3", "y", "SENTINEL"}}));
  EXPECT_NE(t.con.transcript.find("Is Page OK ?\nBook = Page1*Page2        @Library\n"),
            std::string::npos);
  EXPECT_EQ(t.disk.files.count("Page1"), 0u);
  EXPECT_EQ(t.Lines("Page9")[0], "Page9*Page3        @Library");
  EXPECT_EQ(t.con.input, std::deque<std::string>{"SENTINEL"});
}

TEST_F(RoomDialogueTest, APageTitleIsCutAtEightyCharacters) {
  struct Case {
    std::string file, read_to, title;
  } cases[] = {
      {"LongPage", "Kitchen", "LongPage*Kitchen        @Library"},
      {"Page1", "TheLibraryOfBabel", "Page1*TheLibraryOfBabel        @Library"},
      {std::string(25, 'P'), std::string(60, 'R'),
       std::string(20, 'P') + "*" + std::string(59, 'R')},
      {std::string(20, 'P'), std::string(50, 'R'),
       std::string(20, 'P') + "*" + std::string(50, 'R') + "        @"},
  };
  for (const Case& c : cases) {
    TestWorld u;
    SmallWorld(u);
    Command(u, "Hall", Typed({{"WRITEBOOK", c.file}, kPageLines, {c.read_to, "y"}}));
    std::string name = c.file.substr(0, 20);
    ASSERT_TRUE(u.disk.files.count(name)) << c.file;
    EXPECT_EQ(u.Lines(name)[0], c.title) << c.file;
  }
}

// The title is built from the empty name, so it opens with the star.
TEST_F(RoomDialogueTest, WritebookWithAnEmptyFileNamePrintsThePage) {
  auto before = t.disk.files;
  Command(t, "Hall", Typed({{"WRITEBOOK", ""}, kPageLines, {"Page2", "y"}}));
  EXPECT_EQ(t.disk.files, before);
  EXPECT_EQ(After(t, "Is Page OK ?\n"),
            "Is Page OK ?\n*Page2        @Library\nChapter one.\nIt was a dark night.\n\n"
            "Turn the page.\nTower\nCellar\nGarden\nLibrary\nAttic\nCrypt\nREAD\n");
}

TEST_F(RoomDialogueTest, EndOfInputInsideADialogueWritesNoFile) {
  // Both scripts refuse their first pass and end before the second approval, so even at full
  // length they give no reason to write.
  auto modify = Typed({{"MODIFY"}, StudyAnswers(), {"n"}, StudyAnswers()});
  auto page = Typed({{"WRITEBOOK", "Page1"}, kPageLines, {"Page2", "n", "Page3"}});
  for (const auto& script : {modify, page}) ExpectNoFileWhenCutShort(script);
}

TEST_F(RoomDialogueTest, PagesWrittenHereAreReadOnAndBack) {
  t.Room("Hall", {"Hall", "A long hall.", "", "", "", "Tower", "", "", "Library"});
  t.s.world.Position = "Hall";
  std::vector<std::string> script = Typed({
      {"WRITEBOOK", "Page1", "First page.", "", "", "", "Page2", "y"},  // then west
      {"LINEITEM", "k", "9", "Page1"},                                  // the library leads west
      {"WRITEBOOK", "Page2", "Second page.", "", "", "", "Library", "y"},
      {"READ", "UNR", "UNR", "q"},
  });
  for (auto& l : script) t.con.Type(l);
  PlayLoop(t.s);
  EXPECT_EQ(t.Lines("Page1")[0], "Page1*Page2        @Library");
  EXPECT_EQ(t.Lines("Page2")[0], "Page2*Library        @Page1");
  EXPECT_EQ(t.Lines("Page2")[8], "Page1");  // the library's exits, west included
  // Going back leaves the name in upper case with a trailing blank. The last two views below show
  // that the room is still found under it.
  EXPECT_EQ(t.s.world.Position, "LIBRARY ");
  EXPECT_EQ(t.con.transcript.find("You find nothing"), std::string::npos);
  EXPECT_EQ(t.con.transcript.find("You fume"), std::string::npos);
  // The first description line of every screen that shows a room: each
  // page turned is shown at once, and again by the next turn.
  std::string shown;
  for (std::size_t at = t.con.transcript.find("\f\n\n\n\n\n\n\n"); at != std::string::npos;
       at = t.con.transcript.find("\f\n\n\n\n\n\n\n", at + 1)) {
    // Skips the form feed and its seven newlines, eight characters in all, to reach the first
    // description line.
    std::string line = t.con.transcript.substr(at + 8);
    shown += line.substr(0, line.find('\n')) + "|";
  }
  // The silent clearing after LINEITEM is followed at once by the next screen.
  EXPECT_EQ(shown,
            "A long hall.|Books everywhere.|\f|Books everywhere.|First page.|Second page.|"
            "Second page.|First page.|First page.|Books everywhere.|Books everywhere.|");
}
