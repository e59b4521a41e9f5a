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

// The bookkeeping of a newly completed quest.
void quest_stage_done_entry(Game& game, FormId quest);

}  // namespace ziz::game
