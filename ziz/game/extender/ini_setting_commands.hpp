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

// The same, in the shape of an entry of the command-module table.
script::CommandResult ini_setting_module(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

// GetNumericINISetting and the other names of the module.
inline constexpr CommandNames INI_SETTING_COMMAND_NAMES{
    "\x14" "getnumericinisetting" "\x14" "setnumericinisetting" "\x13" "getstringinisetting" "\x13" "setstringinisetting"};
static_assert(INI_SETTING_COMMAND_NAMES.well_formed());

}  // namespace ziz::game
