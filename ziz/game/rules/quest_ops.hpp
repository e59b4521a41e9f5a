#pragma once
// Quest bookkeeping of script runs that quest stages call.

#include <cstdint>
#include <optional>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The active quest's first displayed, uncompleted objective becomes the
// current one; nothing changes when there is none.
void refresh_current_objective(Game& game);
inline void quest_entry_mut(Game& game) { refresh_current_objective(game); }

// The quest becomes the active one: every setting counts as a change, and
// its current objective is looked up again.
void set_active_quest(Game& game, FormId quest);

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

// One target of an open objective of a quest: the reference the quest
// points the player to.
struct ObjectiveTarget {
  std::uint64_t position = 0;  // in the objective's target list
  FormId quest = 0;
  std::int32_t objective = 0;
  FormId target = 0;
  std::uint8_t ignores_locks = 0;  // the target entry's flag
  bool conditions_met = true;
  friend bool operator==(const ObjectiveTarget&, const ObjectiveTarget&) = default;
};

// The targets of the quest's displayed, uncompleted objectives (a co-op
// questline's own open objectives while one runs), in objective order:
// the targets a script set, else the record's, each with its record
// entry's conditions run on it; none for a quest the game data does not
// define.
std::vector<ObjectiveTarget> quest_objective_text(Game& game, FormId quest);

// The quest's first displayed, uncompleted objective.
std::optional<std::int32_t> current_objective_index(const Game& game, FormId quest);

}  // namespace ziz::game
