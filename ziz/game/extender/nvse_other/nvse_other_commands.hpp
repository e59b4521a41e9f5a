#pragma once
// The extender's own "other" commands: script edits and runs, form flags
// and data, model paths, AI package lists, the player's controls and
// hotkeys, doors, console state and the active quest's objective targets.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_other_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_other_command_list();
extern const CommandNames NVSE_OTHER_NAMES;

// For each target of the active quest's current objective whose conditions
// hold, the doors from the player's place to the target's: an array of
// door arrays, or in first-door mode of each route's first door (the null
// reference for a target in the player's own place).
script::ScriptValue objective_teleport_links(Game& game, bool first_doors_only);

// Marks a form as power armour or not; for an armour through its biped
// general flags (bit 5), so that its flags and the armour tables agree.
void set_is_power_armor(Game& game, FormId form, bool flag);

}  // namespace ziz::game
