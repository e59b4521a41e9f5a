/*
 * Builds an actor's text from its form label and id, padded so that 0x1A2B reads 0x00001A2B;
 * PLAYER_REF skips both.
 */
#include "ziz/game/rules/actor_text.hpp"

#include <fmt/format.h>

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::string actor_text(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return "the player";
  return fmt::format("{} 0x{:08X}", form_label(game.data, actor), actor);
}

}  // namespace ziz::game
