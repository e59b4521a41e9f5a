#pragma once
// Extender commands of no plugin family: base forms and reference counts,
// the active quest, form-list reads and edits, raw form ids, game settings,
// loaded plugins and font files.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_misc_commands(Game& game, const DispatchCall& call);

// The game-setting name a command's first argument gives: a text as it
// stands, a game-setting form as its editor id, else the empty text.
std::string setting_name_arg(const Game& game, std::span<const script::ScriptValue> args);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_misc_command_list();
extern const CommandNames NVSE_MISC_NAMES;

// The game's own font files, fonts 1 to 8.
inline constexpr std::string_view BUILTIN_FONT_FILES[8] = {
    "Textures\\Fonts\\Glow_Monofonto_Large.fnt",
    "Textures\\Fonts\\Monofonto_Large.fnt",
    "Textures\\Fonts\\Glow_Monofonto_Medium.fnt",
    "Textures\\Fonts\\Monofonto_VeryLarge02_Dialogs2.fnt",
    "Textures\\Fonts\\Fixedsys_Comp_uniform_width.fnt",
    "Textures\\Fonts\\Glow_Monofonto_VL_dialogs.fnt",
    "Textures\\Fonts\\Baked-in_Monofonto_Large.fnt",
    "Textures\\Fonts\\Glow_Futura_Caps_Large.fnt",
};

}  // namespace ziz::game
