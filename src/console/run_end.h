// Ending the run from deep inside unwinds to main through one exception type.
#pragma once

#include <string>

struct RunEnd {
  int code = 0;
  // The run ends through ShowUsage (its trace and, when asked for, the help box).
  bool via_usage = false;
  // Printed on standard error before the run ends (the run-time error report).
  std::string error;

  static RunEnd Usage() { return RunEnd{0, true, {}}; }
  static RunEnd Exit(int code) { return RunEnd{code, false, {}}; }
  // "Runtime error NNN at Where."
  static RunEnd Runtime(int number, const std::string& where);
};

// The input has ended: the play loop treats it as Q.
struct EndOfInput {};
