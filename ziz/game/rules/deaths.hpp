#pragma once
// Deaths of actors: the kill itself and the events that follow it. While a
// handler run is under way the events wait for the outermost run to end.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Marks the actor dead by the killer and raises the JIP "ragdoll"; what
// follows the death runs at once, or waits while a handler run is under way.
void kill_actor(Game& game, FormId dead, std::optional<FormId> killer);

// What follows a death, at once or when the outermost handler run ends: the
// extender's "OnDeath" with the dead actor as receiver, and the actor is no
// longer unconscious. A killer of 0 is none.
void run_death_sequence(Game& game, FormId dead, FormId killer);

}  // namespace ziz::game
