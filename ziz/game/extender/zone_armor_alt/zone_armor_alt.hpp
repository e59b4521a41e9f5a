#pragma once
// Table entry 58: encounter-zone levels, owners and minimum levels, a second
// name of the quest-completed test, and the short names of the armour-rating
// commands, handed on under their full names.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult zone_armor_alt_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> zone_armor_alt_command_list();
extern const CommandNames ZONE_ARMOR_ALT_NAMES;

}  // namespace ziz::game
