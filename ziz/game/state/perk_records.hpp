#pragma once
// The perk record of an id: the game's own copy (edited or made during
// play) first, else the game data's.

#include <cstdint>

namespace ziz::snap {
struct PerkData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Null when neither the game nor the game data has the perk.
const snap::PerkData* perk_record(const Game& game, FormId perk);

}  // namespace ziz::game
