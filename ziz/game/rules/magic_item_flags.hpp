#pragma once
// The flags byte of a spell, an ingestible or an enchantment, with the
// game's record edits first.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Bit 0x10: the spell's area effects ignore line of sight.
inline constexpr std::uint8_t SPELL_AREA_IGNORES_LOS = 0x10;

// 0 for a form that is no spell; a "SPIT/flags" number edit under the id
// as given (held to 0..255, NaN 0), else the spell table's byte of the
// clone source.
std::uint8_t spell_flags(const Game& game, FormId form);

// The flags of an ALCH (its data with the "ENIT/flags" edit), a SPEL (as
// above) or an ENCH (an "ENIT/flags" number edit under the id as given,
// else the record's ENIT flags), after following clones; 0 for any other
// form.
std::uint8_t magic_item_flags(const Game& game, FormId form);

}  // namespace ziz::game
