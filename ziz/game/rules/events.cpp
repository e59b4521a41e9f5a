/*
 * Stamps each reported event with the current tick as it is stored.
 */
#include "ziz/game/rules/events.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

void record_event(Game& game, GameEvent event) {
  game.event_log.push_back(LoggedEvent{std::move(event), game.tick});
}

}  // namespace ziz::game
