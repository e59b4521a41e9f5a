#pragma once
// The per-actor entry as the game first makes it for an actor.

#include "ziz/game/data/actor_entry.hpp"

namespace ziz::game {

// Whether the entry equals, member by member, a newly made one: nothing
// about the actor has been learnt or changed.
inline bool actor_entry_is_default(const ActorEntry& e) { return e == ActorEntry{}; }

}  // namespace ziz::game
