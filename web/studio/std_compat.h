// What the compiler's C++20 library for WebAssembly still lacks and the map
// code uses: std::jthread (which the module never starts, as it reads
// and checks on one thread), std::make_unique_for_overwrite and the
// ranges algorithms the map uses (std::ranges::all_of). Included before
// every file of the studio's module.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_jthread)
namespace std {  // NOLINT(cert-dcl58-cpp): the library's own names, where it has none

class jthread {
 public:
  template <class F, class... Args>
  explicit jthread(F&& f, Args&&... args)
      : thread_(std::forward<F>(f), std::forward<Args>(args)...) {}
  jthread(jthread&&) noexcept = default;
  jthread& operator=(jthread&&) noexcept = default;
  ~jthread() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  thread thread_;
};

template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
  return make_unique<T>(n);  // zeroed, which costs little at the module's sizes
}

}  // namespace std
#endif

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_ranges)
namespace std::ranges {  // NOLINT(cert-dcl58-cpp): as above

template <class Range, class Pred>
bool all_of(Range&& range, Pred pred) {
  return std::all_of(std::begin(range), std::end(range), pred);
}

}  // namespace std::ranges
#endif
