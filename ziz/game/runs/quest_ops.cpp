/*
 * Picks the active quest's current objective and logs a quest's completion. Without an active
 * quest, its progress entry or a fitting objective, the current objective stays as it was.
 */
#include "ziz/game/runs/quest_ops.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

void refresh_current_objective(Game& game) {
  if (!game.active_quest) return;
  auto quest = game.quests.find(*game.active_quest);
  if (quest == game.quests.end()) return;
  for (const auto& [index, flags] : quest->second.objectives) {
    if (flags.displayed && !flags.completed) {
      game.current_objective = index;
      return;
    }
  }
}

void quest_stage_done_entry(Game& game, FormId quest) { record_event(game, event::QuestCompleted{quest}); }

}  // namespace ziz::game
