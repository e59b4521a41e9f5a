#pragma once
// Commands of the JIP LN, JohnnyGuitar and core extender families that no
// earlier module answers: actor and game-state queries, ray casts along a
// reference's look or from a point, angles, and JohnnyGuitar event
// registrations.

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult reference_misc_commands(Game& game, const CommandContext& context, std::string_view name,
                                              bool explicit_receiver, FormId explicit_ref,
                                              std::optional<FormId> receiver,
                                              std::span<const script::ScriptValue> args);

inline constexpr CommandNames REFERENCE_MISC_NAMES{
    "\x0e" "getisragdolled"
    "\x10" "getashpilesource"
    "\x10" "iscompasshostile"
    "\x10" "ishostilesnearby"
    "\x14" "getactortemplateflag"
    "\x0c" "israceinlist"
    "\x15" "getpclastexteriordoor"
    "\x11" "getdebugmodestate"
    "\x0a" "freezetime"
    "\x10" "refreshitemslist"
    "\x0d" "getloadedtype"
    "\x0d" "getraycastpos"
    "\x0d" "getraycastref"
    "\x12" "getpointraycastpos"
    "\x0a" "getangleex"
    "\x16" "getanglesbetweenpoints"
    "\x1c" "setjohnnyondyingeventhandler"
    "\x1d" "setjohnnyonrendereventhandler"
    "\x23" "setjohnnyonrenderupdateeventhandler"
    "\x24" "setjohnnyoncompletequesteventhandler"
    "\x28" "setjohnnyonchallengecompleteeventhandler"
    "\x0d" "getisimmobile"
    "\x0f" "haseffectshader"
    "\x0e" "gettempeffects"
    "\x09" "dropmealt"
    "\x0d" "removemeiralt"
    "\x0f" "movetocontainer"
    "\x09" "failquest"
    "\x0f" "setdelayelapsed"
    "\x0e" "iscrimeorenemy"
    "\x0e" "getpcmovedcell"
    "\x10" "getmenutargetref"
    "\x12" "getselecteditemref"};
static_assert(REFERENCE_MISC_NAMES.well_formed());

// Rotation (x, y, z) in radians as the world's Euler angles in degrees.
std::array<double, 3> world_euler_angles(double x, double y, double z);

}  // namespace ziz::game
