#pragma once
// Commands of the extender's plugins on records and forms: plugin and
// load-order questions, record fields through the edit overlay, recipes,
// sounds, actor-base flags, unique items, form lists and a little
// arithmetic; the actor, idle, map-marker and handler commands are in
// plugin_actor_commands.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_plugins_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_PLUGINS_NAMES{
    "\x0b" "isdllloaded" "\x0c" "isitemunique" "\x10" "toggleitemunique" "\x0e" "getquestfailed"
    "\x15" "getnthperkentryvalue2" "\x15" "setnthperkentryvalue2" "\x05" "remap" "\x13" "getvector3ddistance"
    "\x0b" "applyeasing" "\x11" "getbipedmodellist" "\x11" "setbipedmodellist"
    "\x19" "getactivatorsoundactivate" "\x18" "getactivatorsoundlooping" "\x15" "getactivatorwatertype"
    "\x15" "setactivatorwatertype" "\x17" "getweapon1stpersonmodel" "\x17" "setweapon1stpersonmodel"
    "\x0d" "setrepairlist" "\x0c" "getnpcheight" "\x0c" "setnpcheight" "\x14" "cleararmoralttexture"
    "\x15" "setequipmentslotsmask" "\x15" "setequipmentbipedmask" "\x0b" "getraceflag"
    "\x15" "getdefaultmessagetime" "\x0c" "listaddarray" "\x0b" "listaddlist" "\x16" "removeformfromformlist"
    "\x0f" "sortformsbytype" "\x15" "getequippedweapontype" "\x11" "getrecipecategory"
    "\x14" "getrecipesubcategory" "\x11" "setrecipecategory" "\x14" "setrecipesubcategory"
    "\x13" "getrecipeinputforms" "\x0f" "getidleanimpath" "\x0f" "setidleanimpath" "\x0f" "getputdownsound"
    "\x0e" "setpickupsound" "\x0f" "setputdownsound" "\x0e" "isweaponranged" "\x11" "getingestibleflag"
    "\x10" "actorhasbaseflag" "\x14" "getactorbaseflagslow" "\x14" "setactorbaseflagslow"
    "\x14" "getformoverrideindex" "\x10" "isformoverridden" "\x0f" "getselfmodindex" "\x08" "stopidle"
    "\x0d" "forcestopidle" "\x0d" "forceplayidle" "\x0d" "getplayedidle" "\x0f" "isanimplayingex"
    "\x08" "isaiming" "\x12" "isblockingoraiming" "\x0c" "setalwaysrun" "\x0c" "getalwaysrun"
    "\x0d" "rewardxpexact" "\x0b" "hasperkrank" "\x19" "getisplayeroverencumbered" "\x10" "getactorvaluealt"
    "\x18" "getthresholdedactorvalue" "\x10" "basegetitemcount" "\x0f" "getequippeddata" "\x0c" "getnounequip"
    "\x10" "getmapmarkername" "\x10" "setmapmarkername" "\x0f" "getmapmarkerrep" "\x0f" "setmapmarkerrep"
    "\x21" "setjohnnyonstartquesteventhandler" "\x20" "setjohnnyonstopquesteventhandler"
    "\x21" "setonactorvaluechangeeventhandler"};
static_assert(NVSE_PLUGINS_NAMES.well_formed());

}  // namespace ziz::game
