#pragma once
// Operations of script runs that loading a saved game calls.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "ziz/game/data/queries.hpp"
#include "ziz/game/state/snapshot.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

struct Game;

// "co-op player slot {} given twice" or "co-op player slot {}: slots are 2 to 4".
std::string check_coop_slots(const CoopSlotError& error);

// The actors whose saved awareness is Combat or Lost.
FormSet rebuild_after_load(const GameSnapshot& snapshot);

// Whether the actor is in a recent state toward the player: the pair table
// put it in state 2 less than 2 seconds ago while it is out of combat, or
// one of the AI's two sets holds it.
bool pair_state_recent(const Game& game, FormId actor);

// Re-derives the world's template-resolved bases of the placed actors. With
// `all` clear, actors whose live state holds an inventory of its own keep
// their resolved base.
void placed_refs_of(Game& game, bool all);
// As above, for the world's placed actors already found.
void placed_refs_of(Game& game, bool all, const sim::PlacedActors& placed_actors);

}  // namespace ziz::game
