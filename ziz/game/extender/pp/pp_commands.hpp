#pragma once
// Table entry 51: form and weapon instances, weapon mods on named and
// record slots with their item-mod handlers, call loops, text conditions,
// topic prompts, weapon ammunition, item replacement, the sighting node,
// the player's rotation, weapon degradation and the AX variables.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The AX names first: they are asked before the others.
inline constexpr CommandNames NVSE_PP_NAMES{
    "\x06" "ax_set" "\x06" "ax_get" "\x0a" "ax_gettype" "\x08" "ax_erase" "\x09" "ax_exists" "\x07" "ax_size"
    "\x07" "ax_find" "\x07" "ax_null" "\x07" "ax_dump"
    "\x12" "createforminstance" "\x11" "newweaponinstance" "\x0e" "isforminstance" "\x10" "isweaponinstance"
    "\x0d" "getstaticform" "\x0d" "getweaponbase"
    "\x0c" "isakimboform" "\x0c" "hasakimboset" "\x0c" "getformtrait" "\x0c" "hasformtrait"
    "\x10" "getformtraitsize" "\x10" "getformtraittype" "\x13" "getakimboweaponsalt" "\x0d" "isthirdperson"
    "\x09" "attachmod" "\x0e" "getattachedmod" "\x18" "getallattachedweaponmods" "\x12" "getallattachedmods"
    "\x0e" "getallslotmods" "\x10" "getallmodsinslot" "\x0f" "hasextendedmods" "\x0f" "onattachitemmod"
    "\x0f" "ondetachitemmod"
    "\x08" "callloop" "\x0e" "evaluatestring" "\x0e" "gettopicprompt" "\x0e" "findweaponammo"
    "\x16" "replaceitemininventory" "\x0f" "setsightingnode" "\x16" "getcurrentsightingnode"
    "\x17" "getplayercamerarotation" "\x18" "getweapondegradationmult" "\x18" "setweapondegradationmult"
    "\x18" "setoninstancedeconstruct" "\x18" "setoninstancereconstruct"};
static_assert(NVSE_PP_NAMES.well_formed() && NVSE_PP_NAMES.size() == 44);

script::CommandResult nvse_pp_commands(Game& game, const CommandContext& context, std::string_view name,
                                       bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                       std::span<const script::ScriptValue> args);

// The node the player's weapon sights along: the script's override while
// the player keeps the weapon it was set for, else "##SightingNode" (an
// outdated override is dropped).
std::string current_sighting_node(Game& game);

// A weapon's degradation multiplier: the script's, then the record's own
// when DNAM flags2 has 0x80, then fDamageToWeaponValue, else 0.2.
double weapon_degradation_mult(Game& game, FormId weapon);

}  // namespace ziz::game
