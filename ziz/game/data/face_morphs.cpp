/*
 * Blends two lists of morph values linearly, in double, narrowing each result to float.
 */
#include "ziz/game/data/face_morphs.hpp"

#include <algorithm>
#include <cmath>

namespace ziz::game {

std::vector<float> blend_face_morphs(float percent, std::span<const float> from, std::span<const float> to) {
  // `clamp` would let a NaN through, so it counts as 0 percent. At 25, {1} towards {3, 4} gives
  // {1.5, 1}.
  const double t = std::isnan(percent) ? 0.0 : std::clamp(static_cast<double>(percent) / 100.0, 0.0, 1.0);
  const std::size_t n = std::max(from.size(), to.size());
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = i < from.size() ? from[i] : 0.0;
    const double b = i < to.size() ? to[i] : 0.0;
    out[i] = static_cast<float>(a + (b - a) * t);
  }
  return out;
}

}  // namespace ziz::game
