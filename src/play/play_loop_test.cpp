#include "play/play_loop.h"

#include <gtest/gtest.h>

#include "console/run_end.h"
#include "play/parser.h"
#include "support/test.h"

namespace {

// A hub with an exit each way, every target a room of its own, and a room
// with no exits at all.
class PlayLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Room("Hub",
           {"Hub *Page", "hub text", "", "", "", "North", "South", "East", "West", "Up", "Down"});
    for (const char* r :
         {"North", "South", "East", "West", "Up", "Down", "Hell", "Hallclos", "Livingrm", "Shut"})
      t.Room(r, {std::string(r) + " title", std::string(r) + " text"});
  }

  // One command typed in a room; the position it leaves.
  std::string Command(const std::string& room, const std::string& typed) {
    ::Command(t, room, {typed, "", "", ""});
    return t.s.world.Position.str();
  }

  // A whole play loop over typed lines, starting in a room.
  void Play(const std::string& room, const std::vector<std::string>& lines) {
    t.s.world.Position = room;
    t.s.world.Oldposition.clear();
    for (auto& l : lines) t.con.Type(l);
    PlayLoop(t.s);
  }

  int Count(const std::string& text) const {
    int n = 0;
    for (auto at = t.con.transcript.find(text); at != std::string::npos;
         at = t.con.transcript.find(text, at + 1))
      ++n;
    return n;
  }

  TestWorld t;
};

}  // namespace

TEST_F(PlayLoopTest, EveryRowIsTestedAndLaterRowsOverwrite) {
  struct Case {
    const char* typed;
    const char* room;  // where the command leaves Position
  } cases[] = {
      {"n", "North"},
      {"NORTH", "North"},
      {"s", "South"},
      {"EXIT", "East"},
      {"w", "West"},
      {"UP", "Up"},
      {"DOWN", "Down"},
      {"NW", "Up"},
      {"NE", "North"},
      {"SW", "Up"},
      {"se", "South"},
      {"DAMN", "Hell"},
      {"damnation", "Hell"},
      {" n", "Hub"},
      {"", "Hub"},
      {"q", "Hub"},
      {"?", "Hub"},
      {"xyzzy", "Hallclos"},
      {"go home", "Livingrm"},
      {"GOHOME", "Hub"},
      {"x", "Hub"},
  };
  for (const Case& c : cases) EXPECT_EQ(Command("Hub", c.typed), c.room) << c.typed;
}

TEST_F(PlayLoopTest, EmptyExitsPutThePlayerBack) {
  t.Room("Tower", {"Tower", "", "", "", "", "North", "South", "", "", "", ""});
  EXPECT_EQ(Command("Tower", "NW"), "Tower");  // the up exit wins, and it is empty
  EXPECT_EQ(Command("Tower", "SW"), "Tower");
  EXPECT_EQ(Command("Tower", "e"), "Tower");
}

TEST_F(PlayLoopTest, QuitAndQuestionMark) {
  Enter(t.s, "Hub");
  t.con.input = {"?"};
  ParseInput(t.s);
  EXPECT_NE(t.con.transcript.find("NSEWUDHQ ?: Hub *Page\n"), std::string::npos);
  EXPECT_FALSE(t.s.play.Quit);
  t.con.input = {"quit"};
  ParseInput(t.s);
  EXPECT_TRUE(t.s.play.Quit);
}

TEST_F(PlayLoopTest, ScreenLayout) {
  Play("Hub", {"q"});
  EXPECT_EQ(t.con.Row(8), "hub text");
  EXPECT_EQ(t.con.Row(17), "NSEWUDHQ ?: q");
}

TEST_F(PlayLoopTest, CantGoMessagesRunInTheirOrderAndStartAgain) {
  std::vector<std::string> lines;
  for (int i = 0; i < 21; ++i) {
    lines.push_back("n");
    lines.push_back("");  // the key that ends the message
  }
  lines.push_back("q");
  Play("Shut", lines);
  const char* const first_ten[] = {
      "             You can't go there !\n",
      "             You can't go that way...\n",
      "             You cannot go that way...\n",
      "             You blunder into something and stumble back...\n",
      "             You can't go that way...\n",
      "             You sit down and rest a minute...\n",
      "             When was the last time you prayed ?\n",
      "             You stop...\n",
      "             You go back and forth...\n",
      "             You stop and breathe heavily... \n",
  };
  std::string want;
  for (const char* m : first_ten) want += m;
  for (int i = 0; i < 10; ++i) want += " You can't go that way...\n";
  want += first_ten[0];
  std::string got;
  std::size_t at = 0;
  while (at < t.con.transcript.size()) {
    auto end = t.con.transcript.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = t.con.transcript.substr(at, end - at + 1);
    if (line.find("You ") != std::string::npos || line.find("When ") != std::string::npos)
      got += line;
    at = end + 1;
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(t.con.Row(8), "Shut text");  // the last screen is the room again
  EXPECT_EQ(t.s.play.CantGoCount, 1);
}

TEST_F(PlayLoopTest, SilentCantGoStillCountsAndSkipsTheReset) {
  t.s.play.CantGoCount = 19;
  Play("Shut", {"", "n", "", "q"});  // an empty line: counted to 20 without a message
  EXPECT_EQ(t.s.play.CantGoCount, 21);
  EXPECT_EQ(Count(" You can't go that way...\n"), 1);
}

TEST_F(PlayLoopTest, MissingRoomIsSilentAndShowsTheRoomAgain) {
  t.Room("Edge", {"Edge", "edge text", "", "", "", "Nowhere"});
  Play("Edge", {"n", "q"});
  EXPECT_EQ(Count("You can't"), 0);
  EXPECT_EQ(Count("edge text"), 2);
  EXPECT_EQ(t.s.world.Position, "Edge");
}

TEST_F(PlayLoopTest, MissingStartRoomThenADirectionEndsTheRunAsQuit) {
  // The record stays empty, Position becomes empty, and the next load ends
  // the run as Q would, where the turn began.
  t.s.world.Position = "Gone";
  t.con.input = {"n", "", "more"};
  PlayLoop(t.s);
  EXPECT_TRUE(t.s.play.Quit);
  EXPECT_EQ(t.s.world.Position, "");
  EXPECT_EQ(t.con.input, std::deque<std::string>{"more"});
}

TEST_F(PlayLoopTest, AKeyWaitOrAnHDisarmsTheMessage) {
  Play("Shut", {"HELLO", "", "q"});  // the help screen and its key
  EXPECT_EQ(Count("You can't"), 0);
}

TEST_F(PlayLoopTest, XyzzyShowsTheRoomAtOnceUnlessInDrain) {
  Play("Hub", {"xyzzy", "q"});
  EXPECT_EQ(Count("Hallclos text"), 2);  // at once, and again at the next turn
  t.Room("Drain", {"Drain", "drain text"});
  t.con.transcript.clear();
  Play("Drain", {"xyzzy", "", "q"});
  EXPECT_EQ(Count("Hallclos text"), 0);
  EXPECT_EQ(t.s.world.Position, "Drain");
}

TEST_F(PlayLoopTest, EndOfInputEndsTheTurnAsQuit) {
  Play("Hub", {"n"});  // then the input ends at North's prompt
  EXPECT_TRUE(t.s.play.Quit);
  EXPECT_EQ(t.s.world.Position, "North");
  EXPECT_EQ(t.s.world.record.Line1, "North title");
}

TEST_F(PlayLoopTest, EndOfInputAtACantGoKeyKeepsTheTurnsRoom) {
  Play("Shut", {"n"});  // the key after the message never comes
  EXPECT_TRUE(t.s.play.Quit);
  EXPECT_EQ(t.s.world.Position, "Shut");
}
