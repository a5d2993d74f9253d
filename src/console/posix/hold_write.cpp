// The released programs' HoldWrite: no test switch, nothing held. This file
// holds nothing else, so that a program linking a HoldWrite of its own
// (vorlan_with_test_switches) never takes this one from the library.
#include "console/posix/hold_write.h"

void HoldWrite() {}
