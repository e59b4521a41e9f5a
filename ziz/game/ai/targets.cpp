#include "ziz/game/ai/targets.hpp"

#include <cmath>
#include <compare>

namespace ziz::game {

namespace {

float planar_distance(const Vec3& a, const Vec3& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

std::optional<std::pair<FormId, TargetInfo>> preferred_target(const CombatState& state) {
  const std::pair<const FormId, TargetInfo>* best = nullptr;
  for (const auto& entry : state.targets) {
    if (entry.second.band != DetectionBand::Detected) continue;
    // Total order, so a NaN awareness sorts consistently; ties go to the later id.
    if (best == nullptr || std::strong_order(entry.second.value, best->second.value) >= 0) best = &entry;
  }
  if (best == nullptr) return std::nullopt;
  const auto result = [](const std::pair<const FormId, TargetInfo>& e) {
    return std::optional(std::pair<FormId, TargetInfo>(e.first, e.second));
  };
  if (!state.fighting) return result(*best);
  auto prev = state.targets.find(*state.fighting);
  if (prev == state.targets.end() || prev->second.band != DetectionBand::Detected) return result(*best);
  if (prev->second.value + 50.0 >= best->second.value) return result(*prev);
  if (!state.committed) return result(*best);
  if (!state.at) return result(*prev);
  const float d_best = planar_distance(best->second.at, *state.at);
  const float d_prev = planar_distance(prev->second.at, *state.at);
  return d_best < 0.5f * d_prev ? result(*best) : result(*prev);
}

}  // namespace ziz::game
