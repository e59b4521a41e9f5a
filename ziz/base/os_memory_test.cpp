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

}  // namespace
}  // namespace ziz
