#pragma once
// The flags byte of a spell, with the game's record edits first.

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

}  // namespace ziz::game
