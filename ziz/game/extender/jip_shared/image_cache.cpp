/*
 * Sums the pixels of the cached images and decides whether one more fits the budget, leaving out
 * the entry it would replace.
 */
#include "ziz/game/extender/jip_shared/image_cache.hpp"

#include <limits>

namespace ziz::game {

std::optional<std::uint64_t> cached_pixels_except(const ImageCache& cache, const ImageKey& key) {
  constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  for (const auto& [k, size] : cache) {
    if (k == key) continue;
    // Two 32-bit sides always fit 64 bits; only the sum can overflow.
    const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
    // Adding first would wrap around and hide the overflow.
    if (pixels > MAX - total) return std::nullopt;
    total += pixels;
  }
  return total;
}

bool image_cache_admits(const ImageCache& cache, const ImageKey& key, ImageSize size) {
  const std::optional<std::uint64_t> others = cached_pixels_except(cache, key);
  if (!others) return false;
  const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
  // The left test must run first: with pixels above the budget, the unsigned subtraction would
  // wrap to a huge allowance.
  return pixels <= IMAGE_CACHE_PIXELS && *others <= IMAGE_CACHE_PIXELS - pixels;
}

}  // namespace ziz::game
