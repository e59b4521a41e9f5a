#pragma once
// Table entry 51: form and weapon instances, weapon mods on named and
// record slots with their item-mod handlers, call loops, text conditions,
// topic prompts, weapon ammunition, item replacement, the sighting node,
// the player's rotation, weapon degradation and the AX variables.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_pp_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_pp_command_list();
extern const CommandNames NVSE_PP_NAMES;

// The node the player's weapon sights along: the script's override while
// the player keeps the weapon it was set for, else "##SightingNode" (an
// outdated override is dropped).
std::string current_sighting_node(Game& game);

// A weapon's degradation multiplier: the script's, then the record's own
// when DNAM flags2 has 0x80, then fDamageToWeaponValue, else 0.2.
double weapon_degradation_mult(Game& game, FormId weapon);

}  // namespace ziz::game
