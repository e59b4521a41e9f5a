#pragma once
// The second ITR command module (entry 60): perk queries, paths and cover,
// hits and bodies, positions and references, dialogue, and a few game-wide
// commands. It never answers an error text: a command it owns that cannot
// act answers its failure value.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

script::CommandResult nvse_itr2_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_itr2_command_list();
extern const CommandNames NVSE_ITR2_PACKED_NAMES;

}  // namespace ziz::game
