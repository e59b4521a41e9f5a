#pragma once
// Commands of the extender's plugins on records and forms: plugin and
// load-order questions, record fields through the edit overlay, recipes,
// sounds, actor-base flags, unique items, form lists and a little
// arithmetic; the actor, idle, map-marker and handler commands are in
// plugin_actor_commands.

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_plugins_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_plugins_command_list();
extern const CommandNames NVSE_PLUGINS_NAMES;

}  // namespace ziz::game
