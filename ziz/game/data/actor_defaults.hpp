#pragma once
// The per-actor entry as the game first makes it for an actor;
// `actor_entry_is_default` (beside the entry) tells whether an entry still
// equals it.

#include "ziz/game/data/actor_entry.hpp"
