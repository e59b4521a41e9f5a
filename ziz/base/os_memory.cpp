/*
 * Asks Linux to back large blocks with huge pages, to bring pages in ahead of use and to tell
 * which are in memory; elsewhere the calls do nothing or report nothing. The range functions round
 * the start up and the end down, so only pages wholly inside the caller's block are touched.
 * Results of the advice calls are ignored, since a refusal leaves memory usable as it was.
 * HugePages owns a mapping of its own, made by map and released by unmap.
 */
#include "ziz/base/os_memory.hpp"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZIZ_OS_MEMORY_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ZIZ_OS_MEMORY_LSAN 1
#endif
#endif
#ifdef ZIZ_OS_MEMORY_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace ziz {

void advise_huge_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A 5 MiB block starting at 1 MiB rounds to 2 MiB through 6 MiB, so 4 MiB are advised; with no
  // whole huge page inside, last does not exceed first and nothing is asked.
  constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const std::uintptr_t last = (start + bytes) & ~(HUGE_PAGE - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void prefault_pages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__)
#if defined(MADV_POPULATE_WRITE)
  constexpr int POPULATE_WRITE = MADV_POPULATE_WRITE;
#else
  constexpr int POPULATE_WRITE = 23;  // since Linux 5.14; an older kernel refuses it, which changes nothing
#endif
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + bytes) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, POPULATE_WRITE);
#endif
}

void back_with_huge_pages(void* p, std::size_t bytes) noexcept {
  advise_huge_pages(p, bytes);
  constexpr std::uintptr_t HUGE_PAGE = HugePages::PAGE_BYTES;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t end = start + bytes;
  const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const std::uintptr_t last = end & ~(HUGE_PAGE - 1);
  // Without this return a 4 KiB block at 1 MiB would give first - start as 1 MiB and prefault far
  // past its own end.
  if (last <= first) return;
  // For a block from 1 MiB to 5 MiB these calls bring in 1 to 2 and 4 to 5 MiB. The middle stays
  // untouched so that its first writes can fault in whole huge pages.
  prefault_pages(p, first - start);
  prefault_pages(reinterpret_cast<void*>(last), end - last);
}

bool pages_resident([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__)
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + bytes) & ~(page - 1);
  constexpr std::size_t AT_ONCE = 64;  // pages asked about per call
  unsigned char in[AT_ONCE];
  // Each pass asks about up to 64 pages, which bounds the stack buffer: 200 pages take passes of
  // 64, 64, 64 and 8. A range with no whole page skips the loop and counts as resident.
  while (first < last) {
    const std::size_t pages = std::min<std::size_t>((last - first) / page, AT_ONCE);
    if (mincore(reinterpret_cast<void*>(first), pages * page, in) != 0) return false;
    for (std::size_t i = 0; i < pages; ++i)
      if ((in[i] & 1) == 0) return false;
    first += pages * page;
  }
  return true;
#else
  return false;
#endif
}

HugePages HugePages::map([[maybe_unused]] std::size_t bytes) noexcept {
  HugePages pages;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // The upper limit keeps the rounding and the spare huge page below from wrapping around.
  if (bytes == 0 || bytes > SIZE_MAX / 2) return pages;
  bytes = (bytes + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
  // Mapped with a huge page to spare, then trimmed to the 2 MiB boundary.
  void* raw = mmap(nullptr, bytes + PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return pages;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + PAGE_BYTES - 1) & ~(std::uintptr_t{PAGE_BYTES} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  // If the mapping starts 0.5 MiB past a boundary, 1.5 MiB go in front and 0.5 MiB here; if it
  // starts on one, the whole spare 2 MiB go here.
  if (const std::uintptr_t tail = start + PAGE_BYTES - aligned; tail > 0)
    munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#ifdef ZIZ_OS_MEMORY_LSAN
  // States kept here own heap memory: the leak check must see it held.
  __lsan_register_root_region(reinterpret_cast<void*>(aligned), bytes);
#endif
  pages.p_ = reinterpret_cast<std::byte*>(aligned);
  pages.bytes_ = bytes;
#endif
  return pages;
}

void HugePages::unmap() noexcept {
#if defined(__linux__)
  if (p_ != nullptr) {
#ifdef ZIZ_OS_MEMORY_LSAN
    // Unregistered before the unmapping, with the same address and length as registered, so the
    // leak check never scans memory that is gone.
    __lsan_unregister_root_region(p_, bytes_);
#endif
    munmap(p_, bytes_);
  }
#endif
  p_ = nullptr;
  bytes_ = 0;
}

}  // namespace ziz
