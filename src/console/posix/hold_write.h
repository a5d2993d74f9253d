// The one test switch of the disk's writes. The program's own build holds
// nothing (hold_write.cpp); vorlan_with_test_switches links the test
// version (test_switches/hold_write.cpp) in its place, which holds every
// write for VORLAN_SLOW_WRITES milliseconds in its middle, so that a test
// can end the program while a file is being written.
#pragma once

void HoldWrite();
