#pragma once
// The TTW family's commands: waits inside a script block, ash piles, extra
// misc stats, terminal models, music state requests and an actor's eaten
// mark.

#include <span>
#include <string>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The key of an extra misc stat: its name lower-cased, read as UTF-8 when it
// is, else as windows-1252, so that the saved game can hold it.
std::string extra_misc_stat_key(std::string_view name);

script::CommandResult nvse_ttw_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_ttw_command_list();
extern const CommandNames NVSE_TTW_NAMES;

}  // namespace ziz::game
