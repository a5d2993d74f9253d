#include "map/threads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "console/cpus.h"
#include "console/memory_reserve.h"

unsigned MapThreads(unsigned most) {
  return std::clamp(UsableCpus(), 1u, std::max(most, 1u));
}

void OnThreads(unsigned threads, const std::function<void(unsigned)>& work) {
  std::vector<std::jthread> pool;
  try {
    pool.reserve(threads);
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work, i);
  } catch (const std::system_error&) {
    // No more threads: those started, and this one, do the work.
  } catch (const std::bad_alloc&) {
    // Running out gave the reserve back; held again, if there is room, for
    // the next time.
    HoldMemoryReserve();
  }
  work(0);
}
