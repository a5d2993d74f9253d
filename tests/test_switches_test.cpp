// The test switches live in vorlan_with_test_switches alone: the released
// program neither holds their names nor heeds them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <string>

#include "support/program_fixture.h"
#include "support/started_program.h"

using namespace started_program;

namespace {

constexpr const char* kSlowWrites = "VORLAN_SLOW_WRITES";

class TestSwitchesTest : public StartedProgramTest {};

}  // namespace

TEST_F(TestSwitchesTest, OnlyTheTestProgramHoldsTheSwitchsName) {
  EXPECT_EQ(Slurp(VORLAN_BINARY).find(kSlowWrites), std::string::npos);
  EXPECT_NE(Slurp(VORLAN_TEST_SWITCHES_BINARY).find(kSlowWrites), std::string::npos);
}

// Writes held for days: the test program is found holding its first save,
// the released one saves and ends as if the switch were not set.
TEST_F(TestSwitchesTest, OnlyTheTestProgramHoldsItsWrites) {
  struct Case {
    const char* binary;
    bool held;
  } cases[] = {{VORLAN_BINARY, false}, {VORLAN_TEST_SWITCHES_BINARY, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binary);
    Spit(dir / "Vorlan.cfg", "1\r\nLivingRm\r\n");
    Options o;
    o.binary = c.binary;
    o.env = {{kSlowWrites, "1000000000"}};
    Started s = Start(dir, o);
    ASSERT_GT(s.pid, 0);
    ASSERT_TRUE(ShownUntil(s, "NSEWUDHQ ?: ")) << s.shown;
    Send(s, "q\n");
    // Ended, and left for Finish to collect.
    auto ended = [&] {
      siginfo_t info{};
      return ::waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
             info.si_pid == s.pid;
    };
    if (c.held) {
      EXPECT_TRUE(Eventually([&] { return HoldsAFileIn(s.pid, dir) && AsleepOrGone(s.pid); }));
      EXPECT_FALSE(ended());
    } else {
      EXPECT_TRUE(Eventually(ended));
    }
    if (!ended()) ::kill(s.pid, SIGKILL);
    EXPECT_EQ(Finish(s), c.held ? 128 + SIGKILL : 0);
    if (!c.held) {
      EXPECT_EQ(File("Vorlan.cfg"), "2\r\nLivingRm\r\n");
    }
  }
}
