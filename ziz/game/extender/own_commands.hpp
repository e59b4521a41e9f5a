#pragma once
// The commands the dispatcher answers itself once every command module has
// declined a name: names, races and scripts of forms, the load order, the
// factions and AI packages of actor bases, faction rank titles, equipped
// and carried items, the edited form lists, quest-script variables, and
// the direct record-field getters.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// Their list of names and handlers, in the order the sweep and the sorted
// own-name list read them: a name outside the list is not one of them.
std::span<const ModuleCommand> dispatcher_command_list();

// None when the name is not one of them.
std::optional<script::CommandResult> dispatcher_command(Game& game, const DispatchCall& call);

}  // namespace ziz::game
