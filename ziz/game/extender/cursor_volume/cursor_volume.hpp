#pragma once
// Table entry 45: JIP LN interface commands: the cursor in and out of
// menus, the HUD cursor, closing menus, font files, system colours, sound
// volumes, hotkey items, the Pip-Boy radio, the enemy health target,
// switched-off interactions, a reference's position as an array, and four
// remembered toggles.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult cursor_volume_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

// The display's width and height: the size set at run time, else the
// "iSize W" and "iSize H" display settings when both are above 0, else
// 1280 by 720.
std::pair<double, double> display_size(Game& game);
// Menu units to screen units: the display height over 960, the height
// taken at least 1.
double menu_scale(Game& game);

inline constexpr CommandNames CURSOR_VOLUME_NAMES{
    "\x08" "getposex" "\x0c" "getcursorpos" "\x0c" "setcursorpos" "\x0f" "togglehudcursor"
    "\x0f" "closeactivemenu" "\x0b" "setfontfile" "\x0e" "setsystemcolor" "\x0d" "getgamevolume"
    "\x0d" "setgamevolume" "\x0e" "getpipboyradio" "\x14" "getenemyhealthtarget" "\x10" "gethotkeyitemref"
    "\x10" "sethotkeyitemref" "\x1a" "setinteractiondisabledtype" "\x1a" "getinteractiondisabledtype"
    "\x11" "togglevanitywheel" "\x15" "togglecameracollision" "\x13" "togglemousemovement"
    "\x12" "toggleimmortalmode"};
static_assert(CURSOR_VOLUME_NAMES.well_formed());

}  // namespace ziz::game
