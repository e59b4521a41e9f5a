#pragma once
// The NIF block commands of the extender: read and change the named blocks
// of references' loaded models (translation, rotation, scale, flag bits,
// material values, names, parents and children), insert nodes and attach
// models. Only an explicit receiver is used; without one no model is found.
//
// The JohnnyGuitar NIF and camera commands: bounds, distances and property
// values of blocks, switch nodes, the camera's position and overrides, the
// projection of world points, animation sequences and model refreshes. They
// fall back to the calling script's own reference.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nif_blocks_command_list();
extern const CommandNames NIF_BLOCK_NAMES;

// The NIF and camera commands, and their names packed from them.
std::span<const ModuleCommand> jg_nif_command_list();
extern const CommandNames JG_NIF_NAMES;

script::CommandResult nif_blocks_commands(Game& game, const DispatchCall& call);

script::CommandResult jg_nif_commands(Game& game, const DispatchCall& call);

}  // namespace ziz::game
