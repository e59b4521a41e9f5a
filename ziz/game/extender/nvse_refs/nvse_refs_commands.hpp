#pragma once
// The extender's reference commands: the references gathered around a
// cell as an array, a count, or the walk GetFirstRef starts and GetNextRef
// continues; and the owner, permanence and worldspace of one reference.
// The other-extender commands hand their permanence question of a
// reference to IsPersistent.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_refs_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_refs_command_list();
extern const CommandNames NVSE_REFS_NAMES;

}  // namespace ziz::game
