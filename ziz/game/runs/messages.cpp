/*
 * Hands a script's plain message on as box 0 with an unknown button count.
 */
#include "ziz/game/runs/messages.hpp"

#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void queue_message_box(Game& game, std::string_view) { enqueue_message_box(game, 0, std::nullopt); }

}  // namespace ziz::game
