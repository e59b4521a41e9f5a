#pragma once
// Reporting a handler list that is full (the lists are handler_lists.hpp).

#include <string_view>

#include "ziz/game/state/handler_lists.hpp"

namespace ziz::game {

struct Game;

// Reports, once per game, that the list of `what` is full.
void report_full_handler_list(Game& game, std::string_view what);

}  // namespace ziz::game
