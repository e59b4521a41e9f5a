#pragma once
// Table entry 73: JIP LN's numeric traits of sounds, weathers, image spaces
// and image-space modifiers, weather colours and image-space modifiers by
// time, and sound files. Values set are overrides under the form id the
// script gave; reads without one go to the record of the clone's source.

#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_traits_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_traits_command_list();
extern const CommandNames NVSE_TRAITS_NAMES;

}  // namespace ziz::game
