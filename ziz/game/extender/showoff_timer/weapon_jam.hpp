#pragma once
// Whether a weapon can jam: a gun's animation type (3 to 9) with a positive
// jam time.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

bool weapon_can_jam(const Game& game, FormId weapon);

}  // namespace ziz::game
