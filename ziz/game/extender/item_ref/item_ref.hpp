#pragma once
// Table entry 20: JIP LN commands on an NPC's hair, the numeric traits of a
// magic item's effects, an actor's current ammunition, the item references
// of a container, an item reference's health and value, and marks and
// queries on actors (killable teammates, the wheel menu, fleeing, spell
// targets, the merchant container, base actor values).

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult item_ref_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> item_ref_command_list();
extern const CommandNames ITEM_REF_NAMES;

}  // namespace ziz::game
