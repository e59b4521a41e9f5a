#pragma once
// Table entry 43: JIP LN's commands on weathers, climates, ammunition and
// its effects, projectiles, explosions, impact data and armour. Record
// fields go to the record-edit overlay; the lists that replace a record's
// own and the game-wide overrides live in the game's module store.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult ammo_impact_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> ammo_impact_command_list();
extern const CommandNames AMMO_IMPACT_NAMES;

}  // namespace ziz::game
