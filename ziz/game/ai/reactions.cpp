#include "ziz/game/ai/reactions.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

void count_reaction(Game& game, FormId speaker, FormId info) {
  if (game.said.emplace(speaker, info).second) ++game.said_counts[info];
}

}  // namespace ziz::game
