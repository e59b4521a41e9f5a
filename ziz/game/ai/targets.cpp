/*
 * Finds which player is nearest to a reference, comparing only those in the same space. Each
 * reference is first reduced to a space and a position; a reference that is not live or has no
 * cell yields none and drops out.
 */
#include "ziz/game/ai/targets.hpp"

#include <cmath>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

struct Place {
  FormId space = 0;
  Vec3 pos{};
};

// An exterior cell stands for its worldspace, an interior for itself.
std::optional<Place> place_of(const Game& game, FormId ref) {
  const sim::RefState* live = game.sim.live_ref(ref);
  if (live == nullptr || !live->cell) return std::nullopt;
  FormId space = *live->cell;
  // Two exterior cells of one worldspace thus compare equal. Without world data each cell counts
  // as its own space.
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
    // A distance that is no number loses to any that is one.
    if (!nearest || d < nearest->second || (std::isnan(nearest->second) && !std::isnan(d))) nearest = {player, d};
  };
  // The player goes first and a later one must be strictly nearer, so ties keep the earlier. A
  // reference that is itself a player finds itself at distance 0.
  consider(PLAYER_REF);
  for (const auto& [coop, slot] : game.coop_players) consider(coop);
  return nearest;
}

}  // namespace ziz::game
