#pragma once
// Bringing a dead or fallen actor back: its death state cleared.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Clears the actor's death, knock-out, damage, last hits, furniture use and
// drawn weapon; without the animation its lost limbs grow back too.
void resurrect_actor(Game& game, FormId actor, bool animate);

}  // namespace ziz::game
