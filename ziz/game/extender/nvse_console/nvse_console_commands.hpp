#pragma once
// The extender's console commands: Console runs one console line, and the
// "con_" commands stand for single console commands. What they print goes
// to the game's console output while the console echo is on; their errors
// always do.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_console_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_console_command_list();
extern const CommandNames NVSE_CONSOLE_NAMES;

namespace nvse_console {
// An argument as the console reads it: a number in its shortest decimal
// form, a reference as eight upper-case hexadecimal digits, a text as it is;
// none for an array.
std::optional<std::string> value_text(const script::ScriptValue& value);
}  // namespace nvse_console

}  // namespace ziz::game
