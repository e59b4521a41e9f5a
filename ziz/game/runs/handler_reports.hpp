#pragma once
// A handler registration the game refuses because its list is full.

#include <string_view>
#include <utility>

#include "ziz/game/state/handler_list.hpp"

namespace ziz::game {

struct Game;

// Reports, once per game, that the list of `what` is full.
void report_full_handler_list(Game& game, std::string_view what);

// Appends a registration to the game's list of `what`; a full list takes
// none and says so once.
template <class T>
bool add_handler(Game& game, HandlerList<T>& list, T entry, std::string_view what) {
  if (list.push_back(std::move(entry))) return true;
  report_full_handler_list(game, what);
  return false;
}

}  // namespace ziz::game
