#include "ziz/game/runs/condition_overrides.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

ConditionOverrides& condition_overrides(Game& game) { return game.modules.get<ConditionOverrides>(); }

const ConditionOverrides& condition_overrides(const Game& game) {
  return game.modules.get_or_empty<ConditionOverrides>();
}

}  // namespace ziz::game
