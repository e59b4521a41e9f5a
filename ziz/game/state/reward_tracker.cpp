#include "ziz/game/state/reward_tracker.hpp"

#include <algorithm>
#include <cmath>

namespace ziz::game {

void add_xp(RewardTracker& t, std::uint64_t now, double xp, std::int32_t count) {
  if (t.enabled != 1) return;
  // A NaN or endless gain counts as none, as the award itself gives none.
  const bool gained = xp > 0 && std::isfinite(xp);
  if (!gained && count < 1) return;
  if (!gained) xp = 0;
  count = std::max(count, 0);
  if (!t.frames.empty()) {
    t.frames.back().xp += xp;
    t.frames.back().count += count;
  } else if (t.run_active) {
    if (t.run_gains.size() >= MAX_RUN_XP_GAINS) t.run_gains.pop_front();
    t.run_gains.push_back(RunXpGain{now, xp, t.run_tag, count});
  } else {
    t.recent.push_back(XpGain{now, xp, count});
  }
}

}  // namespace ziz::game
