#include "console/memory_reserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Enough for the exception and the unwinding that carries it; under the
// allocator's mapping threshold, so that it goes back to the heap malloc
// draws on.
constexpr std::size_t kReserveBytes = std::size_t{64} * 1024;

// The process's one reserve: a new-handler takes no argument. Threads may
// run out at once; one of them gives it back.
std::atomic<void*> reserve{nullptr};

void GiveBackReserve() {
  std::set_new_handler(nullptr);
  std::free(reserve.exchange(nullptr));
  throw std::bad_alloc();
}

}  // namespace

bool HoldMemoryReserve() {
  if (reserve) return true;
  void* block = std::malloc(kReserveBytes);
  if (!block) return false;
  // Touched, so that the pages are there when they are needed.
  static_cast<volatile char*>(block)[0] = 0;
  reserve = block;
  std::set_new_handler(GiveBackReserve);
  return true;
}
