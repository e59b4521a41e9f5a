#pragma once
// Questions about an actor: the combat style that governs it now, and
// whether it is a teammate (a living one) of the player.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Its current package's style, else the one set on it in the game, else its
// base record's; each only when the game data defines that style. The id is
// the one the package, entry or record holds.
std::optional<FormId> actor_combat_style(const Game& game, FormId actor);

// The teammate flag of the actor's entry; false without one.
bool is_teammate(const Game& game, FormId actor);

// Never the player; an actor made a teammate that is not dead.
bool is_living_teammate(const Game& game, FormId actor);

}  // namespace ziz::game
