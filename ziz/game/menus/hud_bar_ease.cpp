/*
 * Turns elapsed time into a clamped share and mixes the two ends by it.
 */
#include "ziz/game/menus/hud_bar_ease.hpp"

#include <algorithm>
#include <cmath>

namespace ziz::game {

double hud_bar_ease(double start, double end, double duration, std::uint8_t shape, double elapsed) {
  const auto lerp = [&](double k) { return start + (end - start) * std::clamp(k, 0.0, 1.0); };
  // The negated test also catches NaN. Shape 1 counts as finished, back at its start.
  if (!(duration > 0)) return shape == 1 ? start : end;
  const double p = elapsed / duration;
  switch (shape) {
    case 1: {
      // A duration of 6 rises for 1, holds until 5 and falls until 6.
      const double ramp = duration / 6;
      if (elapsed < ramp) return lerp(elapsed / ramp);
      if (elapsed < duration - ramp) return end;
      if (elapsed < duration) return lerp((duration - elapsed) / ramp);
      return start;
    }
    case 2: {
      // At p = 1.75, q is 0.75 and the share 0.5.
      const double q = p - std::trunc(p);
      return q < 0.5 ? lerp(2 * q) : lerp(2 * (1 - q));
    }
    case 3:
      return lerp(p - std::trunc(p));
    default:
      return lerp(p);
  }
}

}  // namespace ziz::game
