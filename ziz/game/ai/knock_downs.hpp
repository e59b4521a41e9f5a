#pragma once
// Knock-downs: the record an actor keeps while it lies down, with a
// priority between causes, and the actor whose Fatigue ran out.

#include <cstdint>
#include <optional>

#include "ziz/game/data/actor_entry.hpp"

namespace ziz::game {

struct Game;

// The names the game gives the causes.
const char* knock_cause_name(KnockOutCause cause);

// Records a knock-down of the actor for the cause; false when nothing new
// was recorded (the player for the causes essential and fatigue, a dead
// actor, or a cause that does not outrank the record already there).
bool knock_down(Game& game, FormId actor, KnockOutCause cause, std::optional<FormId> attacker);

// After the actor's Fatigue was damaged: knocks it down when the Fatigue
// has run out.
void limb_reaction(Game& game, FormId actor);

}  // namespace ziz::game
