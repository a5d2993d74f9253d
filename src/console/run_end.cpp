/*
 * Builds the run-time error end; number 5 is reported as 005, 1234 in full.
 */
#include "console/run_end.h"

#include <cstdio>

RunEnd RunEnd::Runtime(int number, const std::string& where) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return RunEnd{number, false, "Runtime error " + std::string(digits) + " at " + where + ".", 0};
}
