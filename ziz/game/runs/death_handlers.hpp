#pragma once
// The handlers of an actor's death, which run at once or, while a handler
// run is under way, once the outermost run ends.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The victim's "OnDeath" handlers, the died form-event handlers and its
// OnDeath block.
void death_handlers(Game& game, FormId victim, std::optional<FormId> killer);

// The dead actor is no longer a teammate; an actor without an entry keeps
// having none.
void forget_teammate(Game& game, FormId dead);

// The part of a death that waits while a handler run is under way: the
// victim's "OnDeath" handlers, the died form-event handlers and its OnDeath
// block run, then it is no longer a teammate. A killer of 0 is none.
void run_death_sequence(Game& game, FormId dead, FormId killer);

}  // namespace ziz::game
