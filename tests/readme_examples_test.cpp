// The examples README.md and vorlan(6) give for TAKE and JUSTLIKE, the
// surprises the README warns players of, and MODIFY's order of questions, run
// as a user would type them, so the manuals cannot drift from the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "support/test.h"

namespace {

const char* const kCfg = "1\r\nGarden\r\n";

}  // namespace

TEST_F(ProgramTest, TakeLeadsToTheEightCharactersAfterTheObjectsFirstLetter) {
  struct Case {
    std::string title, answer, room;  // room: where TAKE leads (upper-cased), empty to stay
  } cases[] = {
      {"Garden LIGHT KShed1", "k", "SHED1"}, {"Garden LIGHT KShed1", "K", "SHED1"},
      {"Garden KEYShed1", "key", "EYSHED1"},  // the rest of the object is part of the name
      {"Garden LIGHT KShed1", "key", ""},     // not in capitals in the title
      {"Garden LIGHT KShed1", "lamp", ""},    // not in the item list
      {"Garden LIGHT kShed1", "k", ""},       // the title's k is no capital
  };
  for (const Case& c : cases) {
    Spit(dir / "Vorlan.cfg", kCfg);
    Spit(dir / "Garden",
         RoomText({c.title, "A small garden.", "", "", "", "", "", "", "", "", "", "a rusty key"}));
    Spit(dir / "Shed1", RoomText({"Shed", "Inside the shed."}));
    Spit(dir / "EYShed1", RoomText({"Shed", "Inside the other shed."}));
    ProgramResult r = Run("take\n" + c.answer + "\n\nq\n");
    EXPECT_EQ(r.code, 0) << c.title << " / " << c.answer;
    std::string cfg = File("Vorlan.cfg");
    std::string where = cfg.substr(cfg.find("\r\n") + 2);
    EXPECT_EQ(where, (c.room.empty() ? std::string("Garden") : c.room) + "\r\n")
        << c.title << " / " << c.answer;
  }
}

TEST_F(ProgramTest, JustlikeWritesAtOnceWithTheNewNameBeforeTheOldTitle) {
  Spit(dir / "Vorlan.cfg", kCfg);
  Spit(dir / "Garden", RoomText({"Garden LIGHT KShed1", "A small garden.", "", "", "", "", "", "",
                                 "", "", "", "a rusty key"}));
  // Memo, room to copy, a key after the record view, the new name: no
  // approval is asked.
  ProgramResult r = Run("justlike\nmy note\ngarden\n\nGarden2\nq\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(File("Garden2"), RoomText({"Garden2$Garden LIGHT KShed1", "A small garden.", "", "", "",
                                       "", "", "", "", "", "", "a rusty key"}));
  EXPECT_EQ(r.out.find("OK ?"), std::string::npos);
}

namespace {

const char* const kHelpLine = "*** Build your own Adventure from text files ***";
const char* const kCantGo = "You can't go there !";
const char* const kCurse = "If you like to curse, you may go to hell!";

// A hub with a room behind each of its six exits, Hell, and a room whose
// north exit names no file and whose other exits are empty.
void HubWorld(TestWorld& t, const std::string& start) {
  t.disk.files["Vorlan.cfg"] = "1\r\n" + start + "\r\n";
  t.Room("Hub", {"Hub LIGHT", "The hub room.", "", "", "", "Nroom", "Sroom", "Eroom", "Wroom",
                 "Uroom", "Droom", "a key"});
  for (const char* way : {"N", "S", "E", "W", "U", "D"})
    t.Room(std::string(way) + "room", {std::string(way) + " room", std::string("In the ") + way});
  t.Room("Hell", {"Hell", "In Hell."});
  t.Room("Gap", {"Gap", "The gap room.", "", "", "", "Nowhere"});
}

std::string StartRoom(const TestWorld& t) {
  const std::string& cfg = t.disk.files.at("Vorlan.cfg");
  std::string where = cfg.substr(cfg.find("\r\n") + 2);
  return where.substr(0, where.find("\r\n"));
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// Each line of README's "What surprises players", typed at the prompt: where
// the player ends up, and what the turn showed.
TEST(ReadmeSurprisesTest, WhatEachSurprisingCommandDoes) {
  struct Case {
    std::string start;
    std::vector<std::string> typed;  // the command, the keys it waits for; Q follows
    std::string room;                // where the run quits
    std::vector<std::string> shown;  // texts the run shows
    bool cant_go;                    // whether a can't-go message came
  } cases[] = {
      {"Hub", {"examine"}, "Eroom", {"In the E"}, false},
      {"Hub", {"wait"}, "Wroom", {"In the W"}, false},
      {"Hub", {"drop"}, "Droom", {"In the D"}, false},
      {"Hub", {"nothing"}, "Nroom", {"In the N"}, false},
      {"Hub", {"hello", ""}, "Hub", {kHelpLine}, false},
      {"Hub", {"hint", ""}, "Hub", {kHelpLine}, false},
      {"Hub", {"oh"}, "Hub", {}, false},  // an H, no help and no message
      {"Hub", {"seecommand", ""}, "Sroom", {kHelpLine, "In the S"}, false},
      {"Hub", {"unr", ""}, "Uroom", {"You fume with impatience !", "In the U"}, false},
      {"Hub", {"shiver", ""}, "Sroom", {kCurse, "In the S"}, false},
      {"Hub", {"ship", ""}, "Sroom", {kCurse}, false},
      {"Hub", {"fuchsia", ""}, "Hub", {kCurse}, false},
      {"Hub", {"damnation"}, "Hell", {"In Hell."}, false},
      {"Hub", {"r", ""}, "Hub", {}, true},  // the help box's R and L
      {"Hub", {"l", ""}, "Hub", {}, true},
      {"Hub", {"?", ""}, "Hub", {"Hub LIGHT"}, true},
      {"Gap", {"n"}, "Gap", {}, false},     // an exit to a room without a file
      {"Gap", {"s", ""}, "Gap", {}, true},  // an empty exit
      {"Gap", {"up", ""}, "Gap", {}, true},
  };
  for (const Case& c : cases) {
    std::string what = c.start + " / " + c.typed[0];
    TestWorld t;
    HubWorld(t, c.start);
    for (const std::string& line : c.typed) t.con.Type(line);
    t.con.Type("q");
    EXPECT_EQ(t.Run(), 0) << what;
    EXPECT_TRUE(t.con.input.empty()) << what << ": the walk went out of step";
    EXPECT_EQ(StartRoom(t), c.room) << what;
    for (const std::string& text : c.shown)
      EXPECT_NE(t.con.transcript.find(text), std::string::npos) << what << ": " << text;
    EXPECT_EQ(t.con.transcript.find(kCantGo) != std::string::npos, c.cant_go) << what;
    bool help = c.typed[0] == "hello" || c.typed[0] == "hint" || c.typed[0] == "seecommand";
    EXPECT_EQ(t.con.transcript.find(kHelpLine) != std::string::npos, help) << what;
  }
}

TEST(ReadmeSurprisesTest, AnExitToAMissingRoomShowsTheRoomAgainWithoutAWord) {
  TestWorld t;
  HubWorld(t, "Gap");
  for (const char* line : {"n", "n", "q"}) t.con.Type(line);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(Count(t.con.transcript, "The gap room."), 3u);
  EXPECT_EQ(t.con.keys_read, 0);
  EXPECT_EQ(t.con.transcript.find("go"), std::string::npos);
}

TEST(ReadmeSurprisesTest, AWordBeginningWithQQuitsAtOnce) {
  TestWorld t;
  HubWorld(t, "Hub");
  for (const char* line : {"quack", "n"}) t.con.Type(line);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(StartRoom(t), "Hub");
  ASSERT_EQ(t.con.input.size(), 1u);  // the N after it was never read
  EXPECT_EQ(t.con.transcript.find(kCantGo), std::string::npos);
}

// MODIFY asks in the order README's table gives: title, file name, the four
// description lines, the six exits, the items; then the approval.
TEST(ReadmeModifyTest, TheQuestionsComeInTheReadmesOrder) {
  TestWorld t;
  HubWorld(t, "Hub");
  for (const char* line :
       {"modify", "Garden title", "Garden", "Line one", "Line two", "Line three", "Line four",
        "Hub", "south", "east", "west", "up", "down", "a rake", "y", "q"})
    t.con.Type(line);
  EXPECT_EQ(t.Run(), 0);
  ASSERT_TRUE(t.disk.files.count("Garden")) << "no room file Garden";
  EXPECT_EQ(t.Lines("Garden"), (std::vector<std::string>{"Garden title", "Line one", "Line two",
                                                         "Line three", "Line four", "Hub", "south",
                                                         "east", "west", "up", "down", "a rake"}));
  EXPECT_EQ(t.disk.files.count("Line one"), 0u);
  const std::string& out = t.con.transcript;
  EXPECT_LT(out.find("Full Name of Room"), out.find("FILE AS... (8 Char)"));
  EXPECT_LT(out.find("FILE AS... (8 Char)"), out.find("Describe (1 of 4)"));
}
