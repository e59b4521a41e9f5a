#pragma once
// The commands the dispatcher answers itself once every command module has
// declined a name: names, races and scripts of forms, the load order, the
// factions and AI packages of actor bases, faction rank titles, equipped
// and carried items, the edited form lists, quest-script variables, and
// the direct record-field getters.

#include <optional>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// None when the name is not one of them.
std::optional<script::CommandResult> dispatcher_command(Game& game, const DispatchCall& call);

}  // namespace ziz::game
