// The studio's module runs on the page's one thread (WebAssembly built
// without threads), so the map's reader and checks take one worker, in
// place of the processor count console/posix/cpus.cpp asks the system for.
#include "console/cpus.h"

unsigned UsableCpus() {
  return 1;
}
