#pragma once
// A handler registration the game refuses because its list is full.

#include <string_view>

namespace ziz::game {

struct Game;

// Reports, once per game, that the list of `what` is full.
void report_full_handler_list(Game& game, std::string_view what);

}  // namespace ziz::game
