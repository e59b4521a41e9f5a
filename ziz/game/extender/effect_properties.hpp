#pragma once
// Magic-effect fields that extender commands change at run time, read over
// the game data: the flags byte and the script of a script effect.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The game's flags override of the effect, else the game data's flags of
// the effect after the clone rule; none for an effect no table holds. The
// whole flags word: the override table holds bits 0 to 31.
std::optional<std::uint32_t> form_byte_property(const Game& game, FormId effect);

// For a script effect (archetype 1): the game's script override, else the
// effect's associated item after the clone rule; none for other effects.
std::optional<FormId> form_table_u32_property(const Game& game, FormId effect);

}  // namespace ziz::game
