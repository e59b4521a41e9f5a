#pragma once
// The MCM commands of table entry 85: the options of "StartMenu/MCM"
// addressed by number, filled one by one or many at once, and its mod list.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The names, packed from the module's list.
extern const CommandNames MCM_NAMES;

namespace mcm {

using script::CommandResult;

CommandResult get_float(Game& game, const DispatchCall& call);
CommandResult set_float(Game& game, const DispatchCall& call);
CommandResult set_string(Game& game, const DispatchCall& call);
CommandResult set_float_mass(Game& game, const DispatchCall& call);
CommandResult set_string_mass(Game& game, const DispatchCall& call);
CommandResult set_mod_list(Game& game, const DispatchCall& call);
CommandResult get_list_width(Game& game, const DispatchCall& call);

}  // namespace mcm

}  // namespace ziz::game
