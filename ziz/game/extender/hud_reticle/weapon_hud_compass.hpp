#pragma once
// An actor's scripted weapon draw, the HUD's visibility and shudder, the
// corner-message queue, the compass's hostiles and the aiming reticle.

#include <cstdint>
#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult weapon_hud_compass_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> weapon_hud_compass_command_list();
extern const CommandNames WEAPON_HUD_COMPASS_NAMES;

// Frames between a scripted draw or holster and its taking effect.
inline constexpr std::uint64_t WEAPON_STATE_DELAY_FRAMES = 12;

}  // namespace ziz::game
