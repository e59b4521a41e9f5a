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

script::CommandResult reference_misc_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> reference_misc_command_list();
extern const CommandNames REFERENCE_MISC_NAMES;

// Rotation (x, y, z) in radians as the world's Euler angles in degrees.
std::array<double, 3> world_euler_angles(double x, double y, double z);

}  // namespace ziz::game
