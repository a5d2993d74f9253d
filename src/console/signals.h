// The run's signals, the terminal's modes as they were at start, and the one
// wait that every pause, note and held write goes through. The handlers only
// set flags; the reads and waits act on them.
#pragma once

#include <functional>

// Saves the terminal's modes when standard input is one, and installs the
// handlers: each only for a signal that was not ignored when the program
// started (under nohup, in a background job), so such a signal stays
// ignored. Called once, when the terminal opens.
void InstallSignals();

// What a signal's handler does, for a console whose keys stand for signals
// (the web edition's Ctrl+C): the next check ends the run as the signal
// would. RaiseSignal(0) takes it back, for a console that runs the program
// again in the same process.
void RaiseSignal(int sig);

// True when the modes were saved at start: standard input is a terminal.
bool TerminalModesSaved();

// Puts the terminal back into the mode it had at start (safe to repeat).
void RestoreTerminal();

// Non-canonical mode without echo, one key at a time, for as long as the
// object lives; taken again after a resume from Ctrl-Z.
class KeyMode {
 public:
  KeyMode();
  ~KeyMode();
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;
};

// VORLAN_WAIT_SCALE: a non-negative decimal, 1 when unset or unreadable.
double WaitScale();

// Throws RunEnd::Signalled when a signal has asked the run to end.
// A Ctrl-Z stops the program here with the terminal restored; the run goes
// on after the resume.
void CheckSignals();

// The run has taken over the signal that CheckSignals threw: the saves that
// follow run as they would after Q (a lock is waited for), and only a new
// signal cuts them short.
void TakeSignal();

// For reads made outside the terminal's own loop (the line editor): true
// when a signal asks the run to end; a Ctrl-Z stops the program here with
// the terminal restored, and the read goes on after the resume in the modes
// it had.
bool InterruptedRead();

// Waits until the descriptor is ready for the events (POLLIN, POLLOUT),
// or until a signal comes: true when ready, false when a signal asks the
// run to end or (unless ending_only) a stop or a repaint is due. A signal
// that came before the call counts as one that comes during it, so none is
// missed between a check and the wait. Any other failure of the poll counts
// as ready: the read or write that follows reports it.
bool WaitReady(int fd, short events, bool ending_only = false);

// How many signals that end the run (or leave a dialogue) have come so far,
// those taken over included.
unsigned SignalsSoFar();

// After a resume from a stop or a change of the window's size, what is on
// the screen may be gone. The terminal says once how to paint it again;
// RepaintIfWanted paints it when a resume or a resize came since the last
// time, and says whether it did. Every wait and read calls it.
void SetRepaint(std::function<void()> repaint);
bool RepaintIfWanted();

struct WaitFor {
  // End early, returning false, when standard input has something to read
  // (left unread). Only meaningful on a terminal in key mode.
  bool input = false;
  // False for a wait that stands for work in progress (a write): a signal
  // then waits until after it instead of ending it (and the screen is not
  // painted meanwhile).
  bool signals = true;
};

// Waits ms real milliseconds. True when the whole time has passed, false
// when input ended it early. With `signals`, a signal that ends the run cuts
// it short and throws RunEnd.
bool Wait(double ms, const WaitFor& what = {});
