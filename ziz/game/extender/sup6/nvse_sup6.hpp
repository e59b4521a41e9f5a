#pragma once
// The SUP plugin's interface commands: cursor traits set at once or eased
// over time, screen and font traits, on-screen debug texts, the mouse, the
// lockpick menu, the grenade hold time and the HUD visibility flags.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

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

script::CommandResult nvse_sup6_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_sup6_command_list();
extern const CommandNames NVSE_SUP6_NAMES;

}  // namespace ziz::game
