#pragma once
// Table entry 48: JIP LN commands about actors: what they detect, their
// combat group and targets, the magic effects on them, what they have
// equipped, their movement, breath, fall and radiation, and the overrides
// other rules read (unarmed effects, base faction ranks, hardcore stage
// effects, the weapon-condition damage penalty).

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult actor_detail_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> actor_detail_command_list();
extern const CommandNames ACTOR_DETAIL_NAMES;

// The weapon-condition damage penalty scripts set, 0.67 while none is set.
double condition_damage_penalty(const Game& game);

}  // namespace ziz::game
