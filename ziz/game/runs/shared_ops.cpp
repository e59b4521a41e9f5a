#include "ziz/game/runs/shared_ops.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::uint64_t count_shown_message(Game& game, std::string text, std::string icon, double seconds) {
  if (game.message_recording != 0)
    game.recorded_messages.push_back(ShownMessage{std::move(text), std::move(icon), seconds});
  if (game.shown_message_count == 0 && !game.messages_suppressed) game.message_deadline = game.time + 2.0;
  return ++game.shown_message_count;
}

}  // namespace ziz::game
