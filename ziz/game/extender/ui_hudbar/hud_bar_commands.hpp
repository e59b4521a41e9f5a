#pragma once
// The 33 "hudbar" commands of table entry 86.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames HUD_BAR_NAMES{
    "\x0c" "hudbarcreate" "\x0c" "hudbarexists" "\x0c" "hudbarsetpos" "\x0d" "hudbardestroy"
    "\x0d" "hudbarsetzoom" "\x0d" "hudbarsetsize" "\x0d" "hudbarsetitem" "\x0d" "hudbarshowbar"
    "\x0e" "hudbarsetalpha" "\x0e" "hudbarsetdepth" "\x0e" "hudbarsetcolor" "\x0f" "hudbarsetindent"
    "\x10" "hudbargetallbars" "\x10" "hudbargetvisible" "\x10" "hudbarsetvisible" "\x10" "hudbarsetsizealt"
    "\x10" "hudbarsettexture" "\x10" "hudbarsetautopos" "\x11" "hudbargetbartrait" "\x11" "hudbarsetbartrait"
    "\x11" "hudbarsetrotation" "\x11" "hudbarsetvaluemax" "\x11" "hudbarsetformlist" "\x12" "hudbargetdebuginfo"
    "\x12" "hudbarsettexttrait" "\x13" "hudbarsettextstring" "\x13" "hudbarsetmetertrait"
    "\x13" "hudbarsetvaluefloat" "\x14" "hudbardestroyallbars" "\x14" "hudbarsetsystemcolor"
    "\x15" "hudbargetdebuginfoall" "\x16" "hudbargetelementuipath" "\x18" "hudbarsetvaluepercentage"};
static_assert(HUD_BAR_NAMES.well_formed());

// None for a name that is no "hudbar" command; the name is lower case.
std::optional<script::CommandResult> hud_bar_command(Game& game, std::string_view name,
                                                     std::span<const script::ScriptValue> args);

}  // namespace ziz::game
