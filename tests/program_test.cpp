// Runs of the built program in a temporary folder, a script on its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

using Result = ProgramResult;

}  // namespace

TEST_F(ProgramTest, FirstRunWritesTheStarterWorldThenPlays) {
  Result first = Run("");
  EXPECT_EQ(first.code, 0);
  EXPECT_NE(first.out.find("\nStart files created. Run Vorlan again.\n"), std::string::npos);
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(first.out.rfind("Vorlan v. 6.3 ", 0), 0u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DiningRm", "Heaven", "Hell", "Kitchen", "Livingrm",
                                               "Vorlan.cfg", "Vorlan.log"}));

  // The first run only wrote the files, so the walk needs this second one. The empty line answers
  // the wait after the message about the empty down exit.
  Result walk = Run("n\ne\ns\ns\nd\n\ndamn\nq\n");
  EXPECT_EQ(walk.code, 0);
  EXPECT_EQ(walk.err, "");
  // The counter was 1 and rises when the run saves, while the log entry below still carries the 1.
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\nHell\r\n");
  EXPECT_EQ(File("ITEMLIST"), "\r\n");
  std::string log = File("Vorlan.log");
  EXPECT_EQ(log.rfind("New Build on Livingrm.\r\nVorlan v. 6.3 ", 0), 0u);
  EXPECT_NE(log.find("\r\nVorlan Attempt Number 1\r\n Hell {BAD}\r\n"), std::string::npos);
  // Not a terminal: screens are cleared with form feeds, and no control
  // sequence reaches the output.
  EXPECT_EQ(walk.out.find('\x1b'), std::string::npos);
  EXPECT_NE(walk.out.find("\f\n\n\n\n\n\n\nA Chandelier lamp"), std::string::npos);
  EXPECT_NE(walk.out.find("\n             You can't go there !\n"), std::string::npos);
  EXPECT_NE(walk.out.find("NSEWUDHQ ?: "), std::string::npos);
}

TEST_F(ProgramTest, EndOfInputEndsTheRunAsQuit) {
  Run("");
  Result r = Run("n\ne");  // a last line without a line end counts too
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\nKitchen\r\n");
  EXPECT_EQ(File("ITEMLIST"), "\r\n");
}

TEST_F(ProgramTest, CrLfScriptsWork) {
  Run("");
  Result r = Run("n\r\nq\r\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\ndiningrm\r\n");
}

TEST_F(ProgramTest, RuntimeErrorGoesToStandardError) {
  // The first line must be a number; "many" stops the run, and the file stays as it was rather
  // than being saved over.
  Spit(dir / "Vorlan.cfg", "many\r\nKitchen\r\n");
  Result r = Run("q\n");
  EXPECT_EQ(r.code, 106);
  EXPECT_EQ(r.err, "Runtime error 106 at GetConfig.\n");
  EXPECT_EQ(File("Vorlan.cfg"), "many\r\nKitchen\r\n");
}

TEST_F(ProgramTest, RoomTextIsShownAsCodePage437AndNeverAsControlBytes) {
  Spit(dir / "Vorlan.cfg", "1\r\nRoom\r\n");
  Spit(dir / "Room",
       "title\r\n\x1b]0;owned\x07\x1b[2J caf\x82\r\n\xC9\xCD\xBB\r\ntab\there\r\n\r\n");
  Result r = Run("q\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\x07'), std::string::npos);
  // Escape and bell come out as visible glyphs, and the tab after three characters fills up to
  // column eight with five blanks.
  EXPECT_NE(r.out.find("←]0;owned•←[2J café\n╔═╗\ntab     here\n"), std::string::npos);
}

TEST_F(ProgramTest, HelpAndVersionTouchNoFile) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--version"}}) {
    Result r = Run("", args);
    EXPECT_EQ(r.code, 0) << args[0];
    EXPECT_TRUE(fs::is_empty(dir)) << args[0];
    EXPECT_EQ(r.out.find("Vorlan v. 6.3"), std::string::npos) << "no title line";
  }
  EXPECT_EQ(Run("", {"--version"}).out, "vorlan 6.3\n");
  EXPECT_EQ(Run("", {"--help"}).out.rfind("Usage: vorlan ", 0), 0u);
}

TEST_F(ProgramTest, TypedUtf8IsStoredAsCodePage437) {
  Spit(dir / "Vorlan.cfg", "1\r\nRoom\r\n");
  Spit(dir / "Room", "title\r\n");
  // MODIFY: title, file name, four lines, six exits, items, approval.
  Result r = Run("modify\nZürich ½ €\nZurich\nd1\nd2\nd3\nd4\n\n\n\n\n\n\n\ny\nq\n");
  EXPECT_EQ(r.code, 0);
  // Twelve bytes: ü and ½ take one each, the euro sign has no place in the code page and becomes a
  // question mark, and the line end takes two.
  EXPECT_EQ(File("Zurich").substr(0, 12), "Z\x81rich \xAB ?\r\n");
  EXPECT_NE(r.out.find("Zürich ½ ?"), std::string::npos);  // shown again as it was stored
}

TEST_F(ProgramTest, OutputNobodyReadsDoesNotLoseTheRun) {
  Run("");  // the starter world
  ProgramRun run;
  run.binary = VORLAN_BINARY;
  run.dir = dir;
  run.input = "n\nq\n";
  run.output_closed = true;  // the reader is gone before the first screen
  Result r = RunProgram(run);
  // A write to a pipe without a reader raises SIGPIPE, which by default kills the process; as
  // signal 13 it would show here as 141.
  ASSERT_LT(r.code, 128) << "ended by signal " << r.code - 128;
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\ndiningrm\r\n");
}
