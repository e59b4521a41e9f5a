#include "ziz/game/rules/level_up.hpp"

#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {

bool trait_requirements_met(Game& game, FormId perk) {
  const snap::PerkData* record = perk_record(game, perk);
  if (record == nullptr || !record->conditions || record->conditions->empty()) return true;
  // A copy: the evaluation may run scripts that edit the perk.
  const auto conditions = *record->conditions;
  return conditions_pass(evaluate_conditions(game, conditions, PLAYER_REF, std::nullopt, "trait requirement"));
}

}  // namespace ziz::game
