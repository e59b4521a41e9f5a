#pragma once
// Table entry 8: the lutana and JIP LN commands of message times, time
// stamps, perks, effects, crosshair lists, notes, terminals, lock-outs and
// keys, and of recipes, casinos, challenges, zones, flags and record
// fields.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/base/os_time_zone.hpp"
#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The module body: the calling-reference pair is (tag, id); bit 0 of the
// tag says the call has a calling reference.
script::CommandResult nvse_lutana_body(Game& game, std::string_view name, std::uint32_t tag, FormId id,
                                       std::span<const script::ScriptValue> args);

// The table entry: the explicit receiver, else the script's own reference.
script::CommandResult nvse_lutana_commands(Game& game, const CommandContext& context, std::string_view name,
                                           bool explicit_receiver, FormId explicit_ref,
                                           std::optional<FormId> receiver,
                                           std::span<const script::ScriptValue> args);

// "HH-MM-SS" of the local civil time at `now` in `zone`.
std::string time_stamp_text(std::chrono::sys_seconds now, const TimeZone& zone);

// Every name of the entry.
inline constexpr CommandNames NVSE_LUTANA_NAMES{
    "\x15" "setdefaultmessagetime" "\x06" "setdmt" "\x15" "getmessagedisplaytime" "\x06" "getmdt"
    "\x0c" "gettimestamp" "\x15" "getpccanusepowerarmor" "\x07" "istrait" "\x13" "getnthperkentryform"
    "\x0e" "actorhaseffect" "\x13" "getchancenoneglobal" "\x12" "crosshairrefinlist" "\x14" "isparentactivateonly"
    "\x09" "addnotens" "\x0f" "getterminallock" "\x0f" "getpasswordnote" "\x0f" "setpasswordnote"
    "\x0c" "getlockedout" "\x0c" "setlockedout" "\x0c" "playerhaskey" "\x0e" "getformrecipes"
    "\x14" "getformrecipeoutputs" "\x12" "addrecipeinputform" "\x13" "addrecipeoutputform"
    "\x15" "removerecipeinputform" "\x16" "removerecipeoutputform" "\x16" "replacerecipeinputform"
    "\x17" "replacerecipeoutputform" "\x13" "getrecipeinputcount" "\x14" "getrecipeoutputcount"
    "\x13" "setrecipeinputcount" "\x14" "setrecipeoutputcount" "\x16" "getreciperequiredskill"
    "\x16" "setreciperequiredskill" "\x1b" "getreciperequiredskilllevel" "\x1b" "setreciperequiredskilllevel"
    "\x17" "getcasinoshufflepercent" "\x11" "getcasinobjpayout" "\x11" "getcasinonumdecks"
    "\x14" "getcasinomaxwinnings" "\x12" "getcasinobj17stand" "\x12" "getcasinoreelstops"
    "\x17" "setcasinoshufflepercent" "\x11" "setcasinobjpayout" "\x11" "setcasinonumdecks"
    "\x14" "setcasinomaxwinnings" "\x12" "setcasinobj17stand" "\x12" "setcasinoreelstops"
    "\x10" "getchallengetype" "\x11" "getchallengeform1" "\x11" "getchallengeform2" "\x11" "getchallengeflags"
    "\x12" "getchallengevalue1" "\x12" "getchallengevalue2" "\x12" "getchallengevalue3"
    "\x14" "getchallengeinterval" "\x15" "getchallengethreshold" "\x11" "setchallengeform1"
    "\x11" "setchallengeform2" "\x11" "setchallengeflags" "\x12" "setchallengevalue1" "\x12" "setchallengevalue2"
    "\x12" "setchallengevalue3" "\x14" "setchallengeinterval" "\x15" "setchallengethreshold" "\x07" "getzone"
    "\x0b" "getzoneflag" "\x0b" "setzoneflag" "\x0d" "getcellcoords" "\x10" "getcellwaterform"
    "\x12" "getcellwaterheight" "\x12" "setcellwaterheight" "\x12" "getwaterformeffect"
    "\x13" "getworldparentworld" "\x1d" "getworldspaceparentworldspace" "\x0b" "getformflag" "\x0b" "setformflag"
    "\x0e" "getserviceflag" "\x0e" "setserviceflag" "\x0c" "lnisplayable" "\x0f" "lnsetisplayable"
    "\x10" "lngetaggroradius" "\x10" "lnsetaggroradius" "\x0e" "getcombatstyle" "\x09" "getradius"
    "\x09" "setradius" "\x11" "getloadscreentype" "\x11" "setloadscreentype" "\x18" "getactivatorradiostation"
    "\x18" "setactivatorradiostation" "\x18" "setactivatorsoundlooping" "\x19" "setactivatorsoundactivate"
    "\x14" "setweaponkillimpulse" "\x18" "setweaponimpulsedistance" "\x12" "setweaponcritflags"
    "\x13" "setweaponvatseffect"};
static_assert(NVSE_LUTANA_NAMES.well_formed());

}  // namespace ziz::game
