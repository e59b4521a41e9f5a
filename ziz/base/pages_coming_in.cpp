#include "ziz/base/pages_coming_in.hpp"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "ziz/base/os_memory.hpp"

namespace ziz {

PagesComingIn::PagesComingIn([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__)
  constexpr std::uintptr_t STRETCH = HugePages::PAGE_BYTES;
  if (bytes < 2 * STRETCH) return;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  try {
    thread_ = std::thread([this, start, end = start + bytes] {
      // Each call ends at a huge page's boundary: the system holds its lock
      // on the process's mappings through a call, and lets it go between,
      // for the caller's own mapping and unmapping.
      for (std::uintptr_t at = start; at < end && !stop_.load(std::memory_order_relaxed);) {
        const std::uintptr_t next = std::min(end, (at | (STRETCH - 1)) + 1);
        prefault_pages(reinterpret_cast<void*>(at), next - at);
        at = next;
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the pages come in as they are touched.
  }
#endif
}

void PagesComingIn::stop() noexcept {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

}  // namespace ziz
