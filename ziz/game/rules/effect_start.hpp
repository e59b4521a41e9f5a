#pragma once
// An active effect taking hold and letting go: its actor-value change
// applied by kind, taken back when it ends, and the dispel, cure and
// paralysis actions of its base effect's archetype.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Applies the entry's change: a Once change at once, a Modifier through the
// target's modifiers (the player's permanent pool for an unconditional
// worn enchantment; not at all while the chem it withdraws from is
// active), a PerSecond change by the per-second update later.
void start_active_effect(Game& game, std::uint32_t id);

// One change of an actor value, after the player's god mode and immortal
// mode: Health falls through damage, Rad Level and the three needs move
// their base the other way (never below 0), other values fall as damage,
// and a rise heals damage, spread over the limb conditions with `parts`.
void apply_effect_value_change(Game& game, FormId target, std::uint16_t code, double amount, bool parts,
                               std::optional<std::uint16_t> limb, std::optional<FormId> caster);

// Whether `apply_effect_value_change` with these arguments runs nothing
// beyond the values it changes (see `value_change_is_contained`): a loss of
// Health is a hit, which may kill, and a loss of Fatigue may knock the actor
// down.
bool effect_value_change_is_contained(const Game& game, FormId target, std::uint16_t code, double amount, bool parts,
                                      std::optional<std::uint16_t> limb);

// Takes back what a Modifier change put in force; the change stays on the
// entry with nothing applied. `at` is where the entry likely stands.
void take_back_effect_change(Game& game, std::uint32_t id, std::optional<std::size_t> at = std::nullopt);

// Dispel (2), paralysis (24), cure paralysis (30), cure addiction (31) and
// cure poison (32): the actions of the base effect's archetype.
void effect_archetype_actions(Game& game, std::uint32_t id);

// The actor's added spells that are addictions (equip type 10), in order.
std::vector<FormId> actor_addiction_spells(const Game& game, FormId actor);

}  // namespace ziz::game
