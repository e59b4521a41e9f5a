#include "ziz/base/pages_coming_in.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "ziz/base/os_memory.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

constexpr std::size_t HUGE_PAGE = HugePages::PAGE_BYTES;

std::uint32_t pattern(std::size_t i) { return static_cast<std::uint32_t>(i * 2654435761u); }

// Whether every page of the block comes in within a few seconds, untouched.
bool comes_in(const std::byte* p, std::size_t bytes) {
  for (int i = 0; i < 500; ++i) {
    if (pages_resident(p, bytes)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The pages come in without a touch, and bringing them in changes nothing
// they hold: neither what was written before nor what the caller writes
// meanwhile, from the front, where the thread also starts.
TEST(PagesComingIn, BringsABlockInWhileItIsFilledAndChangesNothingInIt) {
  HugePages pages = HugePages::map(8 * HUGE_PAGE);
  if (pages.data() == nullptr) GTEST_SKIP() << "no huge pages here";
  prefault_pages(pages.data() + 7 * HUGE_PAGE, 4096);
  if (!pages_resident(pages.data() + 7 * HUGE_PAGE, 4096)) GTEST_SKIP() << "pages cannot be made present here";

  auto* words = reinterpret_cast<std::uint32_t*>(pages.data());
  const std::size_t count = pages.size() / sizeof(std::uint32_t);
  // The last huge page filled before, every other written while the pages come in.
  const std::size_t before = count - HUGE_PAGE / sizeof(std::uint32_t);
  for (std::size_t i = before; i < count; ++i) words[i] = pattern(i);
  {
    PagesComingIn coming(pages.data(), pages.size());
    for (std::size_t i = 0; i < before; ++i) words[i] = pattern(i);
  }
  bool same = true;
  for (std::size_t i = 0; i < count; ++i) same = same && words[i] == pattern(i);
  EXPECT_TRUE(same);

  HugePages fresh = HugePages::map(4 * HUGE_PAGE);
  ASSERT_NE(fresh.data(), nullptr);
  PagesComingIn coming(fresh.data() + 4096, fresh.size() - 8192);
  EXPECT_TRUE(comes_in(fresh.data() + 4096, fresh.size() - 8192));
  coming.stop();
  coming.stop();  // stopping again waits for nothing
  EXPECT_EQ(fresh.data()[HUGE_PAGE + 5], std::byte{0});
}

// A block of fewer than two huge pages is left to come in as it is touched,
// and stopping what never started is nothing.
TEST(PagesComingIn, LeavesASmallBlockAlone) {
  HugePages pages = HugePages::map(2 * HUGE_PAGE);
  if (pages.data() == nullptr) GTEST_SKIP() << "no huge pages here";
  {
    PagesComingIn coming(pages.data(), 2 * HUGE_PAGE - 4096);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(pages_resident(pages.data(), 4096));
  PagesComingIn none;
  none.stop();
}

}  // namespace
}  // namespace ziz
