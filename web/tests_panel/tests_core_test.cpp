/*
 * Holds the panel's JSON against the terminal's runner on the same small world. World gives the
 * files in memory for TestsRunJson, while Write puts them in a temporary folder for Cli, which
 * runs the command line's code in this process. The first test compares verdicts; the second
 * compares the blessed transcript, then stores it and changes a room to see the difference
 * reported.
 */
#include "tests_panel/tests_core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test.h"
#include "walk/walk_cli.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// The hall and the garden to its east; three walkthroughs: one that
// passes, one whose check fails, one that cannot be read.
Files World() {
  // The tests pick files by position: 0 to 3 are the rooms, the settings and a.walk, and the last
  // must stay the one that is no walkthrough. The hall's eighth line leads east, the garden's
  // ninth back west.
  return {
      {"Hall", RoomText({" Hall", "You stand in a hall.", "", "", "", "", "", "Garden"})},
      {"Garden", RoomText({"Garden", "Birds sing here.", "", "", "", "", "", "", "Hall"})},
      {"Vorlan.cfg", "1\r\nHall\r\n"},
      {"Tests/a.walk", "> E\n@Garden\nBirds sing\n> W\n"},
      {"Tests/b.walk", "> E\n# wrong\nBees hum\n"},
      {"Tests/c.walk", "> E\n=many\n"},
      {"Tests/notes.txt", "not played\n"},
  };
}

// The same files in a folder, as the terminal reads them.
void Write(const fs::path& top, const Files& files) {
  fs::create_directories(top / "Tests");
  for (const auto& [name, data] : files) Spit(top / name, data);
}

// Output and errors come back as one text, errors last; the exit code is not looked at.
std::string Cli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  RunWalkTests(args, out, err);
  return out.str() + err.str();
}

TEST(TestsPanelTest, VerdictsAreTheTerminals) {
  std::string json = TestsRunJson(World(), {}, false);
  EXPECT_NE(json.find("{\"name\":\"a\",\"key\":[97],\"verdict\":\"ok\"}"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"name\":\"b\",\"key\":[98],\"verdict\":\"failed\",\"failure\":{\"step\":1,"
                      "\"line\":1,\"input\":\"E\",\"check\":\"Bees hum\",\"checkLine\":3,"
                      "\"why\":\"not in the output\"},\"screen\":[\"\","),
            std::string::npos)
      << json;
  // Only the failing b can supply this text, from its screen: a passed, so its result has none.
  EXPECT_NE(json.find("Birds sing here.\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"name\":\"c\",\"key\":[99],\"verdict\":\"unreadable\",\"problem\":{"
                      "\"line\":2,\"reason\":\"\\\"=\\\" wants an exit code from 0 to 255\"}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"passed\":1,\"failed\":1,\"unreadable\":1}"), std::string::npos) << json;
  EXPECT_EQ(json.find("notes"), std::string::npos);

  // The terminal on the same files: the same verdicts.
  TempFolder top("panel");
  Files files = World();
  // Drops notes.txt, the last file; with c.walk gone too, the folder keeps the two walkthroughs
  // that can be read.
  files.pop_back();
  std::erase_if(files, [](const auto& f) { return f.first == "Tests/c.walk"; });
  Write(top.path, files);
  std::string cli = Cli({top.path.string()});
  EXPECT_NE(cli.find("ok a\nFAILED b\n"), std::string::npos) << cli;
  EXPECT_NE(cli.find("  line 3: \"Bees hum\": not in the output\n"), std::string::npos) << cli;
}

TEST(TestsPanelTest, BlessingGivesTheTerminalsTranscriptAndCatchesAChange) {
  Files files = World();
  std::string json = TestsRunJson(files, {"a"}, true);
  EXPECT_EQ(json.find("\"name\":\"b\""), std::string::npos) << json;  // not asked for
  const std::string mark = "\"blessed\":[{\"name\":\"a\",\"key\":[97],\"transcript\":\"";
  std::size_t at = json.find(mark);
  ASSERT_NE(at, std::string::npos) << json;

  // The terminal blesses the same transcript.
  TempFolder top("panel");
  Write(top.path, {files[0], files[1], files[2], files[3]});
  Cli({"--bless", top.path.string(), (top.path / "Tests" / "a.walk").string()});
  std::string expected = Slurp(top.path / "Tests" / "a.expected");
  std::string quoted;
  // Newlines are the only characters escaped here, so the comparison holds only for a transcript
  // without quotes, backslashes or other control characters.
  for (char c : expected) quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
  // The two extra characters are the closing quote and brace, so a transcript that merely begins
  // like the terminal's does not match.
  EXPECT_EQ(json.substr(at + mark.size(), quoted.size() + 2), quoted + "\"}") << json;

  // With it stored, a changed garden fails at its input.
  files.emplace_back("Tests/a.expected", expected);
  // The new line still contains "Birds sing", so the walkthrough's own check passes and only the
  // stored transcript can tell the change. That is why a "difference" is awaited below, not a
  // "failure".
  files[1].second =
      RoomText({"Garden", "Birds sing here, bees hum.", "", "", "", "", "", "", "Hall"});
  json = TestsRunJson(files, {"a"}, false);
  EXPECT_NE(json.find("\"verdict\":\"failed\",\"difference\":{\"step\":1,\"line\":1,\"input\":"
                      "\"E\",\"at\":"),
            std::string::npos)
      << json;
  // Both lists open with the first line that differs, so the old and the new text stand right
  // after the bracket.
  EXPECT_NE(json.find("\"expected\":[\"Birds sing here.\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"got\":[\"Birds sing here, bees hum.\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"screen\":["), std::string::npos) << json;
}

}  // namespace
