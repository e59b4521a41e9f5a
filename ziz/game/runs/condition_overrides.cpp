/*
 * Keeps the script-edited condition lists as a module of the game and looks them up by key.
 */
#include "ziz/game/runs/condition_overrides.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

ConditionOverrides& condition_overrides(Game& game) { return game.modules.get<ConditionOverrides>(); }

const ConditionOverrides& condition_overrides(const Game& game) {
  return game.modules.get_or_empty<ConditionOverrides>();
}

// The pointer leads into the map and lasts until its entry is erased.
const snap::ConditionList* edited_conditions(const Game& game, const ConditionKey& key) {
  const ConditionOverrides& overrides = condition_overrides(game);
  if (overrides.empty()) return nullptr;
  auto it = overrides.find(key);
  return it == overrides.end() ? nullptr : &it->second;
}

}  // namespace ziz::game
