// HoldWrite for vorlan_with_test_switches only: VORLAN_SLOW_WRITES=ms holds
// every write that long in its middle, so that a test can kill the program
// while a file is being written.
#include "console/posix/hold_write.h"

#include <cstdlib>

#include "console/signals.h"

void HoldWrite() {
  const char* v = std::getenv("VORLAN_SLOW_WRITES");
  long ms = v ? std::atol(v) : 0;
  if (ms <= 0) return;
  // A write in progress: a signal waits until after it, as for a real one.
  WaitFor held;
  held.signals = false;
  Wait(static_cast<double>(ms), held);
}
