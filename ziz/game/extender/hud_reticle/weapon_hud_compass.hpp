#pragma once
// An actor's scripted weapon draw, the HUD's visibility and shudder, the
// corner-message queue, the compass's hostiles and the aiming reticle.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult weapon_hud_compass_commands(Game& game, const CommandContext& context, std::string_view name,
                                                  bool explicit_receiver, FormId explicit_ref,
                                                  std::optional<FormId> receiver,
                                                  std::span<const script::ScriptValue> args);

inline constexpr CommandNames WEAPON_HUD_COMPASS_NAMES{
    "\x0c" "setweaponout"
    "\x0d" "holsterweapon"
    "\x0d" "getreticlepos"
    "\x14" "getreticletargetlimb"
    "\x12" "gethudshudderpower"
    "\x18" "gethudvisibilityoverride"
    "\x18" "sethudvisibilityoverride"
    "\x11" "clearmessagequeue"
    "\x1a" "getnumqueuedcornermessages"
    "\x11" "getcompasstargets"
    "\x12" "getcompasshostiles"
    "\x15" "getnumcompasshostiles"
    "\x18" "getnearestcompasshostile"};
static_assert(WEAPON_HUD_COMPASS_NAMES.well_formed());

// Frames between a scripted draw or holster and its taking effect.
inline constexpr std::uint64_t WEAPON_STATE_DELAY_FRAMES = 12;

}  // namespace ziz::game
