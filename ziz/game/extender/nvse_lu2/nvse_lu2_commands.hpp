#pragma once
// The lu2 extender commands: the player's eight hotkey slots, the plugins
// and types of forms, skill magazines and ingestible flags, whether quest
// items show, and map markers and radio transmitters.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_lu2_commands(Game& game, const CommandContext& context, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_LU2_NAMES{
    "\x09" "sethotkey"
    "\x0b" "savehotkeys"
    "\x0e" "restorehotkeys"
    "\x0f" "clearallhotkeys"
    "\x0b" "getformmods"
    "\x10" "getformcounttype"
    "\x0f" "isskillmagazine"
    "\x11" "setingestibleflag"
    "\x11" "getshowquestitems"
    "\x11" "setshowquestitems"
    "\x0b" "ismapmarker"
    "\x10" "getmapmarkertype"
    "\x10" "setmapmarkertype"
    "\x12" "getmapmarkerhidden"
    "\x12" "getmapmarkertravel"
    "\x13" "setmapmarkervisible"
    "\x12" "setmapmarkerhidden"
    "\x12" "setmapmarkertravel"
    "\x0a" "isradioref"
    "\x0e" "getradioradius"
    "\x0e" "setradioradius"
    "\x0e" "getradiostatic"
    "\x0e" "setradiostatic"
    "\x0e" "getradioposref"
    "\x0e" "setradioposref"
    "\x15" "getradiobroadcasttype"
    "\x15" "setradiobroadcasttype"};
static_assert(NVSE_LU2_NAMES.well_formed());

}  // namespace ziz::game
