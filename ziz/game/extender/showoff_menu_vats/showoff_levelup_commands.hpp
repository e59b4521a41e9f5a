#pragma once
// The ShowOff plugin's level-up and pause-menu requests, view and projectile
// switches, explosion references, and the commands that work out values
// from the game's rules (action-point costs, item values, combat actors).

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The game's opcode list spells two of these GetNumCombatActorsFromActor
// and KillAllHostiles; the host lower-cases every name it looks up.
inline constexpr CommandNames SHOWOFF_LEVELUP_NAMES{
    "\x0c" "showperkmenu" "\x0d" "showskillmenu" "\x0e" "showskillsmenu" "\x12" "getlevelupmenupage"
    "\x19" "getlevelupmenucurrentpage" "\x12" "setlevelupmenupage" "\x19" "setlevelupmenucurrentpage"
    "\x14" "getlevelupmenupoints" "\x1a" "setlevelupmenucanexitearly" "\x0d" "showpausemenu"
    "\x15" "isplayerlookingaround" "\x1a" "getisactivationpromptshown" "\x1b" "playerisdrinkingplacedwater"
    "\x22" "getpchasscriptedfasttraveloverride" "\x18" "getvatsmaxengagedistance"
    "\x1e" "setforcedrawhitscanprojectiles" "\x21" "setprojectiletracerchanceoverride"
    "\x15" "getexplosionrefradius" "\x15" "setexplosionrefradius" "\x15" "getexplosionrefsource"
    "\x15" "setexplosionrefsource" "\x17" "getprojectilerefisstuck" "\x1f" "highlightadditionalreferencealt"
    "\x15" "removeallitemsshowoff" "\x0a" "toansichar" "\x16" "spawntracingprojectile"
    "\x10" "refillplayerammo" "\x13" "getcalculatedapcost" "\x1f" "getcalculatedweaponattackapcost"
    "\x16" "getcalculateditemvalue" "\x1b" "getnumcombatactorsfromactor" "\x0f" "killallhostiles"
    "\x10" "forcehitreaction" "\x17" "forcehitstaggerreaction" "\x17" "gethitlocationlingering"
    "\x0f" "forcerecoilanim" "\x11" "getvatstargetable" "\x18" "isactorinvisibletoplayer"
    "\x1a" "playerhasnightvisionactive" "\x11" "placeatreticlealt" "\x12" "getpccanfasttravel"
    "\x12" "getspellusagenumex"};
static_assert(SHOWOFF_LEVELUP_NAMES.well_formed() && SHOWOFF_LEVELUP_NAMES.size() == 42);

script::CommandResult showoff_levelup_commands(Game& game, const CommandContext& context, std::string_view name,
                                               bool explicit_receiver, FormId explicit_ref,
                                               std::optional<FormId> receiver,
                                               std::span<const script::ScriptValue> args);

}  // namespace ziz::game
