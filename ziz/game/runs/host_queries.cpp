/*
 * Works out how a change to one actor value spreads over the limb conditions, and measures how far
 * a ray travels before it hits. The spread is pure arithmetic on its arguments and lists limbs in
 * ascending order. The ray goes to the thread's provider, and the hit point that comes back is
 * reduced to a distance.
 */
#include "ziz/game/runs/host_queries.hpp"

#include <cmath>
#include <optional>

#include "ziz/game/runs/nested.hpp"

namespace ziz::game {

std::vector<std::pair<std::uint16_t, double>> limb_condition_spread(std::uint16_t code, double amount, bool to_target,
                                                                    std::uint16_t target) {
  const bool limb = code >= FIRST_LIMB_CONDITION && code <= LAST_LIMB_CONDITION;
  std::vector<std::pair<std::uint16_t, double>> out;
  if (!limb && to_target) {
    out.emplace_back(target, amount);
  } else if (!limb) {
    // Each limb gets a sixth of the amount, so 60 gives seven entries of 10.
    for (std::uint16_t c = FIRST_LIMB_CONDITION; c <= LAST_LIMB_CONDITION; ++c)
      out.emplace_back(c, amount * 0.16666666666666666);
  } else if (!to_target) {
    for (std::uint16_t c = FIRST_LIMB_CONDITION; c <= LAST_LIMB_CONDITION; ++c)
      if (c != code) out.emplace_back(c, amount);
  } else if (amount > 0) {
    // An amount of 30 is raised to 100 and 250 stays as it is; zero, negative and NaN amounts fail
    // the test above and leave the list empty.
    out.emplace_back(target, std::max(amount, 100.0));
  }
  return out;
}

HostRayHit host_ray_cast(const std::array<float, 3>& from, const std::array<float, 3>& to, std::uint8_t filter) {
  const std::optional<RayHit> hit = cast_ray(from, to, filter);
  if (!hit) return {};
  // Widening to double before subtracting keeps float rounding out of the squares and their sum.
  const double dx = static_cast<double>(hit->point[0]) - from[0];
  const double dy = static_cast<double>(hit->point[1]) - from[1];
  const double dz = static_cast<double>(hit->point[2]) - from[2];
  return {true, static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz))};
}

}  // namespace ziz::game
