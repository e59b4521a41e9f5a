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

script::CommandResult nvse_misc_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

// The game-setting name a command's first argument gives: a text as it
// stands, a game-setting form as its editor id, else the empty text.
std::string setting_name_arg(const Game& game, std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_MISC_NAMES{
    "\x0b" "getbaseform"
    "\x0b" "getrefcount"
    "\x0f" "getcurrentquest"
    "\x0c" "getlistforms"
    "\x0b" "isrefinlist"
    "\x09" "pickoneof"
    "\x10" "listaddreference"
    "\x0f" "listreplaceform"
    "\x12" "listreplacenthform"
    "\x12" "getrawformidstring"
    "\x14" "getstringgamesetting"
    "\x15" "getnumericgamesetting"
    "\x15" "setnumericgamesetting"
    "\x0b" "ismodloaded"
    "\x0b" "getfontfile"
    "\x0a" "isloaddoor"
    "\x0d" "getlinkeddoor"
    "\x0f" "getteleportcell"
    "\x0a" "isplayable"
    "\x0c" "comparenames"
    "\x08" "getclass"
    "\x08" "setclass"
    "\x0b" "isquestitem"
    "\x0c" "ispowerarmor"
    "\x12" "actorvaluetostring"
    "\x13" "actorvaluetostringc"};
static_assert(NVSE_MISC_NAMES.well_formed());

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
