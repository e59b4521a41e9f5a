#pragma once
// Table entry 56: seeded random numbers per script unit, easing curves by
// number, temporary allies and enemies, and the equipment, timer-handler,
// character and small commands of the same plugins.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult seed_easing_commands(Game& game, const CommandContext& context, std::string_view name,
                                           bool explicit_receiver, FormId explicit_ref,
                                           std::optional<FormId> receiver,
                                           std::span<const script::ScriptValue> args);

// Every name of the entry.
inline constexpr CommandNames SEED_EASING_NAMES{
    "\x07" "setseed" "\x11" "setrandomizerseed" "\x0b" "setformseed" "\x10" "setseedusingform"
    "\x07" "getseed" "\x11" "getrandomizerseed" "\x0b" "advanceseed" "\x0a" "randseeded"
    "\x1a" "generateseededrandomnumber" "\x16" "getrandompercentseeded"
    "\x0e" "applyeasingalt" "\x07" "easealt"
    "\x0b" "setallytemp" "\x0e" "setallyshowoff" "\x0c" "setenemytemp" "\x0f" "setenemyshowoff"
    "\x10" "getequippeditems" "\x13" "getequippeditemrefs" "\x14" "getequippedweaponref"
    "\x15" "getoccupiedequipslots" "\x19" "getequippeditemsasbitmask" "\x19" "getnumbrokenequippeditems"
    "\x0e" "getnumbrokeneq" "\x19" "getequippeditemrefforitem" "\x15" "getbaseequippedweight"
    "\x1b" "getcalculatedequippedweight" "\x1b" "getcalculatedmaxcarryweight" "\x0c" "unequipitems"
    "\x16" "setontimerstarthandler" "\x19" "setonauxtimerstarthandler" "\x17" "setontimerupdatehandler"
    "\x1a" "setonauxtimerupdatehandler" "\x17" "auxtimertimetocountdown"
    "\x17" "getcalculatedperkpoints" "\x25" "getcalculatedperkpointsearnedperlevel"
    "\x18" "getcalculatedskillpoints" "\x26" "getcalculatedskillpointsearnedperlevel"
    "\x14" "getchallengeprogress" "\x1a" "getnumactorsinrangefromref" "\x09" "isjumping"
    "\x13" "isanimplayingexcond" "\x10" "setispcamurderer" "\x19" "getpchassleepwaitoverride"
    "\x19" "setpchassleepwaitoverride" "\x15" "getradiationextradata" "\x15" "setradiationextradata"
    "\x0b" "getposarray" "\x0e" "conditionprint" "\x1b" "topicinfogetresponsestrings"
    "\x14" "modnumericinisetting" "\x13" "isoutsidemainthread"};
static_assert(SEED_EASING_NAMES.well_formed());

}  // namespace ziz::game
