#pragma once
// Table entry 26: a race flag, the animations, timer and flags of idle
// markers, the weather lists of regions with their override flag and
// priority, and the members of a faction. Regions and idle markers are
// copied from the game data at their first edit.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg4_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_JG4_NAMES{
    "\x0b" "setraceflag" "\x17" "getidlemarkeranimations" "\x17" "setidlemarkeranimations"
    "\x16" "setidlemarkeranimation" "\x19" "getidlemarkertraitnumeric" "\x19" "setidlemarkertraitnumeric"
    "\x10" "addregionweather" "\x13" "removeregionweather" "\x13" "clearregionweathers"
    "\x11" "getregionweathers" "\x11" "isweatherinregion" "\x17" "getnthregionweathertype"
    "\x19" "getnthregionweatherchance" "\x19" "getnthregionweatherglobal" "\x18" "getregionweatheroverride"
    "\x18" "setregionweatheroverride" "\x18" "getregionweatherpriority" "\x18" "setregionweatherpriority"
    "\x11" "getfactionmembers"};
static_assert(NVSE_JG4_NAMES.well_formed());

}  // namespace ziz::game
