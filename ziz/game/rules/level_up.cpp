#include "ziz/game/rules/level_up.hpp"

#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {

bool trait_requirements_met(Game& game, FormId perk) {
  // A script's edit of the perk's own list (first index -1) wins over the record's.
  const snap::ConditionList* list = edited_conditions(game, ConditionKey{2, perk, -1, 0});
  if (list == nullptr) {
    const snap::PerkData* record = perk_record(game, perk);
    if (record == nullptr || !record->conditions) return true;
    list = &*record->conditions;
  }
  if (list->empty()) return true;
  // A copy: the evaluation may run scripts that edit the perk.
  const snap::ConditionList conditions = *list;
  return conditions_pass(evaluate_conditions(game, conditions, PLAYER_REF, std::nullopt, "trait requirement"));
}

}  // namespace ziz::game
