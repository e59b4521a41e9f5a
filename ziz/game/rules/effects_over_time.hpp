#pragma once
// Active magic effects and timed area events over a span of passing time.

namespace ziz::game {

struct Game;

// Ages the active effects by `seconds` (> 0): withdrawal held back while
// its chem works, conditions re-evaluated, changes over time applied,
// update blocks run, and effects whose time is over ended.
void advance_active_effects(Game& game, double seconds);

// Ages the timed area events; those over or faded out leave the list.
void age_area_events(Game& game, double seconds);

}  // namespace ziz::game
