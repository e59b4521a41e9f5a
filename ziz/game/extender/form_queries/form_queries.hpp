#pragma once
// Table entry 18: queries about actors and forms (ownership, race and
// class names, perk ranks, base and live factions, packages, spells, item
// mods of weapons, biped masks), the current conversation, the first
// inventory reference of an item, and the key and control queries.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult form_query_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> form_query_command_list();
extern const CommandNames FORM_QUERY_NAMES;

}  // namespace ziz::game
