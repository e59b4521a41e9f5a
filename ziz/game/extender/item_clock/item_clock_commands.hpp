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

script::CommandResult item_clock_commands(Game& game, const CommandContext& context, std::string_view name,
                                          bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                          std::span<const script::ScriptValue> args);

inline constexpr CommandNames ITEM_CLOCK_NAMES{
    "\x05" "clamp"
    "\x0a" "additemalt"
    "\x0b" "geteditorid"
    "\x0b" "setgamehour"
    "\x0c" "equipitemalt"
    "\x0d" "getdistance3d"
    "\x10" "editoridtoformid"
    "\x10" "removeitemtarget"
    "\x11" "getgamedayspassed"
    "\x14" "getweaponrefmodflags"
    "\x19" "getequippedweaponmodflags"};
static_assert(ITEM_CLOCK_NAMES.well_formed());

// Days in each month of the game's calendar, which has no leap years.
inline constexpr int MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace ziz::game
