#pragma once
// The bytes the heap holds for the program now, for tests that bound what a
// structure keeps or reserves: the sanitizer's count under ASan, else the C
// library's, small blocks and mapped ones alike; 0 on Windows, where such
// tests are skipped. And a way to hand the heap's free memory back to the
// system, for tests of what a structure does with memory not yet in.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZIZ_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIZ_HEAP_FROM_ASAN 1
#endif
#endif
#if defined(ZIZ_HEAP_FROM_ASAN)
// The sanitizer's allocator keeps the count (its header ships with clang only).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_purge_allocator();
#elif !defined(_WIN32)
#include <malloc.h>
#endif

namespace ziz::testing {

inline std::size_t heap_in_use() {
#if defined(ZIZ_HEAP_FROM_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
  return 0;
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// Gives the memory the heap holds free back to the system, so that the
// blocks taken next come fresh, their pages not in yet, whatever the tests
// before left freed; nothing on Windows.
inline void give_back_free_heap() {
#if defined(ZIZ_HEAP_FROM_ASAN)
  __sanitizer_purge_allocator();
#elif !defined(_WIN32)
  malloc_trim(0);
#endif
}

}  // namespace ziz::testing
