#pragma once
// The ShowOff plugin's actor-value names and damage, crippled limbs,
// creature, ammunition and ingestible fields, form-kind tests, encounter
// zones and its debug switch. Its setters write the record-edit overlay,
// never the plugin records.

#include <cstdint>
#include <span>
#include <string>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The script name of an actor value: the display name without its spaces,
// or the editor's own name for the eight codes that have one; empty from 77 on.
std::string av_script_name(std::uint16_t code);

script::CommandResult showoff_actor_data_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> showoff_actor_data_command_list();
extern const CommandNames SHOWOFF_ACTOR_NAMES;

}  // namespace ziz::game
