#include "ziz/game/ai/combat.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<FormId> combat_target_of(const Game& game, FormId actor) {
  auto it = game.awareness.find(actor);
  if (it == game.awareness.end()) return std::nullopt;
  return it->second.fighting;
}

bool is_in_combat(const Game& game, FormId actor) {
  if (actor != PLAYER_REF) return game.fighting.contains(actor);
  for (FormId other : game.fighting) {
    auto it = game.awareness.find(other);
    if (it == game.awareness.end()) continue;
    if (it->second.fighting == PLAYER_REF || it->second.targets.contains(PLAYER_REF)) return true;
  }
  return false;
}

}  // namespace ziz::game
