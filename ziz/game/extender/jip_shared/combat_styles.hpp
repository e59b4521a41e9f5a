#pragma once
// A combat style's 64 numeric fields and its flags by the index of
// CSTY_FIELDS: a temporary copy of the style answers its own numbers unless
// the edit overlay holds one; any other style reads the overlay, then its
// record. Writers store an edited copy of the whole record.

#include <cstdint>

#include "ziz/game/actors/combat_style_fields.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// 0 above index 63 and for a form that is no combat style (after clones).
double combat_style_field_by_index(const Game& game, FormId style, std::uint64_t index);
// The CSTD flags word; 0 for a form that is no combat style.
std::uint64_t combat_style_flags(const Game& game, FormId style);
// Sets the record's flag field that the flags-word bit stands for (bits 0-2
// and 4-8; bit 3 has none) to the byte. False when there is no such style.
bool set_combat_style_flag(Game& game, FormId style, std::uint32_t bit, std::uint8_t value);
// Writes the value through the row's setter. False when there is no such style.
bool set_combat_style_trait(Game& game, FormId style, const CombatStyleField& row, double value);

}  // namespace ziz::game
