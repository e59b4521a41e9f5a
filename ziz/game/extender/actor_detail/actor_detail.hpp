#pragma once
// Table entry 48: JIP LN commands about actors: what they detect, their
// combat group and targets, the magic effects on them, what they have
// equipped, their movement, breath, fall and radiation, and the overrides
// other rules read (unarmed effects, base faction ranks, hardcore stage
// effects, the weapon-condition damage penalty).

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult actor_detail_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

// The weapon-condition damage penalty scripts set, 0.67 while none is set.
double condition_damage_penalty(const Game& game);

inline constexpr CommandNames ACTOR_DETAIL_NAMES{
    "\x09" "getkillxp" "\x0c" "setnounequip" "\x0d" "getactoralpha" "\x0d" "resetfalltime"
    "\x0d" "getequippedex" "\x0f" "getcombatallies" "\x10" "getcombattargets" "\x0f" "removentheffect"
    "\x0f" "cleardeadactors" "\x10" "getactiveeffects" "\x13" "removenthtempeffect" "\x11" "getdetectedactors"
    "\x11" "getdetectionvalue" "\x18" "forceactordetectionvalue" "\x11" "testequippedslots"
    "\x12" "getactordivebreath" "\x12" "setactordivebreath" "\x12" "setbasefactionrank"
    "\x13" "getinterruptpackage" "\x17" "getcurrentstablepackage" "\x13" "getactorgravitymult"
    "\x13" "getactorleveledlist" "\x13" "getactorlightamount" "\x13" "getactorvelocityalt"
    "\x13" "getarmoreffectivedr" "\x13" "getarmoreffectivedt" "\x13" "getarmourpenetrated"
    "\x14" "gettargetunreachable" "\x14" "getbaseactorvaluealt" "\x14" "getradiationlevelalt"
    "\x14" "getfalltimeremaining" "\x15" "getactormovementflags" "\x15" "getactorunarmedeffect"
    "\x15" "setactorunarmedeffect" "\x16" "isequippedweaponscoped" "\x18" "isequippedweaponsilenced"
    "\x17" "getequippedweaponpoison" "\x16" "gethardcorestageeffect" "\x16" "sethardcorestageeffect"
    "\x19" "setconditiondamagepenalty"};
static_assert(ACTOR_DETAIL_NAMES.well_formed());

}  // namespace ziz::game
