#pragma once
// Table entry 32: the JohnnyGuitar commands that drive rendering, animation,
// menus and navigation. The game has no renderer and no navigation mesh of
// its own, so they record requests for the engine that presents it, answer
// from the game state what they can, and ask the navmesh and world services
// a host may install.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg10_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jg10_command_list();
extern const CommandNames NVSE_JG10_NAMES;

struct FaceGenPropertyKind {
  std::string_view tag;
  std::size_t count;
};
inline constexpr FaceGenPropertyKind FACEGEN_PROPERTY_KINDS[] = {{"FGGS", 50}, {"FGGA", 30}, {"FGTS", 50}};

}  // namespace ziz::game
