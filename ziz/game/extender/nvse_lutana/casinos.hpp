#pragma once
// Casino records as the game sees them: the game data's CSNO record until
// a script edits one.

#include <cstdint>
#include <optional>

#include "ziz/snap/gamedata/leveled.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// None when the id is no casino of the game data.
std::optional<snap::CasinoData> casino_record(const Game& game, FormId casino);

}  // namespace ziz::game
