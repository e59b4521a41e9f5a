#pragma once
// Plain messages that scripts show, queued for the message menu.

#include <string_view>

namespace ziz::game {

struct Game;

// With message boxes on: a box without buttons joins the queue, and the
// message menu opens when no menu is open.
void queue_message_box(Game& game, std::string_view text);

}  // namespace ziz::game
