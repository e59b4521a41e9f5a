#pragma once
// The ash pile an actor leaves when it is disintegrated.

#include <cstdint>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The ash pile base of a kind: kind 2 the second default pile, any other
// the first, each by editor id with the game's own form as fallback.
FormId ash_pile_form(const Game& game, std::int64_t kind);

// The actor's ash pile, made of `base` where the actor stands (facing its
// way) when it has none yet, and linked to it.
Result<FormId> attach_ash_pile(Game& game, FormId actor, FormId base);

}  // namespace ziz::game
