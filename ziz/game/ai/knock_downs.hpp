#pragma once
// Knock-downs: who can be knocked down, the record an actor keeps while it
// lies down with a priority between causes, and the pushes that throw
// actors.

#include <cstdint>

#include "ziz/game/state/actor_entry.hpp"
#include "ziz/game/state/knock_out_causes.hpp"
#include "ziz/game/state/records.hpp"

namespace ziz::game {

struct Game;

// Not a dead actor, nor the player in furniture, in a conversation or
// spared by god mode, nor a base flagged never to fall.
bool can_be_knocked_down(const Game& game, FormId actor);

// Records a knock-down of the actor for the cause; false when nothing new
// was recorded (the player for the causes essential and fatigue, a dead
// actor, or a cause that does not outrank the record already there, which
// only takes up a push). Bit 0 of `attacker_known` says `attacker` counts.
bool knock_down(Game& game, FormId actor, KnockOutCause cause, std::uint32_t attacker_known, FormId attacker,
                const PushImpulse& push);

// PushActorAway: throws the target away from the attacker with 30 times
// the force, at most 220 when it has a direction.
bool push_actor_away(Game& game, bool attacker_known, FormId attacker, FormId target, double force);

// The extender's push with a given direction and magnitude.
bool knock_down_by_command(Game& game, FormId actor, std::uint32_t attacker_known, FormId attacker, float dx,
                           float dy, float magnitude);

}  // namespace ziz::game
