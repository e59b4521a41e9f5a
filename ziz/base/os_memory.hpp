#pragma once
// Advice to the system about large blocks of memory the process is about to
// fill, and such blocks of huge pages of its own. Advice only: where the
// system takes none, nothing changes.

#include <cstddef>
#include <utility>

namespace ziz {

// Backs the whole 2 MiB pages that lie inside [p, p + bytes) with huge pages,
// so that filling a table of a hundred megabytes costs a few dozen page
// faults instead of tens of thousands. Call it before the block is touched.
void advise_huge_pages(void* p, std::size_t bytes) noexcept;

// Makes the whole pages inside [p, p + bytes) present and writable in one
// call, instead of a page fault at the first write to each: for a block
// about to be filled whole, such as a chunk of a pool.
void prefault_pages(void* p, std::size_t bytes) noexcept;

// For a block about to be filled whole: huge pages wherever a whole one
// fits, and the stretches at either end that lie outside any made present
// in one call each, where each of their 4 KiB pages (up to 2 MiB at either
// end) would come in by a fault of its own. A block too small to hold a
// huge page is left to fault in as it fills.
void back_with_huge_pages(void* p, std::size_t bytes) noexcept;

// Whether every whole page inside [p, p + bytes) is in memory already, so
// that filling it faults nothing in. False where the system cannot tell:
// the caller then treats it as fresh memory, which is never wrong.
bool pages_resident(const void* p, std::size_t bytes) noexcept;

// Fresh memory of whole 2 MiB huge pages at a 2 MiB boundary, each coming
// in at its first touch (a fault per 2 MiB rather than one per 4 KiB page;
// a page never touched takes no memory), for a pool that knows it is about
// to fill that much. Empty where the system gives none, off Linux among
// them. Unmapped with the object, so nothing may point into it after.
class HugePages {
 public:
  static constexpr std::size_t PAGE_BYTES = std::size_t{2} << 20;

  HugePages() = default;
  // `bytes` rounded up to whole huge pages; empty for none.
  static HugePages map(std::size_t bytes) noexcept;
  HugePages(HugePages&& o) noexcept : p_(std::exchange(o.p_, nullptr)), bytes_(std::exchange(o.bytes_, 0)) {}
  HugePages& operator=(HugePages&& o) noexcept {
    if (this != &o) {
      unmap();
      p_ = std::exchange(o.p_, nullptr);
      bytes_ = std::exchange(o.bytes_, 0);
    }
    return *this;
  }
  HugePages(const HugePages&) = delete;
  HugePages& operator=(const HugePages&) = delete;
  ~HugePages() { unmap(); }

  std::byte* data() const noexcept { return p_; }
  std::size_t size() const noexcept { return bytes_; }

 private:
  void unmap() noexcept;
  std::byte* p_ = nullptr;
  std::size_t bytes_ = 0;
};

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
