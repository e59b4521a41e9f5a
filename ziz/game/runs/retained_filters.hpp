#pragma once
// The array filters of handler copies, kept alive while the copies run: a
// handler may remove its own registration, and with it the last hold on a
// filter's array.

#include <vector>

#include "ziz/game/state/handlers.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

class RetainedFilters {
 public:
  RetainedFilters(Game& game, const std::vector<EventHandler>& copies);
  ~RetainedFilters();
  RetainedFilters(const RetainedFilters&) = delete;
  RetainedFilters& operator=(const RetainedFilters&) = delete;

 private:
  Game& game_;
  std::vector<script::ScriptValue> held_;
};

}  // namespace ziz::game
