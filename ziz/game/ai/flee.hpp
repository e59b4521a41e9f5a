#pragma once
// Fleeing and sneaking actors.

#include <cstdint>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// Starts or restarts the actor's flight from the threat; a flight already
// under way keeps what ForceFlee gave it besides its refuge and destination.
// The actor says its "Flee" line to the threat.
void start_fleeing(Game& game, FormId actor, FormId threat, const Vec3& threat_position);

// Whether the flags of the actor's stored current package share a bit with
// the mask; it chooses no package.
bool current_package_has_flag(const Game& game, FormId actor, std::uint32_t mask);

// Whether an actor other than the player sneaks: forced, ordered, in
// combat, in flight to a refuge, following the sneaking player, or told to
// by its package.
bool actor_is_sneaking(const Game& game, FormId actor);

}  // namespace ziz::game
