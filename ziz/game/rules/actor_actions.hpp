#pragma once
// The one scripted action an actor carries out, such as the weapon use that
// UseWeapon orders: stored with a fresh serial, and asked for by the rules
// that want to know whether an action is still in force.

#include <cstdint>

#include "ziz/game/state/records.hpp"

namespace ziz::game {

struct Game;

// An action's kind when it is bound to an AI package; a script's is 0.
inline constexpr std::uint32_t ACTION_BY_PACKAGE = 1;

// Replaces the actor's action; the action gets the next serial of the game.
void set_actor_action(Game& game, FormId actor, UseWeaponOrder action);

// The actor's action while it is in force: none once it is finished, and
// none for a package's action while the actor is committed to combat
// unless the package has flag bit 26.
const UseWeaponOrder* actor_action(const Game& game, FormId actor);

}  // namespace ziz::game
