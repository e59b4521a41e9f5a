#pragma once
// Table entry 19: inventory references (an item inside a container as a
// temporary reference) copied, moved, equipped and repaired; item health;
// the ammunition of equipped weapons; and reference ids, age classes,
// quest-item and playable flags, head parts, leveled-list members, the
// loaded grid, heading angles and the reset of a script's variables.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult inventory_ref_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> inventory_ref_command_list();
extern const CommandNames INVENTORY_REF_NAMES;

// The ammunition a weapon's NAM0 names: the members of a form list, or the
// one form.
std::vector<FormId> weapon_ammo_list(const Game& game, FormId weapon);

}  // namespace ziz::game
