#pragma once
// The extender commands that read and write the settings and data files mods
// keep in the game's folders: INI files (read afresh or through the INI
// cache), JSON files, line and tab-separated text files, folder listings and
// a form-list dump. Arguments of the wrong kind never raise an error; the
// only error text is that of "readfromjson" for a file that is not JSON.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult mod_files_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> mod_files_command_list();
extern const CommandNames MOD_FILE_COMMAND_NAMES;

}  // namespace ziz::game
