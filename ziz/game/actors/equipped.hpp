#pragma once
// What an actor has equipped.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The first equipped stack of the actor's inventory whose base (clones
// followed) is a weapon; none without one, without an inventory, or when
// the world cannot give the actor a live state.
std::optional<FormId> has_equipped_weapon(Game& game, FormId actor);

}  // namespace ziz::game
