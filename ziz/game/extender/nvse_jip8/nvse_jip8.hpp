#pragma once
// Table entry 44: JIP LN's commands on cells' flags and water, water forms,
// magic-item and base-effect flags, addiction, weapon models and mods,
// body-part data, idles, actor templates, leveling data and actor effects.
// Record fields go to the record-edit overlay; the base-effect, water and
// actor-effect overrides live in the running game.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jip8_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref,
                                         std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

// The water traits by code: ANAM, FNAM, then the DNAM fields; an empty
// field is a code the commands refuse.
inline constexpr std::size_t WATER_TRAIT_COUNT = 51;

inline constexpr CommandNames NVSE_JIP8_NAMES{
    "\x0b" "setcellflag" "\x10" "setcellwaterform" "\x0d" "getwatertrait" "\x0d" "setwatertrait"
    "\x12" "setwaterformeffect" "\x0d" "seteffectflag" "\x11" "setbaseeffectflag" "\x13" "getbaseeffectscript"
    "\x13" "setbaseeffectscript" "\x17" "addbaseeffectlisteffect" "\x1a" "removebaseeffectlisteffect"
    "\x12" "getaddictionchance" "\x12" "setaddictionchance" "\x12" "getaddictioneffect"
    "\x12" "setaddictioneffect" "\x0e" "setweaponmodel" "\x10" "setweaponitemmod"
    "\x15" "setweaponitemmodvalue" "\x16" "setweaponitemmodeffect" "\x10" "weaponhasmodtype"
    "\x18" "equippedweaponhasmodtype" "\x16" "getweaponmodreloadanim" "\x16" "setweaponmodreloadanim"
    "\x15" "setweapononhitsetting" "\x1a" "setweaponsemiautofiredelay" "\x15" "setembeddedweaponnode"
    "\x13" "setembeddedweaponav" "\x1c" "getweapondetectionsoundlevel" "\x1c" "setweapondetectionsoundlevel"
    "\x0f" "setbodypartdata" "\x0f" "setbodypartname" "\x1b" "getbodypartreplacementmodel"
    "\x1b" "setbodypartreplacementmodel" "\x10" "getidlelooptimes" "\x10" "setidlelooptimes"
    "\x10" "getactortemplate" "\x0c" "getdeathitem" "\x0c" "setdeathitem" "\x14" "getactorlevelingdata"
    "\x14" "setactorlevelingdata" "\x12" "getbasefactionrank" "\x10" "getinfactionlist"
    "\x12" "getnumactoreffects" "\x11" "getnthactoreffect" "\x13" "setcreskeletonmodel"
    "\x13" "setnpcskeletonmodel" "\x18" "getexcludedcombatactions" "\x18" "setexcludedcombatactions"};
static_assert(NVSE_JIP8_NAMES.well_formed());

}  // namespace ziz::game
