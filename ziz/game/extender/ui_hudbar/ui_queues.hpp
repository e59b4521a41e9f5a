#pragma once
// The "cui" commands of table entry 86: short number lists a mod keeps under
// numbers of its own.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The names, packed from the module's list.
extern const CommandNames UI_QUEUE_NAMES;

namespace ui_queue {

using script::CommandResult;

CommandResult create_queue(Game& game, const DispatchCall& call);
CommandResult queue_float(Game& game, const DispatchCall& call);
CommandResult queue_cycle(Game& game, const DispatchCall& call);
CommandResult get_queue(Game& game, const DispatchCall& call);
CommandResult get_queue_size(Game& game, const DispatchCall& call);

}  // namespace ui_queue

}  // namespace ziz::game
