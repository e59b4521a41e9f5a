#pragma once
// The "cacheui" commands of table entry 86: tiles registered under a mod's
// own numbers (or a script's key, for the "alt" names, which answer as the
// others do) and changed by number.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The names, packed from the module's list.
extern const CommandNames UI_CACHE_NAMES;

namespace ui_cache {

using script::CommandResult;

CommandResult cache_ui(Game& game, const DispatchCall& call);
CommandResult dump(Game& game, const DispatchCall& call);
CommandResult set_float(Game& game, const DispatchCall& call);
CommandResult set_range(Game& game, const DispatchCall& call);
CommandResult erase(Game& game, const DispatchCall& call);
CommandResult set_string(Game& game, const DispatchCall& call);
CommandResult gradual(Game& game, const DispatchCall& call);
CommandResult mod_float(Game& game, const DispatchCall& call);
CommandResult get_float(Game& game, const DispatchCall& call);
CommandResult range_mod(Game& game, const DispatchCall& call);
CommandResult get_string(Game& game, const DispatchCall& call);
CommandResult range_gradual(Game& game, const DispatchCall& call);
CommandResult gradual_delay(Game& game, const DispatchCall& call);
CommandResult string_reveal(Game& game, const DispatchCall& call);
CommandResult range_gradual_delay(Game& game, const DispatchCall& call);

}  // namespace ui_cache

}  // namespace ziz::game
