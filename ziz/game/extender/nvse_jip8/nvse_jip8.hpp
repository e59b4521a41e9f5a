#pragma once
// Table entry 44: JIP LN's commands on cells' flags and water, water forms,
// magic-item and base-effect flags, addiction, weapon models and mods,
// body-part data, idles, actor templates, leveling data and actor effects.
// Record fields go to the record-edit overlay; the base-effect, water and
// actor-effect overrides live in the running game.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jip8_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jip8_command_list();
extern const CommandNames NVSE_JIP8_NAMES;

// The water traits by code: ANAM, FNAM, then the DNAM fields; an empty
// field is a code the commands refuse.
inline constexpr std::size_t WATER_TRAIT_COUNT = 51;

}  // namespace ziz::game
