#pragma once
// What an actor has equipped.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The form a temporary clone was copied from: the clone map followed to its
// end, as every record lookup of a clone follows it.
FormId clone_original(const Game& game, FormId item);

// Whether the item's base, clones followed, is a weapon.
bool is_weapon_base(const Game& game, FormId item);

// The first equipped stack of the actor's inventory whose base (clones
// followed) is a weapon; none without one, without an inventory, or when
// the world cannot give the actor a live state. The equipped list is
// sorted, so that is the weapon of the smallest id.
std::optional<FormId> has_equipped_weapon(Game& game, FormId actor);

}  // namespace ziz::game
