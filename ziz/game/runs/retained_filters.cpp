/*
 * Takes a hold on each array filter of the given handler copies and releases it on destruction, so
 * the game must outlive this object.
 */
#include "ziz/game/runs/retained_filters.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

RetainedFilters::RetainedFilters(Game& game, const std::vector<EventHandler>& copies) : game_(game) {
  for (const EventHandler& h : copies)
    for (const HandlerFilter& f : h.filters)
      if (f.value.is_array()) {
        // Each retain adds one entry, so duplicates release evenly.
        script::retain_array(game_.arrays, f.value);
        held_.push_back(f.value);
      }
}

RetainedFilters::~RetainedFilters() {
  for (const script::ScriptValue& v : held_) script::release_value(game_.arrays, v);
}

}  // namespace ziz::game
