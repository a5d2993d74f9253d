// The command line of the built program: the options a terminal user
// expects (-C, --help, --version) and the refusal of any other "-" word.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

std::vector<std::string> ErrLines(const std::string& err) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : err) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A usage error: the message, the usage line, a hint, code 2, nothing on
// standard output.
void ExpectUsageError(const ProgramResult& r, const std::string& message, const Args& args) {
  std::string shown;
  for (const std::string& a : args) shown += "[" + a + "]";
  EXPECT_EQ(r.code, 2) << shown;
  EXPECT_EQ(r.out, "") << shown;
  std::vector<std::string> lines = ErrLines(r.err);
  ASSERT_EQ(lines.size(), 3u) << shown << "\n" << r.err;
  EXPECT_EQ(lines[0], message) << shown;
  EXPECT_EQ(lines[1].rfind("Usage: vorlan ", 0), 0u) << shown;
  EXPECT_EQ(lines[2], "Try 'vorlan --help' for more information.") << shown;
}

}  // namespace

TEST_F(ProgramTest, UnknownDashWordsAreRefusedBeforeAnyFileIsTouched) {
  struct Case {
    Args args;
    std::string word;
  } cases[] = {
      {{"-v"}, "-v"},
      {{"--bogus"}, "--bogus"},
      {{"-"}, "-"},
      {{"--Help"}, "--Help"},
      {{"/P", "Kitchen", "-x"}, "-x"},  // after the switches as well
      {{"/P -x"}, "-x"},                // a word inside one argument
      {{"-x", "--help"}, "-x"},         // the first word that decides counts
      {{"/?", "-y"}, "-y"},             // refused before the help box and its tune
      {{"-C"}, ""},                     // a -C without its folder
  };
  for (const Case& c : cases) {
    ProgramResult r = Run("q\n", c.args);
    ExpectUsageError(
        r, c.word.empty() ? "vorlan: option -C needs a folder" : "vorlan: unknown option " + c.word,
        c.args);
    EXPECT_TRUE(fs::is_empty(dir)) << "no starter world for " << c.word;
  }
}

TEST_F(ProgramTest, SlashSwitchesAndWordsAfterDoubleDashAreNoOptions) {
  for (Args args : {Args{"/bogus"}, Args{"--", "-x"}, Args{"--", "--help"}}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    ProgramResult r = Run("", args);
    EXPECT_EQ(r.code, 0) << args.back();
    EXPECT_EQ(r.err, "") << args.back();
    EXPECT_NE(r.out.find("Start files created. Run Vorlan again."), std::string::npos)
        << args.back();
    EXPECT_TRUE(fs::exists(dir / "Vorlan.cfg")) << args.back();
  }
  // An option after the help decides nothing: the help was asked for first.
  ProgramResult help = Run("", {"--help", "-x"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: vorlan ", 0), 0u);
}

TEST_F(ProgramTest, DashCPlaysTheWorldInThatFolder) {
  fs::create_directories(dir / "my world");
  ProgramResult first = Run("", {"-C", "my world"});  // one argument, blank and all
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(fs::exists(dir / "my world" / "Vorlan.cfg"));
  EXPECT_EQ(Names(), std::vector<std::string>{"my world"}) << "nothing beside the folder";

  // The joined form, an absolute path, and the switches read as before.
  Spit(dir / "my world" / "Kitchen", RoomText({" Kitchen", "A stove in my world."}));
  std::string cfg_before = Slurp(dir / "my world" / "Vorlan.cfg");
  ProgramResult moved = Run("q\n", {"-C" + (dir / "my world").string(), "/P", "Kitchen"});
  EXPECT_EQ(moved.code, 0) << moved.err;
  std::string cfg = Slurp(dir / "my world" / "Vorlan.cfg");
  EXPECT_NE(cfg, cfg_before);
  EXPECT_NE(cfg.find("KITCHEN"), std::string::npos) << cfg;
  EXPECT_NE(moved.out.find("A stove in my world."), std::string::npos)
      << "played in the folder's Kitchen";
  EXPECT_EQ(Names(), std::vector<std::string>{"my world"});

  // Each -C is taken from where the one before left off, as make's.
  fs::create_directories(dir / "a" / "b");
  ProgramResult nested = Run("", {"-C", "a", "-C", "b"});
  EXPECT_EQ(nested.code, 0) << nested.err;
  EXPECT_TRUE(fs::exists(dir / "a" / "b" / "Vorlan.cfg"));
  EXPECT_FALSE(fs::exists(dir / "a" / "Vorlan.cfg"));
}

TEST_F(ProgramTest, DashCRefusesWhatIsNoFolderAndCreatesNothing) {
  Spit(dir / "afile", "not a folder\n");
  struct Case {
    std::string folder, reason;
  } cases[] = {
      {"missing", "No such file or directory"},
      {"missing/deeper", "No such file or directory"},
      {"afile", "Not a directory"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    Args args = {"-C", c.folder};
    ProgramResult r = Run("q\n", args);
    ExpectUsageError(r, "vorlan: cannot use folder " + c.folder + ": " + c.reason, args);
    EXPECT_EQ(Names(), std::vector<std::string>{"afile"}) << c.folder;
    EXPECT_EQ(Slurp(dir / "afile"), "not a folder\n");
  }
}

TEST_F(ProgramTest, OutsideTextInAnErrorMessageCannotActOnTheTerminal) {
  // An ESC sequence that would set the window's title, and a bell.
  const std::string hostile = "\x1b]0;pwned\x07";
  const std::string shown = "\\x1B]0;pwned\\x07";
  ProgramResult folder = Run("q\n", {"-C", hostile + "x"});
  ExpectUsageError(folder, "vorlan: cannot use folder " + shown + "x: No such file or directory",
                   {});
  // Control bytes part the words of an argument; a C1 control does not.
  ProgramResult option = Run("q\n", {"-\xC2\x9B\x32J"});
  ExpectUsageError(option, "vorlan: unknown option -\\xC2\\x9B2J", {});

  ProgramRun run;
  run.binary = VORLAN_BINARY;
  run.dir = dir;
  run.input = "q\n";
  run.env = {{"VORLAN_NOW", "2026-12-24 " + hostile}};
  ProgramResult now = RunProgram(run);
  ExpectUsageError(now,
                   "vorlan: VORLAN_NOW is \"2026-12-24 " + shown +
                       "\", not a date and time such as \"2026-12-24 09:30:00\"",
                   {});
  for (const ProgramResult* r : {&folder, &option, &now})
    EXPECT_EQ(r->err.find_first_of("\x1b\x07\x9b"), std::string::npos) << r->err;
  EXPECT_TRUE(fs::is_empty(dir));
}
