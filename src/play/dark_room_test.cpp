/*
 * Checks how a dark room's description is shown and how darkness passes from turn to turn, using a
 * console that captures its screen at each pause, so words already wiped can still be compared.
 * The tests of the output put description lines straight into the record and call DarkRoom. The
 * last two write rooms to a fake disk, queue the typed lines and run PlayLoop, then judge the
 * turns by the prompts, screens and waits recorded. Each case builds its own world, so no darkness
 * or input carries over.
 */
#include "play/dark_room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/callbacks.h"
#include "play/play_loop.h"
#include "play/state.h"
#include "support/test.h"

namespace {

// Records what the screen shows during each pause, marks the pauses in the
// transcript, and notes the row on which each command prompt stands.
struct WatchingConsole : FakeConsole {
  // The mark and the screen are taken for each call, even one that a waiting key cuts to no time,
  // so runs with different waits can be compared pause by pause.
  void Sleep(unsigned ms) override {
    FakeConsole::Sleep(ms);
    transcript += '|';
    shown.push_back(Shown());
  }
  std::string ReadLine() override {
    prompt_rows.push_back(row());
    return FakeConsole::ReadLine();
  }

  // The text from column 38 of row 12 on, as a word running over the edge
  // wraps; "?" in front when anything stands elsewhere on the screen.
  std::string Shown() const {
    std::string rest, before;
    for (int r = 1; r <= kRows; ++r) {
      std::string line = Row(r);
      line.resize(kCols, ' ');
      if (r < 12) before += line;
      if (r == 12) before += line.substr(0, 37);
      // Column 38 is index 37. From row 13 on the whole row counts as the word's continuation, so
      // stray text there lengthens the result instead of raising the "?".
      if (r >= 12) rest += r == 12 ? line.substr(37) : line;
    }
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    // Trailing blanks are gone by now, so the space written just before a pause does not show:
    // "Dark " is recorded as "Dark", a lone space as "".
    bool clean = before.find_first_not_of(' ') == std::string::npos;
    return (clean ? "" : "?") + rest;
  }

  std::vector<std::string> shown;
  std::vector<int> prompt_rows;
};

struct DarkWorld {
  WatchingConsole con;
  MemDisk disk;
  // Built from con and disk, so it must stay declared after them.
  State s{con, disk};

  // Fills the description without loading a room. Lines left out become empty, and those past the
  // fourth are ignored.
  void Describe(const std::vector<std::string>& lines) {
    World& w = s.world;
    Text80* d[] = {&w.record.Line2, &w.record.Line3, &w.record.Line4, &w.record.Line5};
    for (std::size_t i = 0; i < 4; ++i) *d[i] = i < lines.size() ? lines[i] : "";
  }
  void Room(const std::string& name, std::vector<std::string> lines) {
    disk.files[name] = RoomText(std::move(lines));
  }
};

using Shown = std::vector<std::string>;

// Three spaces join the four lines, and a "#" is added if the text is still under 255 characters.
// "one #two" thus pauses on "one", on an empty screen at the "#", on "two", twice for the spaces
// left and once at the end marker. Three lines of 80 with their spaces take 243, so 12 characters
// of the fourth fit, and 11 leave room for the marker.
TEST(DarkRoomTest, WordByWordEachHeldForOnePause) {
  const std::string x80(80, 'x'), y80(80, 'y'), z80(80, 'z'), w80(80, 'w');
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Shown shown;  // the screen during each pause
  } cases[] = {
      {"all empty: three joining spaces and the end marker", {}, {"", "", "", ""}},
      {"words, and a pause for each joining space",
       {"Dark hall", "", "", "cold"},
       {"Dark", "hall", "", "", "cold"}},
      {"two spaces give two pauses", {"a  b"}, {"a", "", "b", "", "", ""}},
      {"a # inside ends a word unseen", {"one#two"}, {"one", "two", "", "", ""}},
      {"a space before # adds a pause on an empty screen",
       {"one #two"},
       {"one", "", "two", "", "", ""}},
      {"a # first in the description is shown", {"#start here"}, {"#start", "here", "", "", ""}},
      {"of two # the second opens the next segment", {"one##two"}, {"one", "#two", "", "", ""}},
      {"a # last in the description: the end marker is a segment of its own",
       {"Dark", "", "", "end#"},
       {"Dark", "", "", "end", "#"}},
      {"a # ends each line", {"a#", "b#", "c#", "d#"}, {"a", "", "b", "", "c", "", "d", "#"}},
      {"255 characters and more: no end marker, nothing beyond",
       {x80, y80, z80, w80},
       {x80, y80, z80, std::string(12, 'w')}},
      {"exactly 255 characters",
       {x80, y80, z80, std::string(12, 'w')},
       {x80, y80, z80, std::string(12, 'w')}},
      {"254 characters keep the end marker",
       {x80, y80, z80, std::string(11, 'w')},
       {x80, y80, z80, std::string(11, 'w')}},
      {"254 characters and a #: the # closes, no room for the end marker",
       {x80, y80, z80, std::string(11, 'w') + "#"},
       {x80, y80, z80, std::string(11, 'w')}},
      {"253 characters and a #",
       {x80, y80, z80, std::string(10, 'w') + "#"},
       {x80, y80, z80, std::string(10, 'w'), "#"}},
      {"a long word wraps past the edge",
       {std::string(50, 'q')},
       {std::string(50, 'q'), "", "", ""}},
  };
  for (const Case& c : cases) {
    DarkWorld d;
    d.Describe(c.lines);
    DarkRoom(d.s);
    EXPECT_EQ(d.con.shown, c.shown) << c.what;
    EXPECT_EQ(d.con.Screen(), std::string(25, '\n')) << c.what << ": the screen ends empty";
    EXPECT_EQ(d.con.col(), 10) << c.what;
    EXPECT_EQ(d.con.row(), 20) << c.what;
    ASSERT_FALSE(d.con.sleeps.empty());
    for (unsigned ms : d.con.sleeps) EXPECT_EQ(ms, d.con.sleeps[0]) << c.what << ": pauses alike";
    EXPECT_GT(d.con.sleeps[0], 0u);
    // DarkRoom must leave the typed input alone: the command prompt reads it next.
    EXPECT_EQ(d.con.keys_read + d.con.lines_read, 0) << c.what;
  }
}

// Pins the order of clears, moves and writes, which the captured screens cannot show.
// "\x1b[12;38H" is row 12, column 38, while GotoXY takes the column first. After "Go" two clears
// come with only a move between them, because EndSegment wipes the screen and Centre wipes it
// again for the next segment.
TEST(DarkRoomTest, TheExactOutput) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool debug;
    std::string transcript;  // "|" marks a pause
  } cases[] = {
      {"empty",
       {},
       false,
       "\f\x1b[12;38H |\f\x1b[12;38H |\f\x1b[12;38H |\f\x1b[12;38H|\f\x1b[20;10H"},
      {"no trace under /Debug",
       {"Go#"},
       true,
       "\f\x1b[12;38HGo|\f\x1b[20;10H\f\x1b[12;38H |\f\x1b[12;38H |\f\x1b[12;38H |\f\x1b[12;38H|"
       "\f\x1b[20;10H"},
      {"the last # written as its own segment",
       {"", "", "", "#"},
       false,
       "\f\x1b[12;38H |\f\x1b[12;38H |\f\x1b[12;38H |\f\x1b[12;38H|\f\x1b[20;10H"
       "\f\x1b[12;38H#|\f\x1b[20;10H"},
  };
  for (const Case& c : cases) {
    DarkWorld d;
    d.s.io.Debug = c.debug;
    d.Describe(c.lines);
    DarkRoom(d.s);
    EXPECT_EQ(d.con.transcript, c.transcript) << c.what;
  }
}

TEST(DarkRoomTest, ToggleLightsFlips) {
  DarkWorld d;
  // The first flip also relies on a new State starting lit.
  ToggleLights(d.s);
  EXPECT_TRUE(d.s.play.Dark);
  ToggleLights(d.s);
  EXPECT_FALSE(d.s.play.Dark);
}

TEST(DarkRoomTest, PauseIsOneFixedWait) {
  DarkWorld d;
  Pause(d.s);
  Pause(d.s);
  ASSERT_EQ(d.con.sleeps.size(), 2u);
  EXPECT_EQ(d.con.sleeps[0], d.con.sleeps[1]);
  EXPECT_GE(d.con.sleeps[0], 100u) << "long enough to read a word";
  EXPECT_EQ(d.con.transcript, "||") << "a pause shows nothing";
}

// Each turn, the markers of the room's title line act on the darkness in the
// order DARK, LIGHT, TOGGLE; unmarked rooms keep what the last one left.
// 'L' a turn shown lit (the prompt on row 17), 'D' dark (row 21).
TEST(DarkRoomTest, DarknessFromTurnToTurn) {
  // In the first case Hall is dark when entered from Cave but lit when entered from Lit, as it has
  // no marker of its own. In Flip the first turn goes from lit to dark; a typed TOGGLE lights it
  // and the next turn's flip darkens it again, hence "DDD". The "k" after TOGGLE gets no letter,
  // since it is used up without a command prompt.
  struct Case {
    const char* what;
    const char* start;
    std::vector<std::string> typed;
    std::string turns;
  } cases[] = {
      {"darkness carries into unmarked rooms until a LIGHT room",
       "Plain",
       {"E", "E", "W", "E", "E", "W", "Q"},
       "LDDDDLL"},
      {"a TOGGLE room alternates while the player stays", "Flip", {"", "", "", "Q"}, "DLDL"},
      {"TOGGLE typed in an unmarked room holds", "Plain", {"TOGGLE", "k", "", "Q"}, "LDD"},
      {"TOGGLE typed in a DARK room is undone at once", "Cave", {"TOGGLE", "k", "Q"}, "DD"},
      {"TOGGLE typed in a LIGHT room is undone at once", "Lit", {"toggle", "k", "Q"}, "LL"},
      {"TOGGLE typed in a TOGGLE room cancels that turn's flip",
       "Flip",
       {"TOGGLE", "k", "TOGGLE", "k", "Q"},
       "DDD"},
      {"TOGGLE anywhere in the line", "Plain", {"XTOGGLEX", "k", "Q"}, "LD"},
      {"DARK then LIGHT in one title: lit", "Both", {"", "Q"}, "LL"},
      {"all three: DARK, LIGHT, then the flip", "All", {"", "", "Q"}, "DDD"},
      {"markers inside words and in either order", "Words", {"Q"}, "L"},
      {"lower case is no marker", "Lower", {"Q"}, "L"},
  };
  for (const Case& c : cases) {
    DarkWorld d;
    // The eighth string is where E leads and the ninth where W leads, so Plain, Cave, Hall and Lit
    // lie in a row from west to east.
    d.Room("Plain", {" Plain", "plain room", "", "", "", "", "", "Cave"});
    d.Room("Cave", {" Cave DARK", "cave", "", "", "", "", "", "Hall", "Plain"});
    d.Room("Hall", {" Hall", "hall", "", "", "", "", "", "Lit", "Cave"});
    d.Room("Lit", {" Lit LIGHT", "lit", "", "", "", "", "", "", "Hall"});
    d.Room("Flip", {" Flip TOGGLE", "flip"});
    d.Room("Both", {" LIGHT DARK", "both"});
    d.Room("All", {" TOGGLE LIGHT DARK", "all"});
    d.Room("Words", {" DARKROOM DAYLIGHT", "words"});
    d.Room("Lower", {" dark toggle", "lower"});
    d.s.world.Position = c.start;
    for (const std::string& line : c.typed) d.con.Type(line);
    PlayLoop(d.s);
    std::string turns;
    // No expected string holds a "?", so a prompt on another row fails the case.
    for (int row : d.con.prompt_rows) turns += row == 17 ? 'L' : row == 21 ? 'D' : '?';
    EXPECT_EQ(turns, c.turns) << c.what;
  }
}

// A key pressed during the pauses: every word is still shown, in the same
// order and place, but the pauses after the key take no time; the key is
// then the typed command, and the next dark turn pauses again.
TEST(DarkRoomTest, AKeyEndsThePausesAndTheWordsFollowAtOnce) {
  struct Case {
    const char* what;
    unsigned key_after_ms;
  } cases[] = {
      {"a key before the first pause", 0},
      {"a key halfway through a pause", 1000 + 200},
  };
  for (const Case& c : cases) {
    DarkWorld calm, hurried;
    // Both worlds get the same rooms and input, so key_after_ms is the only difference between the
    // runs.
    for (DarkWorld* d : {&calm, &hurried}) {
      d->Room("Cave", {" Cave DARK", "drip drop", "", "", "", "", "", "Pit"});
      d->Room("Pit", {" Pit LIGHT", "deeper", "", "", "", "", "", "", "Cave"});
      d->s.world.Position = "Cave";
      for (const char* line : {"E", "W", "Q"}) d->con.Type(line);
    }
    hurried.con.key_after_ms = c.key_after_ms;
    PlayLoop(calm.s);
    PlayLoop(hurried.s);
    EXPECT_EQ(hurried.con.transcript, calm.con.transcript) << c.what;
    EXPECT_EQ(hurried.con.shown, calm.con.shown) << c.what;
    EXPECT_EQ(hurried.con.prompt_rows, calm.con.prompt_rows) << c.what;
    // Two dark turns of five pauses: the first cut short at the key, the
    // second (after the key was read) whole.
    unsigned pause = calm.con.sleeps.at(0), turn = 5 * pause;
    // "drip drop" pauses at its own space, at three joining spaces and at the end marker: five a
    // turn. At 400 ms each the calm run waits 2 * 5 * 400 = 4000 ms; with a key there from the
    // start, only the second turn's 2000 ms remain.
    EXPECT_EQ(calm.con.waited_ms, 2 * turn) << c.what;
    EXPECT_EQ(hurried.con.waited_ms, c.key_after_ms + turn) << c.what;
    // E, W and Q end in Cave only if the key that cut the pauses still arrived as the first
    // command.
    EXPECT_EQ(hurried.s.world.Position.str(), "Cave") << c.what;
  }
}

}  // namespace
