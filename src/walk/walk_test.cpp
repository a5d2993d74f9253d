#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test.h"
#include "walk/walk_cli.h"

namespace fs = std::filesystem;

namespace {

// Every file under a folder with its content, to show that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& top) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    std::string rel = fs::relative(e.path(), top).string();
    all[rel] = e.is_directory() ? "<folder>" : Slurp(e.path());
  }
  return all;
}

// A world of four rooms: the hall (where the run starts), a dark cellar to
// the north, a garden to the east with the flute, whose light ends the
// darkness; south of the hall is the Tests folder, which is no room.
class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = base / "world";
    fs::create_directories(world / "Tests");
    Spit(world / "Hall", RoomText({" Hall", "You stand in a hall.", "", "", "", "Cellar", "Tests",
                                   "Garden", "", "", "", "lamp"}));
    Spit(world / "Cellar", RoomText({"Cellar DARK", "Cold stone walls", "", "", "", "", "Hall"}));
    Spit(world / "Garden",
         RoomText({"Garden LIGHT {FLUTE}", "Birds sing here.", "", "", "", "", "", "", "Hall"}));
    Spit(world / "Vorlan.cfg", "1\r\nHall\r\n");
  }

  // Writes the walkthrough NAME.walk beside the world and runs it.
  int Walk(const std::string& name, const std::string& text, std::vector<std::string> flags = {}) {
    Spit(base / (name + ".walk"), text);
    flags.push_back(world.string());
    flags.push_back((base / (name + ".walk")).string());
    return Run(flags);
  }
  int Run(const std::vector<std::string>& args) {
    std::ostringstream o, e;
    int code = RunWalkTests(args, o, e);
    out = o.str();
    err = e.str();
    return code;
  }

  TempFolder base{"walk"};
  fs::path world;
  std::string out, err;
};

struct Case {
  const char* what;
  const char* walk;
  int code;
  std::vector<const char*> shown;  // in the output, in this order
};

TEST_F(WalkTest, EachKindOfCheckPassesAndFails) {
  const Case cases[] = {
      {"contains", "> E\n> W\nYou stand in a hall.\n", 0, {"ok t\n", "1 passed, 0 failed\n"}},
      {"contains, missing",
       "> E\n# back\n> W\nYou stand in a barn.\n",
       1,
       {"FAILED t\n", "  line 3: > W\n", "  line 4: \"You stand in a barn.\": not in the output\n",
        "  the screen:\n", "|You stand in a hall.\n", "|NSEWUDHQ ?:\n", "0 passed, 1 failed\n"}},
      {"lacks", "> E\n!Cold\n", 0, {"ok t\n"}},
      {"lacks, present", "> E\n!Birds sing\n", 1, {"  line 2: \"!Birds sing\": in the output\n"}},
      {"room, letter case ignored", "> N\n@CELLAR\n> S\n@hall\n", 0, {"ok t\n"}},
      {"room, elsewhere",
       "> E\n@Cellar\n",
       1,
       {"  line 1: > E\n", "  line 2: \"@Cellar\": the player stands in Garden\n"}},
      {"exit code", "> E\n> Q\n=0\n", 0, {"ok t\n"}},
      {"exit code, another",
       "> Q\n=3\n",
       1,
       {"  line 1: > Q\n", "\"=3\": the run ended with exit code 0\n"}},
      {"exit code, still running",
       "> E\n=0\n",
       1,
       {"\"=0\": the run has not ended: it asks for more input\n"}},
      // What shows before the first input is checked by checks above it.
      {"before the first input", "Vorlan v. 6.3 Thursday, 12/24/2026\n> Q\n", 0, {"ok t\n"}},
      {"before the first input, missing",
       "Garden\n> Q\n",
       1,
       {"  before the first input\n", "  line 1: \"Garden\": not in the output\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Walk("t", c.walk), c.code) << out << err;
    std::size_t at = 0;
    for (const char* s : c.shown) {
      std::size_t found = out.find(s, at);
      EXPECT_NE(found, std::string::npos) << "missing or out of order: " << s << "\n" << out;
      if (found != std::string::npos) at = found;
    }
  }
}

TEST_F(WalkTest, AStepThroughDarknessAndATunePlaysAtOnce) {
  // The cellar shows one word at a time; the garden plays the flute and
  // lights the way back.
  EXPECT_EQ(Walk("t",
                 "> N\n@Cellar\nstone\n!You stand\n> S\n@Hall\n!You stand\n> E\n@garden\n"
                 "Birds\n> W\nYou stand in a hall.\n> Q\n=0\n"),
            0)
      << out;
}

TEST_F(WalkTest, TheTestsFolderIsNoRoom) {
  // South leads to Tests: the player stays in the hall.
  EXPECT_EQ(Walk("t", "> S\n@Hall\nYou stand in a hall.\n"), 0) << out;
  // Nor can an edit write a room over it: the copy keeps it a folder, and
  // the run ends as vorlan's does, with its message and exit code.
  std::string edit = "> MODIFY\n> Hall\n> Tests\n";
  for (int i = 0; i < 11; ++i) edit += ">\n";
  edit += "> Y\nError in Opening File Tests\n=4\n";
  EXPECT_EQ(Walk("t", edit), 0) << out;
  // vorlan plays the folder the same way: no room there.
  ProgramRun run;
  run.binary = VORLAN_BINARY;
  run.dir = world;
  run.input = "S\nQ\n";
  ProgramResult r = RunProgram(run);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(TranscriptLines(Slurp(world / "Vorlan.cfg")).at(1), "Hall\r");
  run.input = "MODIFY\nHall\nTests\n" + std::string(11, '\n') + "Y\n";
  r = RunProgram(run);
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.out.find("Error in Opening File Tests"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_directory(world / "Tests"));
}

TEST_F(WalkTest, ARunThatEndsEarlyFailsAtTheFirstInputNotTyped) {
  EXPECT_EQ(Walk("t", "> E\n> Q\n\n> W\n@Hall\n"), 1);
  EXPECT_NE(out.find("FAILED t\n  line 4: > W\n  the run ended (exit code 0) before this input\n"),
            std::string::npos)
      << out;
}

TEST_F(WalkTest, TheStartLineChoosesTheRoom) {
  EXPECT_EQ(Walk("t", "# from the garden\nstart garden\nBirds sing here.\n> W\n@Hall\n"), 0) << out;
  EXPECT_EQ(Walk("t", "start Nowhere\n> N\n"), 1);
  EXPECT_NE(out.find("FAILED t\n  line 1: start Nowhere\n  the world has no room Nowhere\n"),
            std::string::npos)
      << out;
  // A name /P would cut short is refused, not started somewhere else.
  Spit(world / "Gardenias", RoomText({"Gardenias", "Flowers."}));
  EXPECT_EQ(Walk("t", "start Gardenias\n> N\n"), 1);
  EXPECT_NE(out.find("  line 1: start Gardenias\n  vorlan starts only in a room whose name has at "
                     "most 8 characters"),
            std::string::npos)
      << out;
  fs::remove(world / "Gardenias");
  // A folder is no room to start in either.
  EXPECT_EQ(Walk("t", "start Tests\n> N\n"), 1);
  EXPECT_NE(out.find("the world has no room Tests"), std::string::npos) << out;
}

TEST_F(WalkTest, AWalkthroughMayEndInsideAnEditorDialogue) {
  auto before = Snapshot(world);
  EXPECT_EQ(Walk("t", "> MODIFY\nFull Name of Room\n> The Hall\nFILE AS\n"), 0) << out;
  // A whole edit, answered and saved, and a move: the world's files stay
  // as they were, as they do for every walkthrough.
  // The garden written anew as a porch, and seen so in the same run.
  std::string edit = "> MODIFY\n> Porch\n> Garden\n";
  for (const char* answer : {"A porch.", "", "", "", "", "", "", "Hall", "", "", ""})
    edit += std::string("> ") + answer + "\n";
  edit += "Is Room OK ?\n> Y\n> E\n@Garden\nA porch.\n!Birds\n> Q\n=0\n";
  EXPECT_EQ(Walk("t", edit), 0) << out;
  // A new room, and the hall's north exit turned to it in another letter
  // case: the run finds the room it wrote itself.
  std::string added = "> MODIFY\n> Porch\n> Porch\n";
  for (const char* answer : {"A porch.", "", "", "", "", "", "", "Hall", "", "", ""})
    added += std::string("> ") + answer + "\n";
  added += "> Y\n> MODIFY\n> Hall\n> Hall\n";
  for (const char* answer : {"You stand in a hall.", "", "", "", "PORCH", "", "", "", "", "", ""})
    added += std::string("> ") + answer + "\n";
  added += "> Y\n> N\n@porch\nA porch.\n";
  EXPECT_EQ(Walk("t", added), 0) << out;
  before.erase("../t.walk");
  EXPECT_EQ(Snapshot(world), before);
}

TEST_F(WalkTest, TranscriptShowsEachInputAndWhatItProduced) {
  EXPECT_EQ(Walk("t", "> E\n> TAKE\n>\n", {"--transcript"}), 0);
  std::size_t e = out.find("\n> E\n"), birds = out.find("Birds sing here.\n"),
              take = out.find("\n> TAKE\n"), ok = out.find("ok t\n");
  ASSERT_NE(e, std::string::npos) << out;
  EXPECT_LT(out.find("You stand in a hall.\n"), e);
  EXPECT_LT(e, birds);
  EXPECT_LT(birds, take);
  EXPECT_LT(take, out.find("TAKE WHAT ?: \n>\n"));
  EXPECT_LT(out.find("TAKE WHAT ?: \n>\n"), ok);
}

TEST_F(WalkTest, BlessedTranscriptCatchesAChangedRoom) {
  const std::string walk = "> N\n> S\n> E\n> W\n> Q\n";
  EXPECT_EQ(Walk("t", walk, {"--bless"}), 0) << out;
  EXPECT_NE(out.find("ok t\n"), std::string::npos);
  std::string expected = Slurp(base / "t.expected");
  EXPECT_LT(expected.find("> E\n"), expected.find("Birds sing here.\n")) << expected;
  EXPECT_EQ(Walk("t", walk), 0) << out;

  // The garden changed: its checks still pass, the transcript does not.
  Spit(world / "Garden",
       RoomText({"Garden LIGHT {FLUTE}", "Bees hum here.", "", "", "", "", "", "", "Hall"}));
  EXPECT_EQ(Walk("t", walk), 1);
  EXPECT_NE(out.find("FAILED t\n  line 3: > E\n  the transcript differs from t.expected at "
                     "its line "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  - Birds sing here.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  + Bees hum here.\n"), std::string::npos) << out;
  // The screen of that step, as it ended.
  EXPECT_NE(out.find("  the screen:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("|NSEWUDHQ ?:"), std::string::npos) << out;

  // Blessed anew, it passes again; a walkthrough whose checks fail is not
  // blessed.
  EXPECT_EQ(Walk("t", walk, {"--bless"}), 0) << out;
  EXPECT_EQ(Walk("t", walk), 0) << out;
  std::string kept = Slurp(base / "t.expected");
  EXPECT_EQ(Walk("t", walk + "Nothing\n", {"--bless"}), 1);
  EXPECT_EQ(Slurp(base / "t.expected"), kept);
}

TEST_F(WalkTest, WithNoWalkthroughNamedTheWorldsTestsRun) {
  Spit(world / "Tests" / "b.walk", "> E\n@Garden\n");
  Spit(world / "Tests" / "a.walk", "> N\n@Garden\n");
  Spit(world / "Tests" / "notes.txt", "not a walkthrough\n");
  auto before = Snapshot(world);
  EXPECT_EQ(Run({world.string()}), 1);
  EXPECT_NE(out.find("FAILED a\n"), std::string::npos) << out;
  EXPECT_LT(out.find("FAILED a\n"), out.find("ok b\n"));
  EXPECT_NE(out.find("\n1 passed, 1 failed\n"), std::string::npos) << out;
  EXPECT_EQ(Snapshot(world), before);
}

TEST_F(WalkTest, BadUsageAndUnreadableWalkthroughsExitWithTwo) {
  Spit(base / "good.walk", "> Q\n");
  Spit(base / "latin1.walk", "> Q\n\xE9t\xE9\n");
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "vorlan-test: no world folder given\nUsage: vorlan-test "},
      {{"--fast", world.string()}, "vorlan-test: unknown option --fast\n"},
      {{(base / "nowhere").string(), (base / "good.walk").string()},
       "cannot read the world folder"},
      {{world.string()}, "none (*.walk) in"},
      {{(base / "good.walk").string()}, "cannot read the world folder"},
      {{world.string(), (base / "missing.walk").string()}, "missing.walk: no such file"},
      {{world.string(), base.path.string()}, "no such file, or not a regular file"},
      {{world.string(), (base / "good.walk").string(), (base / "latin1.walk").string()},
       "latin1.walk:2: not UTF-8 text\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(Run(c.args), kWalkUsage);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // Nothing plays when any walkthrough cannot be read.
    EXPECT_EQ(out, "");
  }
  const struct {
    const char* line;
    const char* says;
  } lines[] = {
      {"=x", ":2: \"=\" wants an exit code from 0 to 255\n"},
      {"=256", ":2: \"=\" wants an exit code"},
      {"@ ", ":2: \"@\" names no room\n"},
      {"!", ":2: \"!\" is followed by no text\n"},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line);
    EXPECT_EQ(Walk("bad", std::string("> Q\n") + l.line + "\n"), kWalkUsage);
    EXPECT_NE(err.find(std::string("bad.walk") + l.says), std::string::npos) << err;
  }
  EXPECT_EQ(Walk("bad", "# only a start\nstart   \n"), kWalkUsage);
  EXPECT_NE(err.find("bad.walk:2: \"start\" names no room\n"), std::string::npos) << err;
}

TEST_F(WalkTest, TheProgramSaysItsUsageAndExitCodes) {
  auto Tool = [&](std::vector<std::string> args) {
    ProgramRun run;
    run.binary = VORLAN_TEST_BINARY;
    run.args = std::move(args);
    run.dir = base.path;
    return RunProgram(run);
  };
  ProgramResult r = Tool({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("Usage: vorlan-test [--bless] [--transcript] WORLD [WALKTHROUGH...]\n", 0),
            0u);
  Spit(base / "t.walk", "> N\n@Cellar\n");
  r = Tool({world.string(), (base / "t.walk").string()});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "ok t\n1 passed, 0 failed\n");
  EXPECT_EQ(Tool({}).code, 2);
}

}  // namespace
