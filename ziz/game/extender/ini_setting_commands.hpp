#pragma once
// The extender's commands that read and change the game's INI settings by
// their "name:section" key. A change lives only in the game's setting table.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// GetNumericINISetting, SetNumericINISetting, GetStringIniSetting and
// SetStringIniSetting (names in lower case); not-mine for any other name.
script::CommandResult ini_setting_commands(Game& game, std::string_view name,
                                           std::span<const script::ScriptValue> args);

// The same, as a module of the command table.
script::CommandResult ini_setting_module(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> ini_setting_command_list();
extern const CommandNames INI_SETTING_COMMAND_NAMES;

}  // namespace ziz::game
