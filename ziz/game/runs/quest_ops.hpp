#pragma once
// Quest bookkeeping of script runs that quest stages call.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The active quest's first displayed, uncompleted objective becomes the
// current one; nothing changes when there is none.
void refresh_current_objective(Game& game);
inline void quest_entry_mut(Game& game) { refresh_current_objective(game); }

// Changes an objective's displayed and completed flags (0 or 1; 2 leaves a
// flag as it is), raising the ShowOff objective events before the flags are
// written. False when the game data defines no such quest or objective.
bool set_objective_state(Game& game, FormId quest, std::int32_t objective, std::uint8_t displayed,
                         std::uint8_t completed);

// The bookkeeping of a newly completed quest: the quests-completed
// statistic and its challenges, the changed forms (when kept), the game
// event, the recent events, and the JohnnyGuitar quest-completed handlers.
void completed_quest_entry(Game& game, FormId quest);
// The same, as the quest-stage results call it.
void quest_stage_done_entry(Game& game, FormId quest);

}  // namespace ziz::game
