#pragma once
// The SUP plugin's file commands: file sizes and times, spreadsheets, JSON
// files, QR-code images, screenshots and the load-order dump, beside the
// desktop and web commands, which have no desktop or network here and give
// fixed answers.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult sup_file_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> sup_file_command_list();
extern const CommandNames SUP_FILE_NAMES;

}  // namespace ziz::game
