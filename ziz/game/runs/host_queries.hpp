#pragma once
// Two small operations the game code and the extender commands share: the
// actor values a change of one also reaches among the limb conditions, and
// a ray asked of the embedding host's collision world.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace ziz::game {

inline constexpr std::uint16_t FIRST_LIMB_CONDITION = 25;  // PerceptionCondition
inline constexpr std::uint16_t LAST_LIMB_CONDITION = 31;   // BrainCondition

// The (actor value, amount) pairs a change of `code` by `amount` spreads to:
// an other value is shared out over the seven limbs, a limb's change goes to
// the six others; with `to_target`, the whole goes to `target` instead (a
// limb's at least 100, and nothing for an amount not above 0).
std::vector<std::pair<std::uint16_t, double>> limb_condition_spread(std::uint16_t code, double amount, bool to_target,
                                                                    std::uint16_t target);

struct HostRayHit {
  bool hit = false;
  float distance = 0;  // from the start point
  friend bool operator==(const HostRayHit&, const HostRayHit&) = default;
};

// The ray through this thread's collision provider; no hit without one.
HostRayHit host_ray_cast(const std::array<float, 3>& from, const std::array<float, 3>& to, std::uint8_t filter);

}  // namespace ziz::game
