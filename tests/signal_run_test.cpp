// Runs of the built program that meet signals and odd standard inputs: a
// signal ignored by whoever started it, a signal during the saves, a
// non-blocking pipe, a standard input that cannot be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/program_fixture.h"
#include "support/started_program.h"

namespace fs = std::filesystem;
using namespace started_program;

namespace {

constexpr const char* kPrompt = "NSEWUDHQ ?: ";

class SignalRunTest : public StartedProgramTest {};

}  // namespace

// Under nohup, or as a background job, a signal the program was started
// with ignored stays ignored; one that is not ignored ends the run at once,
// saved as Q saves it.
TEST_F(SignalRunTest, ASignalIgnoredAtStartStaysIgnored) {
  struct Case {
    int sig;
    bool ignored;
    int code;
    const char* cfg;
  } cases[] = {
      {SIGHUP, true, 0, "2\r\ndiningrm\r\n"},
      {SIGINT, true, 0, "2\r\ndiningrm\r\n"},
      {SIGHUP, false, 128 + SIGHUP, "2\r\ndiningrm\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sig) + (c.ignored ? " ignored" : " caught"));
    fs::remove(dir / "Vorlan.cfg");
    Spit(dir / "Vorlan.cfg", "1\r\nLivingRm\r\n");
    Options o;
    if (c.ignored) o.ignored.push_back(c.sig);
    Started s = Start(dir, o);
    ASSERT_GT(s.pid, 0);
    Send(s, "n\n");
    ASSERT_TRUE(ShownUntil(s, "A Chandelier lamp")) << s.shown;  // its handlers are in place
    ASSERT_EQ(::kill(s.pid, c.sig), 0);
    // A caught signal may have ended the run before this line comes.
    ssize_t sent = ::write(s.in, "q\n", 2);
    if (c.ignored) {
      EXPECT_EQ(sent, 2);
    }
    EXPECT_EQ(Finish(s), c.code);
    EXPECT_EQ(File("Vorlan.cfg"), c.cfg);
  }
}

TEST_F(SignalRunTest, ASignalDuringTheSavesEndsTheRunWithItOnceTheyAreDone) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    Spit(dir / "Vorlan.cfg", "1\r\nLivingRm\r\n");
    fs::remove(dir / "Vorlan.log");
    fs::remove(dir / "ITEMLIST");
    Options o;
    o.binary = VORLAN_TEST_SWITCHES_BINARY;
    o.env = {{"VORLAN_SLOW_WRITES", "200"}};
    Started s = Start(dir, o);
    ASSERT_GT(s.pid, 0);
    ASSERT_TRUE(ShownUntil(s, kPrompt)) << s.shown;
    Send(s, "q\n");
    ASSERT_TRUE(Eventually([&] { return HoldsAFileIn(s.pid, dir); }));
    ASSERT_EQ(::kill(s.pid, sig), 0);
    EXPECT_EQ(Finish(s), 128 + sig);
    EXPECT_EQ(File("Vorlan.cfg"), "2\r\nLivingRm\r\n");
    EXPECT_NE(File("Vorlan.log").find("Vorlan Attempt Number 1\r\n"), std::string::npos);
    EXPECT_EQ(File("ITEMLIST"), "\r\n");
  }
}

// A pipe set non-blocking before anything was written to it: the program
// waits for its commands instead of taking "nothing yet" for the end.
TEST_F(SignalRunTest, ANonBlockingInputWithNothingYetWaitsForIt) {
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::fcntl(in[0], F_SETFL, ::fcntl(in[0], F_GETFL) | O_NONBLOCK), 0);
  Options o;
  o.stdin_fd = in[0];
  Started s = Start(dir, o);
  ::close(in[0]);
  s.in = in[1];
  ASSERT_GT(s.pid, 0);
  ASSERT_TRUE(ShownUntil(s, kPrompt)) << s.shown;
  ASSERT_TRUE(Eventually([&] { return AsleepOrGone(s.pid); }));
  Send(s, "n\nq\n");
  EXPECT_EQ(Finish(s), 0);
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\ndiningrm\r\n");
}

// A standard input that cannot be read is no orderly end: the run saves as
// at the end of input, then reports the failed read and exits with its code.
TEST_F(SignalRunTest, AnUnreadableInputIsARuntimeErrorAfterTheSaves) {
  int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ProgramRun run;
  run.binary = VORLAN_BINARY;
  run.dir = dir;
  run.input_fd = folder;
  ProgramResult r = RunProgram(run);
  ::close(folder);
  EXPECT_EQ(r.code, EISDIR);
  EXPECT_EQ(r.err, "Runtime error 021 at ReadLine.\n");
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\nLivingRm\r\n");
  EXPECT_EQ(File("ITEMLIST"), "\r\n");
}

namespace {

constexpr const char* kLivingRm3 = "A TV is blaring a commercial for cookies. Stairs";

}  // namespace

// SIGINT (Ctrl-C), SIGTERM and SIGHUP end the run at the prompt or at a key
// wait as Q would in the room the player is in: the settings, the log entry
// and the item store are written; the exit code tells the signal.
TEST_F(SignalRunTest, EverySignalAtThePromptOrAKeyWaitSavesAsQuit) {
  struct Where {
    const char* what;
    const char* typed;
    const char* shown;  // the run waits here
    const char* cfg;
  } wheres[] = {
      {"at the prompt", "n\n", "A Chandelier lamp", "2\r\ndiningrm\r\n"},
      {"at a key wait", "d\n", "You can't go there !", "2\r\nLivingRm\r\n"},
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (const Where& w : wheres) {
      SCOPED_TRACE(std::to_string(sig) + " " + w.what);
      Spit(dir / "Vorlan.cfg", "1\r\nLivingRm\r\n");
      Spit(dir / "Vorlan.log", "New Build on Livingrm.\r\n");
      fs::remove(dir / "ITEMLIST");
      Started s = Start(dir, {});
      ASSERT_GT(s.pid, 0);
      Send(s, w.typed);
      ASSERT_TRUE(ShownUntil(s, w.shown)) << s.shown;
      ASSERT_TRUE(Eventually([&] { return AsleepOrGone(s.pid); }));
      ASSERT_EQ(::kill(s.pid, sig), 0);
      EXPECT_EQ(Finish(s), 128 + sig);
      EXPECT_EQ(File("Vorlan.cfg"), w.cfg);
      std::string log = File("Vorlan.log");
      EXPECT_EQ(log.rfind("New Build on Livingrm.\r\nVorlan v. 6.3 ", 0), 0u) << log;
      EXPECT_NE(log.find("\r\nVorlan Attempt Number 1\r\n"), std::string::npos) << log;
      EXPECT_EQ(File("ITEMLIST"), "\r\n");
    }
  }
}

// Inside an editor dialogue, Ctrl-C leaves the dialogue and the run goes
// on; another signal drops the dialogue and ends the run, saved. Neither
// writes anything of the dialogue.
TEST_F(SignalRunTest, ASignalInsideADialogueWritesNothingOfIt) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    Spit(dir / "Vorlan.cfg", "1\r\nLivingRm\r\n");
    std::string room = File("Livingrm");
    Started s = Start(dir, {});
    ASSERT_GT(s.pid, 0);
    Send(s, "MODIFY\nStudy\nStudy\n");
    ASSERT_TRUE(ShownUntil(s, "Describe (1 of 4)")) << s.shown;
    ASSERT_TRUE(Eventually([&] { return AsleepOrGone(s.pid); }));
    ASSERT_EQ(::kill(s.pid, sig), 0);
    if (sig == SIGINT) {
      // The room again, and its prompt: the run takes commands.
      ASSERT_TRUE(ShownTimes(s, kLivingRm3, 2)) << s.shown;
      ASSERT_TRUE(ShownTimes(s, kPrompt, 2)) << s.shown;
      Send(s, "q\n");
    }
    EXPECT_EQ(Finish(s), sig == SIGINT ? 0 : 128 + sig);
    EXPECT_EQ(File("Vorlan.cfg"), "2\r\nLivingRm\r\n");
    EXPECT_FALSE(fs::exists(dir / "Study"));
    EXPECT_EQ(File("Livingrm"), room);
  }
}

// Another program changes the room between the turn's start and LINEITEM's
// write: its change stays, the screen says the edit was not written, and
// the run goes on with the room as it is on disk.
TEST_F(SignalRunTest, ALineitemOverARoomChangedMeanwhileIsNotWritten) {
  Spit(dir / "Vorlan.cfg", "1\r\nLivingRm\r\n");
  std::string theirs = RoomText(
      {"Livingrm", "Repainted in green by an author.", "", "", "", "diningrm", "", "Kitchen"});
  Started s = Start(dir, {});
  ASSERT_GT(s.pid, 0);
  ASSERT_TRUE(ShownUntil(s, kPrompt)) << s.shown;
  Spit(dir / "Livingrm", theirs);
  Send(s, "LINEITEM\nk\n3\nA new third line\n");
  ASSERT_TRUE(ShownUntil(s, "Press a key to continue...")) << s.shown;
  EXPECT_NE(s.shown.find("File LivingRm was changed by another program since it was read.\n"
                         "The edit was not written; the room is read again from disk.\n"),
            std::string::npos)
      << s.shown;
  Send(s, "k\n");
  ASSERT_TRUE(ShownUntil(s, "Repainted in green by an author.")) << s.shown;
  Send(s, "q\n");
  EXPECT_EQ(Finish(s), 0);
  EXPECT_EQ(File("Livingrm"), theirs);
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\nLivingRm\r\n");
}

// Two runs in one room: A changes line 3, then B line 4 from its older
// copy. B's edit is refused instead of undoing A's, and B's second try,
// over the room as A left it, keeps both.
TEST_F(SignalRunTest, TwoRunsEditingOneRoomKeepBothEdits) {
  Spit(dir / "Vorlan.cfg", "1\r\nLivingRm\r\n");
  Started a = Start(dir, {});
  Started b = Start(dir, {});
  ASSERT_GT(a.pid, 0);
  ASSERT_GT(b.pid, 0);
  ASSERT_TRUE(ShownUntil(a, kPrompt)) << a.shown;
  ASSERT_TRUE(ShownUntil(b, kPrompt)) << b.shown;
  Send(a, "LINEITEM\nk\n3\nLine three by A\n");
  ASSERT_TRUE(ShownTimes(a, kPrompt, 2)) << a.shown;
  Send(b, "LINEITEM\nk\n4\nLine four by B\n");
  ASSERT_TRUE(ShownUntil(b, "Press a key to continue...")) << b.shown;
  EXPECT_NE(b.shown.find("The edit was not written"), std::string::npos);
  Send(b, "k\nLINEITEM\nk\n4\nLine four by B\n");
  ASSERT_TRUE(ShownTimes(b, kPrompt, 3)) << b.shown;
  Send(a, "q\n");
  Send(b, "q\n");
  EXPECT_EQ(Finish(a), 0);
  EXPECT_EQ(Finish(b), 0);
  std::string room = File("Livingrm");
  EXPECT_NE(room.find("\r\nLine three by A\r\nLine four by B\r\n"), std::string::npos) << room;
  EXPECT_NE(b.shown.find("Line three by A"), std::string::npos);  // B shows A's edit
}

// Once an edit's files are being written, a signal lets them all be
// written before it ends the run: MAKEFIVE's five rooms, never the first
// few. The signal comes while the second of the held writes is under way.
TEST_F(SignalRunTest, ASignalDuringAnEditsWritesLetsThemAllBeWritten) {
  Spit(dir / "Vorlan.cfg", "1\r\nLivingRm\r\n");
  Options o;
  o.binary = VORLAN_TEST_SWITCHES_BINARY;
  o.env = {{"VORLAN_SLOW_WRITES", "200"}};
  Started s = Start(dir, o);
  ASSERT_GT(s.pid, 0);
  ASSERT_TRUE(ShownUntil(s, kPrompt)) << s.shown;
  Send(s, "MAKEFIVE\nCave\nCave\n" + std::string(11, '\n') + "y\nk\n");
  ASSERT_TRUE(Eventually([&] { return fs::exists(dir / "Cave1"); }));
  ASSERT_EQ(::kill(s.pid, SIGTERM), 0);
  EXPECT_EQ(Finish(s), 128 + SIGTERM);
  for (const char* room : {"Cave1", "Cave2", "Cave3", "Cave4", "Cave5"})
    EXPECT_NE(File(room).find("Link #"), std::string::npos) << room;
  EXPECT_EQ(File("Vorlan.cfg"), "2\r\nLivingRm\r\n");
}
