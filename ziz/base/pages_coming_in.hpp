#pragma once
// Fresh pages made present on another core while the caller fills them.

#include <atomic>
#include <cstddef>
#include <thread>

namespace ziz {

// Brings the whole pages of [p, p + bytes) in on a thread of its own, from
// the front, a huge page's stretch at a time, while the caller fills the
// block from the front too: the system zeroes the fresh pages there rather
// than at the caller's first write to each. The block must outlive the
// object, whose destructor stops the thread at its next stretch and waits
// for it. A block of fewer than two huge pages, or a system that takes no
// such advice or gives no thread, is left alone: its pages come in as they
// are touched. Bringing a page in never changes what it holds, so the
// caller's writes and the thread's meet nowhere.
class PagesComingIn {
 public:
  PagesComingIn() noexcept = default;
  PagesComingIn(void* p, std::size_t bytes) noexcept;
  PagesComingIn(const PagesComingIn&) = delete;
  PagesComingIn& operator=(const PagesComingIn&) = delete;
  ~PagesComingIn() { stop(); }

  // Stops the thread at its next stretch and waits for it.
  void stop() noexcept;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace ziz
