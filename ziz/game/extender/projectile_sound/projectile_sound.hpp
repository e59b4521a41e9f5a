#pragma once
// Table entries 71 and 72: JIP LN commands on live projectile references
// (damage, speed factor, source, weapon, age, distance flown, what they
// hit) and on the sounds being played (who plays them, stopping them,
// per-sound flags).

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult projectile_ref_commands(Game& game, const DispatchCall& call);
script::CommandResult sound_commands(Game& game, const DispatchCall& call);

// Each module's commands, and its names packed from them.
std::span<const ModuleCommand> projectile_ref_command_list();
std::span<const ModuleCommand> sound_command_list();
extern const CommandNames PROJECTILE_REF_NAMES;
extern const CommandNames SOUND_COMMAND_NAMES;

}  // namespace ziz::game
