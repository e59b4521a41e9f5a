#pragma once
// The destructible data a script may change: the game's edited copy, made
// from the game data's on the first change.

#include <cstdint>

namespace ziz::snap {
struct DestructionData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The form's edited copy, else a copy of its game data put into the
// game's edits; none when the form has no destructible data.
snap::DestructionData* destruction_data_mut(Game& game, FormId form);

}  // namespace ziz::game
