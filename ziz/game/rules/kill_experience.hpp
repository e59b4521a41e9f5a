#pragma once
// What a kill pays: the experience a victim is worth, how it is shared
// between the host player and the co-op guests, the recent hits by players
// that the sharing and the reward's health threshold rely on, and the level
// of an actor.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The player's level, an actor's own override, or its base's level (which
// may follow the player's).
double actor_level(const Game& game, FormId actor);

}  // namespace ziz::game
