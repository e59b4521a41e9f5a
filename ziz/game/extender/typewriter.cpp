/*
 * Turns an entry's elapsed time into one alpha per character: a character's start time is its
 * reveal order's share of the spread, and its opacity from there is a hard step or a linear ramp.
 */
#include "ziz/game/extender/typewriter.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace ziz::game {

bool typewriter_step(double now, const TypewriterEntry& entry, std::vector<std::pair<std::string, double>>& out) {
  const std::size_t n = entry.reveal_order.size();
  const double c = static_cast<double>(std::max<std::size_t>(n, 1));
  const double elapsed = now - entry.start;
  // There and back: the characters appear over the first half and go over
  // the second.
  const double spread = entry.there_and_back ? entry.duration / 2 : entry.duration;
  const double half = entry.duration / 2;
  const double fade = entry.fade;
  // Divides by the fade, so it is called only where the fade is above zero.
  auto ramp = [&](double x) { return std::clamp(x / fade, 0.0, 1.0); };
  for (std::size_t i = 0; i < n; ++i) {
    // With orders 0, 1, 2 over 3 seconds the starts are 0, 1 and 2.
    const double t = static_cast<double>(entry.reveal_order[i]) * spread / c;
    const double shown = elapsed >= t ? 1 : 0;
    double o = 0;
    if (entry.there_and_back && elapsed > half)
      o = fade <= 0 ? shown - (elapsed - half >= t ? 1 : 0) : ramp(elapsed - t) - ramp(elapsed - half - t);
    else
      o = fade <= 0 ? shown : ramp(elapsed - t);
    const double alpha = std::round((entry.inverted ? 1 - o : o) * 255);
    out.emplace_back(fmt::format("{}_TA{}", entry.tile_path, i), alpha);
  }
  return elapsed < entry.duration + fade;
}

}  // namespace ziz::game
