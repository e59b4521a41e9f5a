#pragma once
// The AX variables: named lists of script values kept in the game, global
// or owned by one reference, and the nine "ax_" commands over them.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult ax_set(Game& game, const DispatchCall& call);
script::CommandResult ax_get(Game& game, const DispatchCall& call);
script::CommandResult ax_get_type(Game& game, const DispatchCall& call);
script::CommandResult ax_erase(Game& game, const DispatchCall& call);
script::CommandResult ax_exists(Game& game, const DispatchCall& call);
script::CommandResult ax_size(Game& game, const DispatchCall& call);
script::CommandResult ax_find(Game& game, const DispatchCall& call);
script::CommandResult ax_null(Game& game, const DispatchCall& call);
script::CommandResult ax_dump(Game& game, const DispatchCall& call);

}  // namespace ziz::game
