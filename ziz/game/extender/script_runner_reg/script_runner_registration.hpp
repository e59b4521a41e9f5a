#pragma once
// RegisterSRScript: adds a text file of the script runner's folder to the
// game's registered script-runner files, while registration is open.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult script_runner_registration_command(Game& game, const DispatchCall& call);

// The module's command, and its name packed from it.
std::span<const ModuleCommand> script_runner_registration_command_list();
extern const CommandNames SCRIPT_RUNNER_REGISTRATION_NAMES;

}  // namespace ziz::game
