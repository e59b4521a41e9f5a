#include "ziz/game/extender/jip_shared/image_cache.hpp"

#include <gtest/gtest.h>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(ImageCache, OtherEntriesCountByteExactKeys) {
  const ImageCache cache{
      {{"menus\\a.dds", 0}, {100, 10}},
      {{"menus\\A.dds", 0}, {2, 3}},   // another path: letter case counts
      {{"menus\\a.dds", 1}, {5, 5}},   // another number
  };
  EXPECT_EQ(cached_pixels_except(cache, {"menus\\a.dds", 0}), 31u);
  EXPECT_EQ(cached_pixels_except(cache, {"none", 0}), 1031u);
  EXPECT_EQ(cached_pixels_except({}, {"none", 0}), 0u);
}

TEST(ImageCache, TheBudgetIsEightMegapixels) {
  const ImageCache full{{{"a", 0}, {4096, 2048}}};  // 8388608 pixels
  EXPECT_FALSE(image_cache_admits(full, {"b", 0}, {1, 1}));
  EXPECT_TRUE(image_cache_admits(full, {"b", 0}, {0, 5}));
  // Replacing the one entry: only the new image counts.
  EXPECT_TRUE(image_cache_admits(full, {"a", 0}, {4096, 2048}));
  EXPECT_FALSE(image_cache_admits(full, {"a", 0}, {4097, 2048}));
  const ImageCache nearly{{{"a", 0}, {4096, 2047}}};
  EXPECT_TRUE(image_cache_admits(nearly, {"b", 0}, {4096, 1}));
  EXPECT_FALSE(image_cache_admits(nearly, {"b", 0}, {4097, 1}));
}

TEST(ImageCache, AnOverflowingSumAnswersNone) {
  ImageCache huge;
  for (std::uint32_t i = 0; i < 5; ++i) huge[{"x", i}] = {0xFFFFFFFFu, 0x3FFFFFFFu};  // just under 2^62 each
  EXPECT_EQ(cached_pixels_except(huge, {"none", 0}), std::nullopt);
  EXPECT_FALSE(image_cache_admits(huge, {"none", 0}, {1, 1}));
  // Without one of them the other four fit.
  EXPECT_NE(cached_pixels_except(huge, {"x", 0}), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
