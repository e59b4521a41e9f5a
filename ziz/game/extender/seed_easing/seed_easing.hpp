#pragma once
// Table entry 56: seeded random numbers per script unit, easing curves by
// number, temporary allies and enemies, and the equipment, timer-handler,
// character and small commands of the same plugins.

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult seed_easing_commands(Game& game, const DispatchCall& call);

// The module's commands, and every name of the entry packed from them.
std::span<const ModuleCommand> seed_easing_command_list();
extern const CommandNames SEED_EASING_NAMES;

}  // namespace ziz::game
