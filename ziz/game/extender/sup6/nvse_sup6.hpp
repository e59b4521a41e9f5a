#pragma once
// The SUP plugin's interface commands: cursor traits set at once or eased
// over time, screen and font traits, on-screen debug texts, the mouse, the
// lockpick menu, the grenade hold time and the HUD visibility flags.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames NVSE_SUP6_NAMES{
    "\x0e" "getcursortrait" "\x0e" "setcursortrait" "\x15" "setcursortraitgradual"
    "\x0e" "getscreentrait" "\x0c" "getfonttrait" "\x0a" "getpctrait"
    "\x0e" "getmodtraitstr" "\x0f" "debugtextcreate" "\x0f" "debugtextexists"
    "\x10" "debugtextdestroy" "\x0f" "debugtextsetpos" "\x10" "debugtextsetzoom"
    "\x12" "debugtextsetstring" "\x10" "getmouseposition" "\x10" "getmousemovement"
    "\x15" "getmousewheelmovement" "\x11" "fakemousemovement" "\x14" "getlockpickmenuvalue"
    "\x11" "setbobbypinhealth" "\x12" "getgrenadetimeheld" "\x15" "gethudvisibilityflags"
    "\x15" "sethudvisibilityflags"};
static_assert(NVSE_SUP6_NAMES.well_formed() && NVSE_SUP6_NAMES.size() == 22);

// The fonts whose first four bytes getfonttrait answers, in font order.
inline constexpr std::string_view FONT_TRAIT_FILES[] = {
    "textures\\fonts\\glow_monofonto_large.fnt",
    "textures\\fonts\\monofonto_large.fnt",
    "textures\\fonts\\glow_monofonto_medium.fnt",
    "textures\\fonts\\monofonto_verylarge02_dialogs2.fnt",
    "textures\\fonts\\fixedsys_comp_uniform_width.fnt",
    "textures\\fonts\\glow_monofonto_vl_dialogs.fnt",
    "textures\\fonts\\baked-in_monofonto_large.fnt",
    "textures\\fonts\\glow_futura_caps_large.fnt",
    "textures\\fonts\\nvfont_test.fnt",
};

script::CommandResult nvse_sup6_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

}  // namespace ziz::game
