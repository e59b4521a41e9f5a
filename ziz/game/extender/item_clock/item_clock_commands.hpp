#pragma once
// Commands of several extender plugins that share only their table entry:
// a clamp, editor ids both ways, the game hour and days since a date,
// adding, equipping and moving items, the distance between references and
// the weapon-mod flags of inventory weapons.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult item_clock_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> item_clock_command_list();
extern const CommandNames ITEM_CLOCK_NAMES;

// Days in each month of the game's calendar, which has no leap years.
inline constexpr int MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace ziz::game
