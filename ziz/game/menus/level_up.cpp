/*
 * Runs a perk's condition list with the player as the reference and folds the results into one
 * answer; an absent or empty list passes without evaluation.
 */
#include "ziz/game/menus/level_up.hpp"

#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {

bool perk_requirements_met(Game& game, const snap::PerkData& perk) {
  if (!perk.conditions || perk.conditions->empty()) return true;
  return conditions_pass(evaluate_conditions(game, *perk.conditions, PLAYER_REF, std::nullopt, "trait requirement"));
}

}  // namespace ziz::game
