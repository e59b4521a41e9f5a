#pragma once
// Advice to the system about large blocks of memory the process is about to
// fill. Advice only: where the system takes none, nothing changes.

#include <cstddef>

namespace ziz {

// Backs the whole 2 MiB pages that lie inside [p, p + bytes) with huge pages,
// so that filling a table of a hundred megabytes costs a few dozen page
// faults instead of tens of thousands. Call it before the block is touched.
void advise_huge_pages(void* p, std::size_t bytes) noexcept;

// Makes the whole pages inside [p, p + bytes) present and writable in one
// call, instead of a page fault at the first write to each: for a block
// about to be filled whole, such as a chunk of a pool.
void prefault_pages(void* p, std::size_t bytes) noexcept;

// Starts bringing the cache line at `p` in, for a read soon after. Written
// as the instruction itself: the compiler drops its own prefetch built-in
// where the address takes a hash to work out.
inline void prefetch(const void* p) noexcept {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

}  // namespace ziz
