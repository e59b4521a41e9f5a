#pragma once
// The extender's JSON commands: settings and data of scripts kept in JSON
// files under the game's root folder, or in the game's document cache.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_json_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref,
                                         std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_JSON_NAMES{
    "\x0d" "jsoncachefile"
    "\x17" "jsoncachefilefromstring"
    "\x0d" "jsonclosefile"
    "\x10" "jsonisfilecached"
    "\x0c" "jsontostring"
    "\x10" "jsongetvaluetype"
    "\x11" "jsongetvaluearray"
    "\x11" "jsonsetvaluefloat"
    "\x12" "jsonsetvaluestring"
    "\x14" "jsonappendvaluefloat"
    "\x15" "jsonappendvaluestring"
    "\x0c" "jsonclearkey"
    "\x0c" "jsonerasekey"
    "\x15" "jsonerasearrayelement"};
static_assert(NVSE_JSON_NAMES.well_formed());

}  // namespace ziz::game
