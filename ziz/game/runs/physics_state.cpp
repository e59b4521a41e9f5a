/*
 * Fetches the physics state from the game's modules; the const overload leaves the game unchanged.
 */
#include "ziz/game/runs/physics_state.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

PhysicsState& physics_state(Game& game) { return game.modules.get<PhysicsState>(); }

const PhysicsState& physics_state(const Game& game) { return game.modules.get_or_empty<PhysicsState>(); }

}  // namespace ziz::game
