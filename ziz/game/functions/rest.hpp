#pragma once
// The rest rules that extender commands ask too.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whether the actor is hostile to the player: the crime state runs out
// first, and a ghost player is hostile to no one.
bool is_hostile_to_player(Game& game, FormId actor);

}  // namespace ziz::game
