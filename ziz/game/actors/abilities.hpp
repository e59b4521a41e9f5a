#pragma once
// The abilities an actor carries: those of its race and of its base's
// actor effect list, written into its spells the first time game logic
// looks at them and again when its race changes; and the pass that brings
// every affected actor's abilities and perk effects in line after an
// item's object effect changed.

#include <cstdint>
#include <optional>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The abilities of the race's spell list, each after the clone rule, in
// list order; none for no race.
std::vector<FormId> race_abilities(const Game& game, std::optional<FormId> race);

// Gives the actor its base's and its race's abilities (an NPC also the
// head-cripple ability); after a race change, takes the old race's away
// (those the base gives stay) and ends their effects. An actor whose race
// comes from its base and that was given its abilities is left alone.
void grant_actor_abilities(Game& game, FormId reference);

// Every actor whose abilities or item effects may have changed gets its
// abilities, perk effects and ability effects brought in line, in id order;
// a pass started inside a pass does nothing.
void update_world_actors(Game& game);

}  // namespace ziz::game
