#pragma once
// How messages name an actor.

#include <cstdint>
#include <string>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// "the player", else the actor's label and its id as "0x" and eight digits.
std::string actor_text(const Game& game, FormId actor);

}  // namespace ziz::game
