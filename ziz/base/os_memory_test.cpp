#include "ziz/base/os_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ziz {
namespace ZIZ_FILE_LOCAL {

// Advice never changes what memory holds: bytes written before it are still
// there, a block advised before it is filled fills as usual, and ranges too
// small or unaligned for a huge page are left alone.
TEST(OsMemory, HugePageAdviceKeepsContents) {
  std::vector<std::uint32_t> filled(3 << 20);  // 12 MiB: several whole huge pages
  for (std::size_t i = 0; i < filled.size(); ++i) filled[i] = static_cast<std::uint32_t>(i * 2654435761u);
  advise_huge_pages(filled.data(), filled.size() * sizeof(std::uint32_t));
  bool same = true;
  for (std::size_t i = 0; i < filled.size(); ++i) same = same && filled[i] == static_cast<std::uint32_t>(i * 2654435761u);
  EXPECT_TRUE(same);

  std::vector<std::uint8_t> fresh;
  fresh.reserve(5 << 20);
  advise_huge_pages(fresh.data(), fresh.capacity());
  fresh.assign(5 << 20, 0xA5);
  EXPECT_EQ(fresh.front(), 0xA5);
  EXPECT_EQ(fresh.back(), 0xA5);

  std::uint8_t small[100] = {1, 2, 3};
  advise_huge_pages(small + 1, 37);
  advise_huge_pages(nullptr, 0);
  EXPECT_EQ(small[2], 3);
}

// Prefaulting only makes pages present: what they hold stays, on the pages
// inside an unaligned range and on those it shares with its neighbours, and
// a block prefaulted before it is filled fills as usual.
TEST(OsMemory, PrefaultingKeepsContents) {
  std::vector<std::uint32_t> filled(1 << 18);  // 1 MiB
  for (std::size_t i = 0; i < filled.size(); ++i) filled[i] = static_cast<std::uint32_t>(i * 2654435761u);
  prefault_pages(filled.data() + 3, (filled.size() - 100) * sizeof(std::uint32_t));
  bool same = true;
  for (std::size_t i = 0; i < filled.size(); ++i) same = same && filled[i] == static_cast<std::uint32_t>(i * 2654435761u);
  EXPECT_TRUE(same);

  std::vector<std::uint8_t> fresh;
  fresh.reserve(300'001);
  prefault_pages(fresh.data(), fresh.capacity());
  fresh.assign(300'001, 0x5A);
  EXPECT_EQ(fresh.front(), 0x5A);
  EXPECT_EQ(fresh.back(), 0x5A);

  std::uint8_t small[100] = {1, 2, 3};
  prefault_pages(small + 1, 37);
  prefault_pages(nullptr, 0);
  EXPECT_EQ(small[2], 3);
}

// Huge pages lie on a 2 MiB boundary, whole, writable over their length;
// they come in only as touched, and go with the object they are moved to.
// Memory in use counts as in; a range of no whole page does, trivially.
TEST(OsMemory, HugePagesComeInAsTouchedAndGoWithTheirOwner) {
  EXPECT_EQ(HugePages::map(0).size(), 0u);
  EXPECT_EQ(HugePages::map(0).data(), nullptr);
  HugePages pages = HugePages::map(HugePages::PAGE_BYTES + 4096);
#if defined(__linux__)
  ASSERT_NE(pages.data(), nullptr);
#endif
  if (pages.data() == nullptr) GTEST_SKIP() << "no huge pages here";
  ASSERT_EQ(pages.size(), 2 * HugePages::PAGE_BYTES);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages.data()) % HugePages::PAGE_BYTES, 0u);
  EXPECT_FALSE(pages_resident(pages.data(), pages.size()));
  auto* bytes = reinterpret_cast<std::uint8_t*>(pages.data());
  for (std::size_t i = 0; i < pages.size(); i += 4096) bytes[i] = static_cast<std::uint8_t>(i >> 12);
  bytes[pages.size() - 1] = 0x77;
  EXPECT_TRUE(pages_resident(pages.data(), pages.size()));

  HugePages moved(std::move(pages));
  EXPECT_EQ(pages.data(), nullptr);  // NOLINT(bugprone-use-after-move): a moved-from object is empty
  EXPECT_EQ(pages.size(), 0u);
  HugePages other = HugePages::map(1);
  ASSERT_EQ(other.size(), HugePages::PAGE_BYTES);
  other = std::move(moved);  // its own pages go
  bytes = reinterpret_cast<std::uint8_t*>(other.data());
  EXPECT_EQ(bytes[HugePages::PAGE_BYTES + 3 * 4096], static_cast<std::uint8_t>(HugePages::PAGE_BYTES / 4096 + 3));
  EXPECT_EQ(bytes[2 * HugePages::PAGE_BYTES - 1], 0x77);

  std::vector<std::uint8_t> used(1 << 20, 1);
  EXPECT_TRUE(pages_resident(used.data(), used.size()));
  EXPECT_TRUE(pages_resident(used.data() + 1, 100));
}

// A block to be filled whole has its two stretches outside any whole huge
// page present at once, and nothing between them touched; a block that holds
// no whole huge page is left alone.
TEST(OsMemory, ABlockBackedWithHugePagesHasItsEdgesPresentAndItsMiddleUntouched) {
  constexpr std::size_t HUGE_PAGE = HugePages::PAGE_BYTES;
  HugePages pages = HugePages::map(4 * HUGE_PAGE);
  if (pages.data() == nullptr) GTEST_SKIP() << "no huge pages here";
  std::byte* const base = pages.data();
  prefault_pages(base + 3 * HUGE_PAGE, 4096);
  if (!pages_resident(base + 3 * HUGE_PAGE, 4096)) GTEST_SKIP() << "pages cannot be made present here";

  // From 1 MiB into the first huge page to 1 MiB into the third.
  back_with_huge_pages(base + HUGE_PAGE / 2, 2 * HUGE_PAGE);
  EXPECT_TRUE(pages_resident(base + HUGE_PAGE / 2, HUGE_PAGE / 2));
  EXPECT_TRUE(pages_resident(base + 2 * HUGE_PAGE, HUGE_PAGE / 2));
  EXPECT_FALSE(pages_resident(base + HUGE_PAGE, 4096));
  EXPECT_FALSE(pages_resident(base + 2 * HUGE_PAGE - 4096, 4096));

  HugePages small = HugePages::map(HUGE_PAGE);
  back_with_huge_pages(small.data() + 4096, HUGE_PAGE - 8192);
  EXPECT_FALSE(pages_resident(small.data() + 4096, 4096));
}

}  // namespace
}  // namespace ziz
