#pragma once
// The pixel budget of the UI's image cache: images are kept by (path,
// number) with their size, and a new one is refused once all of them
// together would pass 8388608 pixels.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace ziz::game {

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};
using ImageKey = std::pair<std::string, std::uint32_t>;
using ImageCache = std::map<ImageKey, ImageSize>;

inline constexpr std::uint64_t IMAGE_CACHE_PIXELS = 8388608;

// The pixels of every entry but the one under `key` (paths compared byte
// for byte); none when the sum does not fit 64 bits.
std::optional<std::uint64_t> cached_pixels_except(const ImageCache& cache, const ImageKey& key);
// Whether an image of that size under `key` keeps the cache within its
// budget (an entry it replaces does not count).
bool image_cache_admits(const ImageCache& cache, const ImageKey& key, ImageSize size);

}  // namespace ziz::game
