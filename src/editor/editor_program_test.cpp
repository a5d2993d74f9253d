// The built program in a temporary folder, a script on its input: a world
// built at the play prompt and played, and room writes that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

using Result = ProgramResult;

// Matches may overlap, since the search resumes one character on.
int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

class EditorProgramTest : public ProgramTest {};

}  // namespace

TEST_F(EditorProgramTest, AnAuthorBuildsAWorldWithABookAtThePromptAndPlaysIt) {
  ASSERT_EQ(Run("").code, 0);  // the starter world
  // The porch replaces the starter living room; the hall and the library
  // are new; the two pages are written in the hall and in the library, whose
  // west exits they record for reading back.
  Result build = Run(Script({
      "MODIFY",
      "Porch",
      "LivingRm",
      "A wooden porch.",
      "",
      "",
      "",
      "Hall",
      "",
      "",
      "",
      "",
      "",
      "a mat",
      "y",
      "MODIFY",
      "Hall",
      "Hall",
      "A long hall.",
      "",
      "",
      "",
      "",
      "LivingRm",
      "",
      "Library",
      "",
      "",
      "",
      "yes",
      "MODIFY",
      "Library",
      "Library",
      "Books everywhere.",
      "",
      "",
      "",
      "",
      "",
      "Hall",
      "Page1",
      "",
      "",
      "shelves",
      "t",
      "n",  // to the hall
      "WRITEBOOK",
      "Page1",
      "Once upon a time",
      "",
      "",
      "",
      "Page2",
      "y",  // then west
      "WRITEBOOK",
      "Page2",
      "The end.",
      "",
      "",
      "",
      "Library",
      "y",  // then to Page1
      "q",
  }));
  EXPECT_EQ(build.code, 0);
  EXPECT_EQ(build.err, "");
  // Typing LivingRm replaced the starter's file but kept its spelling on disk, Livingrm. The exits
  // keep what was typed.
  EXPECT_EQ(Names(), (std::vector<std::string>{"DiningRm", "Hall", "Heaven", "Hell", "ITEMLIST",
                                               "Kitchen", "Library", "Livingrm", "Page1", "Page2",
                                               "Vorlan.cfg", "Vorlan.log"}));
  EXPECT_EQ(File("Livingrm"), RoomText({"Porch", "A wooden porch.", "", "", "", "Hall", "", "", "",
                                        "", "", "a mat"}));
  EXPECT_EQ(File("Hall"),
            RoomText({"Hall", "A long hall.", "", "", "", "", "LivingRm", "", "Library"}));
  // The page keeps the Hall's exits. READ goes to the name after the *, and UNR to the one after
  // the @, which is the Hall's west exit.
  EXPECT_EQ(File("Page1"), RoomText({"Page1*Page2        @Library", "Once upon a time", "", "", "",
                                     "", "LivingRm", "", "Library", "", "", "READ"}));
  // Written in the Library, whose west exit Page1 becomes the @ target, so UNR leads back through
  // the pages.
  EXPECT_EQ(File("Page2"), RoomText({"Page2*Library        @Page1", "The end.", "", "", "", "", "",
                                     "Hall", "Page1", "", "", "READ"}));
  // A run adds one to the count: the starter run and this one make 2. Approving the second page
  // moved the player west from the Library to Page1.
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\nPage1\r\n");

  // The walk is Page1, Page2, back to Page1, Library, Hall, LivingRm.
  Result play = Run(Script({"read", "unr", "unr", "e", "s", "q"}));
  EXPECT_EQ(play.code, 0);
  EXPECT_EQ(play.err, "");
  // The position is saved as the Hall's south exit spells it, not as the file is named.
  EXPECT_EQ(File("Vorlan.cfg"), "3\r\nLivingRm\r\n");
  for (const char* seen :
       {"Once upon a time", "The end.", "Books everywhere.", "A long hall.", "A wooden porch."})
    EXPECT_NE(play.out.find(seen), std::string::npos) << seen;
  for (const char* not_seen : {"You can't go", "You fume", "nothing to read"})
    EXPECT_EQ(play.out.find(not_seen), std::string::npos) << not_seen;
  // READ and UNR show the page at once, and the next turn shows it again.
  EXPECT_EQ(Count(play.out, "The end."), 2);
  // One showing when the run opens on Page1, and two when the first unr returns to it.
  EXPECT_EQ(Count(play.out, "Once upon a time"), 3);
}

TEST_F(EditorProgramTest, ADirectoryInTheRoomFilesPlaceEndsTheRunWithCode4) {
  const std::string hall = RoomText({"Hall", "A long hall.", "", "", "", "Study"});
  Spit(dir / "Vorlan.cfg", "4\r\nHall\r\n");
  Spit(dir / "Hall", hall);
  // A directory under the room's name makes the write fail after the room has been approved.
  fs::create_directory(dir / "Study");
  Result r = Run(Script({"MODIFY", "Study", "Study", "Books.", "", "", "", "", "Hall", "", "", "",
                         "", "", "y", "q"}));
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.out.find("Is Room OK ?\nError in Opening File Study\n"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "Study"));
  EXPECT_TRUE(fs::is_empty(dir / "Study"));
  EXPECT_EQ(File("Hall"), hall);
  EXPECT_EQ(File("Vorlan.cfg"), "4\r\nHall\r\n");  // the run ended before saving
  // Vorlan.log and ITEMLIST are absent because they are written when a run ends normally.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Hall", "Study", "Vorlan.cfg"}));
}

TEST_F(EditorProgramTest, AnEditThatDoesNotFitLeavesTheOldFileWhole) {
  const std::string hall = RoomText({"Hall", "A long hall."});
  Spit(dir / "Vorlan.cfg", "4\r\nHall\r\n");
  Spit(dir / "Hall", hall);
  Result r = Run(Script({"LINEITEM", "k", "2", std::string(80, 'w'), "q"}), {}, 64);
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.out.find("Error in Opening File Hall\n"), std::string::npos);
  // The failed write must leave Hall as it was and, by the list of names below, no partial file
  // beside it.
  EXPECT_EQ(File("Hall"), hall);
  EXPECT_EQ(File("Vorlan.cfg"), "4\r\nHall\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Hall", "Vorlan.cfg"}));
}

TEST_F(EditorProgramTest, MakefiveRefusesAFullBaseNameThenLinksFiveRooms) {
  Spit(dir / "Vorlan.cfg", "1\r\nHall\r\n");
  Spit(dir / "Hall", RoomText({"Hall", "A long hall."}));
  // Twenty letters fill a file name, so no digit fits behind them. The base is refused only after
  // the y, and the questions start over from the title.
  const std::string full(20, 'L');
  // Thirteen answers in question order; entry 1, the file name, is filled in before each pass.
  std::vector<std::string> base_room = {"Tunnel", "", "A tunnel.", "", "", "", "",
                                        "",       "", "",          "", "", ""};
  std::vector<std::string> script = {"MAKEFIVE"};
  base_room[1] = full;
  script.insert(script.end(), base_room.begin(), base_room.end());
  script.push_back("y");
  base_room[1] = "Tunnel";
  script.insert(script.end(), base_room.begin(), base_room.end());
  // The y approves the second pass, and the empty line answers the key wait.
  script.insert(script.end(), {"y", "", "q"});
  Result r = Run(Script(script));
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Five files linked...\n"), std::string::npos);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Hall", "ITEMLIST", "Tunnel1", "Tunnel2", "Tunnel3",
                                               "Tunnel4", "Tunnel5", "Vorlan.cfg", "Vorlan.log"}));
  // The title is the file name, not the Tunnel typed. North leads to the room the command was
  // given in, and south to the next link.
  EXPECT_EQ(File("Tunnel1"),
            RoomText({"Tunnel1", "A tunnel. Link #1", "", "", "", "Hall", "Tunnel2"}));
  // The last link has no successor, so its south exit leads to itself.
  EXPECT_EQ(File("Tunnel5"),
            RoomText({"Tunnel5", "A tunnel. Link #5", "", "", "", "Tunnel4", "Tunnel5"}));
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\nHall\r\n");
}

TEST_F(EditorProgramTest, NextroomWithoutANorthExitEndsTheRunAsQuit) {
  Spit(dir / "Vorlan.cfg", "4\r\nShed\r\n");
  Spit(dir / "Shed", RoomText({"Shed", "A shed."}));
  // NEXTROOM goes north first. Without that exit the room name is empty, which ends the run before
  // the memo is asked for, so no copy is made.
  Result r = Run(Script({"NEXTROOM", "memo", "Copy", "q"}));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.find("Memo:"), std::string::npos);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ITEMLIST", "Shed", "Vorlan.cfg", "Vorlan.log"}));
  EXPECT_EQ(File("Vorlan.cfg"), "5\r\nShed\r\n");
  // The log carries the 4 the run started with, while the settings already hold 5 for the next
  // run.
  EXPECT_NE(File("Vorlan.log").find("\r\nVorlan Attempt Number 4\r\nShed\r\nA shed.\r\n"),
            std::string::npos);
}
