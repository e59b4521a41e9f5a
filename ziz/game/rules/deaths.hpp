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
// An actor already dead is left as it is.
void kill_actor(Game& game, FormId dead, std::optional<FormId> killer);

// What follows a death, at once or when the outermost handler run ends: the
// extender's "OnDeath" with the dead actor as receiver, the kill
// statistics, the actor noted as changed and its teammate flag cleared. A
// killer of 0 is none.
void run_death_sequence(Game& game, FormId dead, FormId killer);

// The statistics of a death (kind 1, with the dead actor) or of a completed
// quest (kind 2): the JohnnyGuitar handlers of that kind of form event.
void record_kill_stats(Game& game, std::uint8_t kind, FormId form);

}  // namespace ziz::game
