#pragma once
// The extender's dialogue commands: DIAL and INFO records edited through
// the game's dialogue overlay (flags, priorities, prompts, responses,
// choices and related topics), a topic's infos and the said-once state.

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_dialogue_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_dialogue_command_list();
extern const CommandNames NVSE_DIALOGUE_NAMES;

}  // namespace ziz::game
