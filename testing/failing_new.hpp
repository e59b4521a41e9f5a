#pragma once
// The allocation-failure hook of a test program: while `allocations_left`
// is not negative, the allocation of this thread it counts down to throws
// `std::bad_alloc` (and the count goes back to -1); every other allocation
// of the program goes to the C library as usual. It replaces the program's
// `operator new`, so exactly one test file of a program includes it.

#include <cstdint>
#include <cstdlib>
#include <new>

namespace ziz::testing {
inline thread_local std::int64_t allocations_left = -1;
}  // namespace ziz::testing

void* operator new(std::size_t n) {
  if (ziz::testing::allocations_left == 0) {
    ziz::testing::allocations_left = -1;
    throw std::bad_alloc();
  }
  if (ziz::testing::allocations_left > 0) --ziz::testing::allocations_left;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
// Out of line: inlined into a caller, each `free` would stand against that
// caller's `operator new`, and g++ takes them for a mismatched pair.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
