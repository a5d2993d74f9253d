/*
 * Checks the exact output of SeeCOMMAND, the frame helpers alone, and the typed lines that lead to
 * the screen through the parser. The expected screen is kept as readable UTF-8 and converted to
 * code page 437 for the comparison. Its second and third entries stay empty and are skipped there,
 * because the credit and contact lines get their own checks of frame and width.
 */
#include "play/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/test.h"

namespace {

// The screen as the player reads it; lines 2 and 3 are checked on their own.
const std::vector<std::string> kScreen = {
    "╔═════════════════════════════════════════════════════════╗",
    "",
    "",
    "║ Vorlan runs and maintain ADVENTURE files in Vorlan.     ║",
    "║ Vorlan operates on 12 line text files. Use any editor.  ║",
    "║ Line 1 Current, *Conditional. @Previous Position        ║",
    "║ Line 2 - 5 Description                                  ║",
    "║ Line 6 - 11 NSEWUD Position.                            ║",
    "║ Line 12 READ(Line1*Position), (Line1ObjectPosition)     ║",
    "║                                                         ║",
    "║ Directions are N,S,E,W,U,D Read,R,L,Look,Help...(Pray)  ║",
    "║  Vorlan uses files for all locations                    ║",
    "║  Vorlan /P [File] Starts at given location.             ║",
    "║  Vorlan will build 5 rooms to start, if none are found. ║",
    "╚═════════════════════════════════════════════════════════╝",
    "   *** Build your own Adventure from text files ***",
    "ZEEOUT displays the current room record.",
    "LINEITEM modifies one line of a room record.",
    "ModifyRoom builds a room record file from scratch.",
    "Justlike,NextRoom builds a room from another file record.",
    "Writebook builds a room record for READing",
    "Makefive makes five linked room files. ",
    "Toggle changes lights.",
    "Go Home takes you to livingrm.",
};

std::vector<std::string> Lines(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "every line ends with a line end";
  return TranscriptLines(text);
}

TEST(HelpScreenTest, TheTwentyFourLinesByteForByteThenAKey) {
  for (bool debug : {false, true}) {
    TestWorld t;
    t.s.io.Debug = debug;
    // Armed beforehand, so that finding it false at the end proves the key wait cleared it.
    t.s.play.Complain = true;
    t.con.Type("x");
    SeeCOMMAND(t.s);
    std::string trace = debug ? "SeeCOMMAND\n" : "";
    // The trace is written only under Debug and comes before the clear; without Debug the form
    // feed must be the first character.
    ASSERT_EQ(t.con.transcript.substr(0, trace.size() + 1), trace + "\f")
        << "the trace, then the screen cleared";
    std::vector<std::string> lines = Lines(t.con.transcript.substr(trace.size() + 1));
    ASSERT_EQ(lines.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
      if (i == 1 || i == 2) continue;
      // Each box character takes three bytes in UTF-8 but one in code page 437, so the converted
      // line is 59 bytes long.
      EXPECT_EQ(lines[i], Utf8ToCp437(kScreen[i])) << "line " << i + 1;
    }
    EXPECT_EQ(lines[1].substr(0, 16), "\xBA Vorlan  v. 6.3");
    for (std::size_t i : {1u, 2u}) {
      EXPECT_EQ(lines[i].size(), 59u) << "line " << i + 1;
      EXPECT_EQ(lines[i].front(), '\xBA');
      EXPECT_EQ(lines[i].back(), '\xBA');
    }
    EXPECT_EQ(t.con.keys_read, 1);
    EXPECT_EQ(t.s.play.LastKey, 'x');
    EXPECT_FALSE(t.s.play.Complain) << "the key wait disarms the can't-go message";
    EXPECT_EQ(t.con.Row(1), Utf8ToCp437(kScreen[0])) << "the trace is cleared away";
  }
}

TEST(HelpScreenTest, TheFrameHelpers) {
  EXPECT_EQ(FrameTop(), "\xC9" + std::string(57, '\xCD') + "\xBB");
  EXPECT_EQ(FrameBottom(), "\xC8" + std::string(57, '\xCD') + "\xBC");
  EXPECT_EQ(FrameLine(""), "\xBA" + std::string(57, ' ') + "\xBA");
  // The space after \xBA ends the hex escape; an "a" directly behind it would be read as another
  // digit.
  EXPECT_EQ(FrameLine(" a"), "\xBA a" + std::string(55, ' ') + "\xBA");
  for (const char* line : {kCreditLine, kContactLine}) {
    // FrameLine cuts longer text without a sign, so only a check of the raw length shows that
    // nothing is lost.
    EXPECT_LE(std::string(line).size(), 57u) << line << ": it must fit the frame";
    EXPECT_EQ(FrameLine(line).size(), 59u);
  }
  EXPECT_EQ(std::string(kCreditLine).substr(0, 15), " Vorlan  v. 6.3");
}

// Which typed lines bring the screen, and where the player stands after.
TEST(HelpScreenTest, ReachedThroughTheParser) {
  // These keywords are tested on the start of the line, so HELLO matches H, while " help" with its
  // leading space matches none. SEECOMMAND passes the S and SE rows first and moves to South
  // before the screen is shown. The typed "k" is there for the key wait.
  struct Case {
    const char* typed;
    bool shown;
    const char* position;
  } cases[] = {
      {"H", true, "Here"},           {"help", true, "Here"},   {"HELLO", true, "Here"},
      {"SEECOMMAND", true, "South"},  // "S" moves south first
      {"seecommand", true, "South"}, {" help", false, "Here"}, {"SEE", false, "South"},
  };
  for (const Case& c : cases) {
    TestWorld t;
    t.Room("Here", {" Here", "here", "", "", "", "", "South"});
    t.Room("South", {" South", "south"});
    Command(t, "Here", {c.typed, "k"});
    bool shown = t.con.transcript.find("ZEEOUT displays") != std::string::npos;
    EXPECT_EQ(shown, c.shown) << c.typed;
    EXPECT_EQ(t.s.world.Position.str(), c.position) << c.typed;
    // ParseInput arms the message and the key wait of SeeCOMMAND disarms it, so the flag tells
    // whether that wait ran.
    EXPECT_EQ(t.s.play.Complain, !c.shown) << c.typed;
  }
}

}  // namespace
