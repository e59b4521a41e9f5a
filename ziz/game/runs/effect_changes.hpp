#pragma once
// The value change of an active effect: taken back while the effect is
// inactive, put in force again when it becomes active, and the change an
// effect applies over time.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A modifier change in force is taken back from the target (from the
// permanent pool when it was applied there); the effect stays listed with
// nothing applied.
void revert_effect_change(Game& game, std::uint32_t effect_id);

// Puts the effect's change in force again: a modifier through the
// conversion's application, the other kinds as a change over time.
void reapply_effect_change(Game& game, std::uint32_t effect_id);

// One amount of change: a fall of Health or any other value is damage, a
// rise restores damage; Rad Level and the three needs move their base the
// other way, never below 0.
void apply_value_over_time(Game& game, FormId target, std::uint16_t code, double amount, bool parts,
                           std::optional<std::uint16_t> limb, std::optional<FormId> caster);

}  // namespace ziz::game
