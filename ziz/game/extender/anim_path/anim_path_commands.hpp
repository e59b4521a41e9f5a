#pragma once
// Table entries 74 and 77: the animation extender's commands that play
// ".kf" files on actors by path, keep replacement paths per actor and per
// weapon, and ask what an actor plays; and PlayAnimSequence.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult anim_path_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> anim_path_command_list();
extern const CommandNames ANIM_PATH_COMMAND_NAMES;

script::CommandResult anim_sequence_commands(Game& game, const DispatchCall& call);

// PlayAnimSequence, and its name packed from it.
std::span<const ModuleCommand> anim_sequence_command_list();
extern const CommandNames ANIM_SEQUENCE_COMMAND_NAMES;

}  // namespace ziz::game
