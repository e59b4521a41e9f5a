#include "ziz/game/ai/targets.hpp"

#include <cmath>
#include <compare>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

float planar_distance(const Vec3& a, const Vec3& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

struct Place {
  FormId space = 0;
  Vec3 pos{};
};

// An exterior cell stands for its worldspace, an interior for itself.
std::optional<Place> place_of(const Game& game, FormId ref) {
  const sim::RefState* live = game.sim.live_ref(ref);
  if (live == nullptr || !live->cell) return std::nullopt;
  FormId space = *live->cell;
  if (game.sim.world_data != nullptr) space = sim::cell_worldspace(*game.sim.world_data, space).value_or(space);
  return Place{space, live->pos};
}

float distance(const Vec3& a, const Vec3& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

std::optional<std::pair<FormId, float>> nearest_player(const Game& game, FormId ref) {
  const std::optional<Place> here = place_of(game, ref);
  if (!here) return std::nullopt;
  std::optional<std::pair<FormId, float>> nearest;
  const auto consider = [&](FormId player) {
    const std::optional<Place> there = place_of(game, player);
    if (!there || there->space != here->space) return;
    const float d = distance(here->pos, there->pos);
    if (!nearest || d < nearest->second) nearest = {player, d};
  };
  consider(PLAYER_REF);
  for (const auto& [coop, slot] : game.coop_players) consider(coop);
  return nearest;
}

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
