// Ending the run from deep inside unwinds to main through one exception type.
#pragma once

#include <string>

struct RunEnd {
  int code = 0;
  // The run ends through ShowUsage (its trace and, when asked for, the help box).
  bool via_usage = false;
  // Printed on standard error before the run ends (the run-time error report).
  std::string error;
  // The signal that asked the run to end (Ctrl-C is SIGINT), 0 for every
  // other end. The play loop takes such an end over: it saves as Q does,
  // or, for a Ctrl-C inside an editor dialogue, leaves only the dialogue.
  int signal = 0;

  static RunEnd Usage() { return RunEnd{0, true, {}, 0}; }
  static RunEnd Exit(int code) { return RunEnd{code, false, {}, 0}; }
  // Exit code 128 + the signal.
  static RunEnd Signalled(int sig) { return RunEnd{128 + sig, false, {}, sig}; }
  // "Runtime error NNN at Where."
  static RunEnd Runtime(int number, const std::string& where);
};

// The input has ended: the play loop treats it as Q.
struct EndOfInput {};
