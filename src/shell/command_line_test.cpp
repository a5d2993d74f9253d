/*
 * Checks the command line at two levels. Direct calls to SplitParams, CheckParams and ShowUsage
 * look at results, state, the files on the test disk and the RunEnd that is thrown; TestWorld's
 * Run takes the same kind of parameters through a whole run and looks at the transcript, tones and
 * files it leaves. Table-driven tests that need a TestWorld build a new one for each case, because
 * CheckParams changes both state and disk. World fills that disk with settings and two rooms; a
 * test that skips it starts without files.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/run_end.h"
#include "shell/settings.h"
#include "support/test.h"

namespace {

// Compared whole, date and time included, so it holds only while runs under TestWorld show this
// fixed moment.
const char* const kTitle = "Vorlan v. 6.3 Friday, 3/5/1999   Time : 1:07:09 p.m.";
// The counter, then the start room, with CR LF line ends. One read and rewrite of the file makes
// the 5 a 6.
const char* const kCfg = "5\r\nLivingRm\r\n";

using Notes = std::vector<std::pair<unsigned, unsigned>>;
// Written out again because the table in tunes.cpp is local to that file; a change to the tune
// there has to be made here too.
const Notes kFlute = {{196, 4000}, {262, 4000}, {330, 4000},
                      {392, 8000}, {330, 2000}, {392, 21000}};

// A world with settings (counter 5, start LivingRm) and the room Kitchen.
void World(TestWorld& t) {
  t.disk.files["Vorlan.cfg"] = kCfg;
  t.Room("LivingRm", {" Living room", "A sofa."});
  t.Room("Kitchen", {" Kitchen", "A stove."});
}

// The help box as it stands on the screen, lines 2 and 3 left out.
const std::vector<std::string> kHelpBox = {
    "╔═════════════════════════════════════════════════════════╗",
    "",
    "",
    "║ Vorlan runs and maintain adventure files in Vorlan.     ║",
    "║ Vorlan operates on 12 line text files. Use any editor.  ║",
    "║ Line 1 Current, *Conditional. @Previous Position        ║",
    "║ Line 2 - 5 Written Text description of Position         ║",
    "║ Line 6 Filename of Position to N (North)                ║",
    "║ Line 7 Filename of Position to S (South)                ║",
    "║ Line 8 Filename of Position to E (East)                 ║",
    "║ Line 9 Filename of Position to W (West)                 ║",
    "║ Line 10 Filename of Position to U (Up)                  ║",
    "║ Line 11 Filename of Position to D (Down)                ║",
    "║ Line 12 READ(Line1*Position), (Line1ObjectPosition)     ║",
    "║                                                         ║",
    "║ Directions are N,S,E,W,U,D Read,R,L,Look,Help...(Pray)  ║",
    "║  Vorlan uses files for all locations.                   ║",
    "║  Vorlan /P [File] Starts at given position file         ║",
    "║  Vorlan will build 5 rooms to start if none are found.  ║",
    "╚═════════════════════════════════════════════════════════╝",
    "   *** Build your own Adventure from text files  ***",
};

std::vector<std::string> Lines(const std::string& text) {
  // An EXPECT, so a missing line end is reported and the split still goes ahead.
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "every line ends with a line end";
  return TranscriptLines(text);
}

// The title line, then the 21 lines of the help box, and nothing else.
void ExpectHelpBox(const std::string& transcript) {
  std::vector<std::string> lines = Lines(transcript);
  // The loop below reads up to lines[21], so a wrong count has to stop here. ASSERT leaves only
  // this helper; the calling test goes on.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[0], kTitle);
  for (std::size_t i = 0; i < 21; ++i) {
    const std::string& line = lines[i + 1];
    // These two entries are blank in kHelpBox, so only their width and the frame character at each
    // end are checked.
    if (i == 1 || i == 2) {
      EXPECT_EQ(line.size(), 59u) << "line " << i + 1;
      EXPECT_EQ(line.front(), '\xBA');
      EXPECT_EQ(line.back(), '\xBA');
    } else {
      // The table is UTF-8 for the reader, while the transcript holds one CP437 byte per
      // character.
      EXPECT_EQ(line, Utf8ToCp437(kHelpBox[i])) << "line " << i + 1;
    }
  }
  // lines[0] is the title, so lines[2] is the second row of the box, one of the two the loop did
  // not compare.
  EXPECT_EQ(lines[2].substr(0, 16), "\xBA Vorlan  v. 6.3");
}

// For failure messages only. CheckParams joins the words without blanks, so this is not the text
// it searches.
std::string Joined(const std::vector<std::string>& params) {
  std::string s;
  for (auto& p : params) s += (s.empty() ? "" : " ") + p;
  return s;
}

// CheckParams alone, without a run around it. Several "/P" cases follow from joining first and
// cutting eight characters after the first "/P": "a/pb" "c" becomes A/PBC and gives BC, and "/P"
// "Kit" "/P" "Hall" becomes /PKIT/PHALL and gives KIT/PHAL.
TEST(CommandLineTest, TheSwitches) {
  // After the six characters of "/Debug" these 242 put "/P" at 249 and 250, which leaves five
  // places of 255 for KITCH. Eight more characters make 256 before "/P", so it is cut off.
  const std::string long_word(242, 'x');
  struct Case {
    std::vector<std::string> params;
    bool ends;  // the run ends here, through the help box
    bool debug;
    std::string cfg;  // the settings file afterwards
    // Empty without a "/P", since Position is then left alone, and also for a bare "/P", which
    // saves an empty start room.
    std::string position;
  } cases[] = {
      {{}, false, false, kCfg, ""},
      {{"kitchen"}, false, false, kCfg, ""},
      {{"/p", "kitchen"}, false, false, "6\r\nKITCHEN\r\n", "KITCHEN"},
      {{"/P", "Kitchen"}, false, false, "6\r\nKITCHEN\r\n", "KITCHEN"},
      {{"/PKitchen"}, false, false, "6\r\nKITCHEN\r\n", "KITCHEN"},
      {{"/P", "Kitchen", "/Debug"}, false, true, "6\r\nKITCHEN/\r\n", "KITCHEN/"},
      {{"/Debug", "/P", "Kitchen"}, false, true, "6\r\nKITCHEN\r\n", "KITCHEN"},
      {{"/P", "Verylongname"}, false, false, "6\r\nVERYLONG\r\n", "VERYLONG"},
      {{"/P"}, false, false, "6\r\n\r\n", ""},
      {{"/Debug", "/P"}, false, true, "6\r\n\r\n", ""},
      {{"a/pb", "c"}, false, false, "6\r\nBC\r\n", "BC"},
      {{"/P", "Kit", "/P", "Hall"}, false, false, "6\r\nKIT/PHAL\r\n", "KIT/PHAL"},
      {{"/debug"}, false, true, kCfg, ""},
      {{"/DEBUG"}, false, true, kCfg, ""},
      {{"x", "y/DeBuGz"}, false, true, kCfg, ""},
      {{"/Debu", "g"}, false, true, kCfg, ""},  // joined, the switch is whole again
      {{"/start"}, false, false, kCfg, ""},
      {{"/STARt"}, false, false, kCfg, ""},
      {{"/Debug", "/?"}, false, true, kCfg, ""},
      {{"/Debug", "/START"}, false, true, kCfg, ""},
      {{"/?"}, true, false, kCfg, ""},
      {{"/?", "/P", "Kitchen", "/Debug"}, true, false, kCfg, ""},
      // The starter world keeps the settings file that is there.
      {{"/START"}, true, false, kCfg, ""},
      {{"/Start"}, true, false, kCfg, ""},
      {{"/START", "/P", "Kitchen"}, true, false, kCfg, ""},
      // Joined and cut to 255 characters: a "/P" beyond them is not seen,
      // one near the end keeps what fits.
      {{"/Debug", long_word + "xxxxxxxx", "/P", "Kitchen"}, false, true, kCfg, ""},
      {{"/Debug", long_word, "/P", "Kitchen"}, false, true, "6\r\nKITCH\r\n", "KITCH"},
  };
  for (const Case& c : cases) {
    TestWorld t;
    World(t);
    bool ended = false;
    try {
      CheckParams(t.s, c.params);
    } catch (const RunEnd& end) {
      ended = true;
      EXPECT_TRUE(end.via_usage) << Joined(c.params);
      EXPECT_EQ(end.code, 0);
    }
    EXPECT_EQ(ended, c.ends) << Joined(c.params);
    EXPECT_EQ(t.s.settings.UsageWanted, c.ends) << Joined(c.params);
    EXPECT_EQ(t.s.io.Debug, c.debug) << Joined(c.params);
    EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), c.cfg) << Joined(c.params);
    EXPECT_EQ(t.s.world.Position.str(), c.position) << Joined(c.params);
    // The starter world's rooms that were missing.
    bool starter = t.disk.files.contains("Heaven");
    // World makes no Heaven, so finding it means the starter rooms were built. c.ends comes first
    // in the condition because the case without parameters has no params[0] to read.
    EXPECT_EQ(starter, c.ends && c.params[0] != "/?") << Joined(c.params);
    EXPECT_EQ(t.con.tones, Notes{}) << "the tune comes with the help box, later";
  }
}

TEST(CommandLineTest, NoParametersTouchNothing) {
  TestWorld t;
  World(t);
  // A full copy, so an added, removed or changed file makes the comparison fail.
  auto before = t.disk.files;
  CheckParams(t.s, {});
  EXPECT_EQ(t.disk.files, before);
  EXPECT_EQ(t.con.transcript, "");
}

// "/DEBUG" is looked for in the whole joined text before "/P" is acted on, so the settings calls
// are traced even when "/Debug" is typed last.
TEST(CommandLineTest, TracesOfTheSettingsUnderDebug) {
  struct Case {
    std::vector<std::string> params;
    std::string transcript;
  } cases[] = {
      {{"/P", "Kitchen", "/Debug"}, "GetConfig\nPutConfig\n"},
      {{"/Debug", "/PKitchen"}, "GetConfig\nPutConfig\n"},
      {{"/P", "Kitchen"}, ""},
      {{"/Debug"}, ""},  // CheckParams itself writes no trace
  };
  for (const Case& c : cases) {
    TestWorld t;
    World(t);
    CheckParams(t.s, c.params);
    EXPECT_EQ(t.con.transcript, c.transcript) << Joined(c.params);
  }
}

// With no settings file to read, the run ends once the starter files exist. The room asked for is
// dropped: the new settings name LivingRm, not KITCHEN.
TEST(CommandLineTest, ThePSwitchWithoutSettingsBuildsTheStarterWorld) {
  TestWorld t;
  t.con.Type("q");
  EXPECT_EQ(t.Run({"/P", "Kitchen"}), 0);
  EXPECT_EQ(t.con.transcript, std::string(kTitle) + "\nStart files created. Run Vorlan again.\n");
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "1\r\nLivingRm\r\n");
  // The "q" typed above is still waiting, which shows that no prompt was reached.
  EXPECT_EQ(t.con.lines_read, 0);
  // The next run starts in LivingRm.
  TestWorld next;
  // Only the files pass to the second run; its state and console are new, as in a newly started
  // program.
  next.disk.files = t.disk.files;
  next.con.Type("q");
  EXPECT_EQ(next.Run(), 0);
  EXPECT_EQ(next.disk.files.at("Vorlan.cfg"), "2\r\nLivingRm\r\n");
  EXPECT_EQ(next.con.Row(8), "You are in a large Room with short brown carpeting");
}

TEST(CommandLineTest, WholeRuns) {
  struct Case {
    std::vector<std::string> params;
    std::string cfg;  // afterwards
    bool log;         // an entry was appended
    std::string first_room_text;
  } cases[] = {
      // Read and written once more before play: the counter rises by two.
      {{"/P", "Kitchen"}, "7\r\nKITCHEN\r\n", true, "A stove."},
      {{"/p", "kitchen"}, "7\r\nKITCHEN\r\n", true, "A stove."},
      {{"/start"}, "6\r\nLivingRm\r\n", true, "A sofa."},
      {{}, "6\r\nLivingRm\r\n", true, "A sofa."},
      // An empty position ends the run at the first room load, as Q ends it.
      {{"/P"}, "7\r\n\r\n", true, ""},
      // No room file of that name: the first turn shows an empty room, and
      // the position falls back to the empty one it had before.
      {{"/P", "Kitchen", "/Debug"}, "7\r\n\r\n", true, ""},
  };
  for (const Case& c : cases) {
    TestWorld t;
    World(t);
    // An old entry is put there first, so any writing to the log shows as a difference from it.
    t.disk.files["Vorlan.log"] = "old\r\n";
    t.con.Type("q");
    EXPECT_EQ(t.Run(c.params), 0) << Joined(c.params);
    EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), c.cfg) << Joined(c.params);
    EXPECT_EQ(t.disk.files.at("Vorlan.log") != "old\r\n", c.log) << Joined(c.params);
    EXPECT_EQ(t.disk.files.contains("ITEMLIST"), c.log) << Joined(c.params);
    // An empty text means there is no room text to look for in that case.
    if (!c.first_room_text.empty()) {
      EXPECT_NE(t.con.transcript.find(c.first_room_text), std::string::npos) << Joined(c.params);
    }
    EXPECT_EQ(t.con.tones, Notes{}) << Joined(c.params);
  }
}

TEST(CommandLineTest, HelpBoxThenFluteAndNothingElse) {
  struct Case {
    std::vector<std::string> params;
    bool starter;
  } cases[] = {
      {{"/?"}, false},
      {{"/?", "/P", "Kitchen", "/Debug"}, false},
      {{"/START"}, true},
      {{"/Start", "/Debug"}, true},
      {{"/START", "/P", "Kitchen"}, true},
  };
  for (const Case& c : cases) {
    TestWorld t;
    // A run that went on to play by mistake would find this line and read it, and the count of
    // reads below would no longer be 0.
    t.con.Type("q");
    EXPECT_EQ(t.Run(c.params), 0) << Joined(c.params);
    ExpectHelpBox(t.con.transcript);
    EXPECT_EQ(t.con.tones, kFlute) << Joined(c.params);
    EXPECT_EQ(t.con.lines_read + t.con.keys_read, 0) << "no play";
    if (c.starter) {
      // The disk began empty, so all seven files, the settings among them, come from the starter
      // world. The counter of 1 shows that no later save followed.
      EXPECT_EQ(t.disk.files.size(), 7u) << Joined(c.params);
      EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "1\r\nLivingRm\r\n") << Joined(c.params);
    } else {
      EXPECT_TRUE(t.disk.files.empty()) << "no settings read, no file written";
    }
  }
  // In an existing world "/?" changes nothing either.
  TestWorld t;
  World(t);
  auto before = t.disk.files;
  EXPECT_EQ(t.Run({"/?"}), 0);
  EXPECT_EQ(t.disk.files, before);
}

// The trace is written before UsageWanted is tested, so it appears even when the box does not.
TEST(CommandLineTest, ShowUsageWithoutTheHelpBox) {
  TestWorld t;
  t.s.io.Debug = true;
  ShowUsage(t.s);
  EXPECT_EQ(t.con.transcript, "ShowUsage\n");
  EXPECT_TRUE(t.con.tones.empty());
  t.s.settings.UsageWanted = true;
  t.con.transcript.clear();
  ShowUsage(t.s);
  EXPECT_EQ(t.con.transcript.substr(0, 10), "ShowUsage\n");
  // The trace line stands where a whole run has its title: 1 + 21 lines of the box.
  EXPECT_EQ(Lines(t.con.transcript).size(), 22u);
  EXPECT_EQ(t.con.tones, kFlute);
}

// The first word of each argv is the program's name and is dropped. The literal with \x01 and \x7f
// is written in pieces because the d or e after them would be read as a further hex digit.
TEST(CommandLineTest, SplitAtBlanksAndControlCharacters) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> words;
  } cases[] = {
      {{"vorlan"}, {}},
      {{"vorlan", "/P", "Kitchen"}, {"/P", "Kitchen"}},
      {{"vorlan", "/P Kitchen"}, {"/P", "Kitchen"}},
      {{"vorlan",
        " a\tb\nc\x01"
        "d\x7f"
        "e  "},
       {"a", "b", "c", "d", "e"}},
      {{"vorlan", "", "  ", "x"}, {"x"}},
      {{"vorlan", "\"two words\""}, {"\"two", "words\""}},  // no quoting
      {{"vorlan", "caf\xE9"}, {"caf\xE9"}},
  };
  for (const Case& c : cases) {
    // SplitParams takes char**, so argv points into writable copies, which must stay alive and
    // unchanged until the call is done.
    std::vector<std::string> storage = c.argv;
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (auto& a : storage) argv.push_back(a.data());
    // Ends the array with a null as main's argv does; it is not counted in the argc passed below.
    argv.push_back(nullptr);
    EXPECT_EQ(SplitParams(static_cast<int>(storage.size()), argv.data()), c.words)
        << Joined(c.argv);
  }
}

}  // namespace
