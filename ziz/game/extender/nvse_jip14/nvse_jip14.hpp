#pragma once
// Table entry 47: JIP LN commands on actors and references (idles, fired
// weapons, dismemberment, 3D sounds, texture swaps, model paths, VATS and
// gun-wobble switches), run-time collision primitives, extra cameras,
// projectiles and added magic effects, and animation sequence frequencies.

#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The table's entry.
script::CommandResult nvse_jip14_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jip14_command_list();
extern const CommandNames NVSE_JIP14_NAMES;

}  // namespace ziz::game
