#pragma once
// Table entry 47: JIP LN commands on actors and references (idles, fired
// weapons, dismemberment, 3D sounds, texture swaps, model paths, VATS and
// gun-wobble switches), run-time collision primitives, extra cameras,
// projectiles and added magic effects, and animation sequence frequencies.

#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The module body: `name` in lower case, `receiver` the calling reference,
// `mod_key` the running script's key for private auxiliary variables.
script::CommandResult nvse_jip14(Game& game, std::string_view name, std::optional<FormId> receiver,
                                 std::span<const script::ScriptValue> args,
                                 const std::optional<std::string>& mod_key = std::nullopt);
// The table's entry.
script::CommandResult nvse_jip14_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref,
                                          std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

// The names of the table's entry.
inline constexpr CommandNames NVSE_JIP14_NAMES{
    "\x0a" "playidleex" "\x0a" "attachline" "\x0a" "freeplayer" "\x0c" "addneweffect" "\x0c" "addprimitive"
    "\x0c" "hasprimitive" "\x0c" "fireweaponex" "\x0d" "dismemberlimb" "\x0d" "swaptextureex"
    "\x0e" "setnogunwobble" "\x0e" "getvatstargets" "\x0e" "getanimseqfreq" "\x0e" "setanimseqfreq"
    "\x0e" "haskeywordcond" "\x0e" "updateplayer3d" "\x0f" "playsound3dnode" "\x10" "auxvargetfltcond"
    "\x10" "setrefrmodelpath" "\x11" "isspelltargetlist" "\x11" "getprimitivebound" "\x11" "setprimitivebound"
    "\x11" "setvatstargetable" "\x11" "attachextracamera" "\x11" "goodbyeworldspace"
    "\x12" "getblocktextureset" "\x12" "getdetonationtimer" "\x12" "setdetonationtimer"
    "\x12" "projectextracamera" "\x15" "getselfasinventoryref" "\x16" "setprojectilerefweapon"
    "\x18" "getanimsequencefrequency" "\x18" "setanimsequencefrequency"};
static_assert(NVSE_JIP14_NAMES.well_formed());

}  // namespace ziz::game
