#pragma once
// Access to the per-actor runtime records of the actors map. An entry
// exists only for an actor that some operation changed; readers never
// create one and take the defaults when there is none.

#include <cstdint>

#include "ziz/game/state/actor_entry.hpp"

namespace ziz::game {

struct Game;

// The actor's entry for change, a default one inserted first when there is
// none. While the game tracks changed actors, the actor is added to them
// before the entry is handed out.
ActorEntry& actor_entry_mut(Game& game, FormId actor);

// The actor's entry, or null; never creates one.
const ActorEntry* actor_entry(const Game& game, FormId actor);

// The actor is alerted: its entry's own alert (SetAlert), or an alert of
// the game's alerted actors (SetAlertNS) that has not been cleared.
bool is_alerted(const Game& game, FormId actor);

// Adds the actor to the tracked changed actors, when tracking is on.
void touch_actor(Game& game, FormId actor);

// The player, or an enabled reference whose cell (the live one, else the
// placed one) is loaded.
bool present_actor(const Game& game, FormId reference);

}  // namespace ziz::game
