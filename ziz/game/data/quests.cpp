/*
 * Flips a quest's running flag and logs the change; a repeated start or stop returns early and
 * logs nothing.
 */
#include "ziz/game/data/quests.hpp"

#include "ziz/game/runs/jg_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool quest_started(Game& game, FormId quest) {
  if (!game.data.quests.contains(quest)) return false;
  QuestProgress& progress = game.quests[quest];
  if (progress.running) return true;
  progress.running = true;
  record_event(game, event::QuestStarted{quest});
  return true;
}

void stop_quest(Game& game, FormId quest) {
  if (!game.data.quests.contains(quest)) return;
  QuestProgress& progress = game.quests[quest];
  if (!progress.running) return;
  // Cleared before the handlers run, so a handler that stops the quest again returns at the check
  // above.
  progress.running = false;
  record_event(game, event::QuestStopped{quest});
  run_quest_event_handlers(game, quest, 0);
}

}  // namespace ziz::game
