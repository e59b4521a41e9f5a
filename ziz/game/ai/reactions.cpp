#include "ziz/game/ai/reactions.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

void forget_combat_actor(Game& game, FormId actor) { game.flee_states.erase(actor); }

bool record_said_info(Game& game, FormId speaker, FormId info) {
  if (!game.said.emplace(speaker, info).second) return false;
  ++game.said_counts[info];
  return true;
}

}  // namespace ziz::game
