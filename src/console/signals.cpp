#include "console/signals.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "console/run_end.h"

namespace {

// The modes saved at start and whether a key wait has the terminal in key
// mode; the signals caught.
struct TerminalHandle {
  bool saved = false;
  bool key_mode = false;
  termios modes{};
};
TerminalHandle g_terminal;
volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_signals_so_far = 0;
volatile std::sig_atomic_t g_stop = 0;     // Ctrl-Z
volatile std::sig_atomic_t g_resumed = 0;  // continued after a stop
volatile std::sig_atomic_t g_repaint = 0;  // resumed, or the window changed size
// How the screen is painted again; called from the waits, never a handler.
std::function<void()> g_repaint_screen;

void OnSignal(int sig) {
  g_signal = sig;
  // Only this handler writes it, and it runs once at a time: the run's
  // signals are held off while one of them is handled.
  g_signals_so_far = g_signals_so_far + 1;
}
void OnStop(int) {
  g_stop = 1;
}
void OnResume(int) {
  g_resumed = 1;
  g_repaint = 1;
}
void OnResize(int) {
  g_repaint = 1;
}

void Catch(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns and sees the flag
  ::sigaction(sig, &sa, nullptr);
}

bool IgnoredAtStart(int sig) {
  struct sigaction old {};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void EnterKeyMode() {
  termios raw = g_terminal.modes;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Ctrl-Z: the shell gets the terminal back in its normal mode, the program
// stops here, and on resume the caller takes its own mode again.
void Suspend() {
  g_stop = 0;
  RestoreTerminal();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  Catch(SIGTSTP, OnStop);
  g_resumed = 1;
  g_repaint = 1;
}

using Clock = std::chrono::steady_clock;

enum Due { kNone, kEnding, kAny };

// ppoll with the run's signals held off from the check of the flags to the
// poll, which lets them in again while it waits: a signal that came just
// before counts as one that comes during the wait. -1 with EINTR when a
// flag the caller acts on is set.
int PollHeld(pollfd* fds, nfds_t n, const timespec* timeout, Due due) {
  auto due_now = [due] {
    return due != kNone && (g_signal || (due == kAny && (g_stop || g_repaint)));
  };
  sigset_t held, old;
  sigemptyset(&held);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH})
    sigaddset(&held, sig);
  const bool masked = ::sigprocmask(SIG_BLOCK, &held, &old) == 0;
  int ready = -1, err = EINTR;
  if (!due_now()) {
    ready = ::ppoll(fds, n, timeout, masked ? &old : nullptr);
    err = errno;
  }
  if (masked) ::sigprocmask(SIG_SETMASK, &old, nullptr);
  // A signal held off until now has had its handler run: it cut the wait
  // short.
  if (due_now()) {
    ready = -1;
    err = EINTR;
  }
  errno = err;
  return ready;
}

}  // namespace

void InstallSignals() {
  if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &g_terminal.modes) == 0)
    g_terminal.saved = true;
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
    if (!IgnoredAtStart(sig)) Catch(sig, OnSignal);
  if (!IgnoredAtStart(SIGTSTP)) Catch(SIGTSTP, OnStop);
  Catch(SIGCONT, OnResume);
  if (!IgnoredAtStart(SIGWINCH)) Catch(SIGWINCH, OnResize);
  // A file over the size limit fails its write, and the failure is reported.
  ::signal(SIGXFSZ, SIG_IGN);
  // Output that nobody reads any more is dropped; the run goes on to its
  // end and saves as it would.
  ::signal(SIGPIPE, SIG_IGN);
}

void RaiseSignal(int sig) {
  OnSignal(sig);
}

bool TerminalModesSaved() {
  return g_terminal.saved;
}

void RestoreTerminal() {
  if (g_terminal.saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal.modes);
}

KeyMode::KeyMode() {
  EnterKeyMode();
  g_terminal.key_mode = true;
}

KeyMode::~KeyMode() {
  g_terminal.key_mode = false;
  RestoreTerminal();
}

double WaitScale() {
  const char* s = std::getenv("VORLAN_WAIT_SCALE");
  if (!s || !*s) return 1.0;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (*end || !(v >= 0)) return 1.0;
  return v;
}

void CheckSignals() {
  if (g_signal) throw RunEnd::Signalled(g_signal);
  if (g_stop) Suspend();
  if (g_resumed) {
    g_resumed = 0;
    if (g_terminal.key_mode) EnterKeyMode();
  }
  if (g_signal) throw RunEnd::Signalled(g_signal);
}

void TakeSignal() {
  g_signal = 0;
}

bool InterruptedRead() {
  if (g_signal) return true;
  if (g_stop) {
    termios now{};
    bool have = ::tcgetattr(STDIN_FILENO, &now) == 0;
    Suspend();
    g_resumed = 0;
    if (have) ::tcsetattr(STDIN_FILENO, TCSANOW, &now);
  }
  return g_signal != 0;
}

bool WaitReady(int fd, short events, bool ending_only) {
  pollfd p{fd, events, 0};
  int ready = PollHeld(&p, 1, nullptr, ending_only ? kEnding : kAny);
  return ready > 0 || (ready < 0 && errno != EINTR);
}

unsigned SignalsSoFar() {
  return static_cast<unsigned>(g_signals_so_far);
}

void SetRepaint(std::function<void()> repaint) {
  g_repaint_screen = std::move(repaint);
}

bool RepaintIfWanted() {
  if (!g_repaint) return false;
  g_repaint = 0;
  if (!g_repaint_screen) return false;
  g_repaint_screen();
  return true;
}

bool Wait(double ms, const WaitFor& what) {
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double, std::milli>(ms > 0 ? ms : 0));
  for (;;) {
    if (what.signals) {
      CheckSignals();
      RepaintIfWanted();
    }
    auto left = until - Clock::now();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (left <= Clock::duration::zero()) {
      // The time is up; input that came meanwhile still counts.
      return !(what.input && ::poll(&in, 1, 0) > 0);
    }
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    int ready =
        PollHeld(what.input ? &in : nullptr, what.input ? 1 : 0, &ts, what.signals ? kAny : kNone);
    if (ready > 0) return false;
    // A signal: acted on at the top of the loop. Any other failure of the
    // poll leaves a plain sleep for the time still left.
    if (ready < 0 && errno != EINTR) {
      timespec rest = ts;
      while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        if (what.signals) CheckSignals();
      }
      return true;
    }
  }
}
