#pragma once
// The aiming spread of an actor's equipped weapon as the game sees it: the
// world's spread computation over the game's weapon records, movement
// states, scope flag, actor values and the One111 weapon vectors.

#include <cstdint>
#include <utility>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// (spread, the weapon's minimum spread); (0, 0) without an equipped weapon.
std::pair<double, double> weapon_spread(Game& game, FormId actor);

}  // namespace ziz::game
