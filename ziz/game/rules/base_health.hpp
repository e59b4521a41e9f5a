#pragma once
// The base Health of an actor from its level and Endurance.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// 100 when the reference's base or its stats base cannot be found.
double npc_base_health(Game& game, FormId ref);

}  // namespace ziz::game
