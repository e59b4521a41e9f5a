#pragma once
// The value change of an active effect: taken back while the effect is
// inactive, put in force again when it becomes active.

#include <cstdint>

namespace ziz::game {

struct Game;

// A modifier change in force is taken back from the target (from the
// permanent pool when it was applied there); the effect stays listed with
// nothing applied.
void revert_effect_change(Game& game, std::uint32_t effect_id);

// Puts the effect's change in force again: a modifier through the
// conversion's application, the other kinds as one change of the value.
void reapply_effect_change(Game& game, std::uint32_t effect_id);

}  // namespace ziz::game
