#pragma once
// The extender's commands that read and change the game's INI settings by
// their "name:section" key. A change lives only in the game's setting table.

#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// GetNumericINISetting, SetNumericINISetting, GetStringIniSetting and
// SetStringIniSetting (names in lower case); not-mine for any other name.
script::CommandResult ini_setting_commands(Game& game, std::string_view name,
                                           const std::vector<script::ScriptValue>& args);

// The same, in the shape of an entry of the command-module table.
script::CommandResult ini_setting_module(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId receiver,
                                         const std::vector<script::ScriptValue>& args);

}  // namespace ziz::game
