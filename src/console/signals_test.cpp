// The waits of the terminal and a signal that comes just before them: each
// case runs in a child of its own, whose signal handlers are the program's.
#include "console/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace {

// Runs the body in a child with the program's handlers; its exit code (0
// when every check held, else the number of the first that failed).
int InChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    InstallSignals();
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TEST(SignalsTest, ASignalThatCameBeforeTheWaitEndsItAtOnce) {
  // A pipe with nothing in it would be waited on for ever: the signal that
  // came first ends the wait, for reads and for writes.
  EXPECT_EQ(InChild([] {
              int ends[2];
              if (::pipe(ends) != 0) return 1;
              unsigned before = SignalsSoFar();
              ::raise(SIGTERM);
              if (SignalsSoFar() != before + 1) return 2;
              if (WaitReady(ends[0], POLLIN)) return 3;
              if (WaitReady(ends[0], POLLIN, true)) return 4;
              // Taken over, the signal no longer ends a wait; the count stays.
              TakeSignal();
              if (SignalsSoFar() != before + 1) return 5;
              if (::write(ends[1], "x", 1) != 1) return 6;
              if (!WaitReady(ends[0], POLLIN)) return 7;
              return 0;
            }),
            0);
}

TEST(SignalsTest, ARepaintEndsOnlyTheWaitsThatActOnIt) {
  EXPECT_EQ(InChild([] {
              int ends[2];
              if (::pipe(ends) != 0 || ::write(ends[1], "x", 1) != 1) return 1;
              ::raise(SIGWINCH);  // the window changed size: a repaint is due
              if (!WaitReady(ends[0], POLLIN, true)) return 2;
              if (WaitReady(ends[0], POLLIN)) return 3;
              RepaintIfWanted();  // nothing to paint here; the repaint is done
              if (!WaitReady(ends[0], POLLIN)) return 4;
              return 0;
            }),
            0);
}
