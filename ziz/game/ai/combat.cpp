#include "ziz/game/ai/combat.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<FormId> combat_target_of(const Game& game, FormId actor) {
  auto it = game.awareness.find(actor);
  if (it == game.awareness.end()) return std::nullopt;
  return it->second.fighting;
}

}  // namespace ziz::game
