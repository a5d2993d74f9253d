// Memory held back from the start of a run, so that running out of memory
// can still be reported. The C++ runtime makes each exception in memory of
// its own, and takes an emergency store for when that fails as it is
// loaded; under a small address space that store may be missing, and the
// std::bad_alloc that says memory ran out would then end the program by
// abort.
#pragma once

// Holds the reserve and has operator new give it back when memory runs out,
// just before it throws std::bad_alloc, once. False when even the reserve
// cannot be had: the program cannot start.
bool HoldMemoryReserve();
