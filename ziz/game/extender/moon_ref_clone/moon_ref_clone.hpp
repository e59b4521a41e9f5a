#pragma once
// Table entry 63: the sky's moon (scale, growth, shadow, full and doom
// states, a timed fade between them), queued 3D work on references, model
// stamps of references, a console-command timer, and stored-ammunition
// queries that have nothing stored to report.

#include <cstddef>
#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr std::size_t QUEUED_3D_REFS_CAP = 1024;
inline constexpr std::size_t DEFERRED_3D_UPDATES_CAP = 4096;

script::CommandResult moon_ref_clone_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> moon_ref_clone_command_list();
extern const CommandNames MOON_REF_CLONE_NAMES;

// Applies the fade's targets once half its time has passed, and ends it
// when its time is up.
void moon_fade_step(Game& game);

}  // namespace ziz::game
