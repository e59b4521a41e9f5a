#pragma once
// Table entry 58: encounter-zone levels, owners and minimum levels, a second
// name of the quest-completed test, and the short names of the armour-rating
// commands, handed on under their full names.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult zone_armor_alt_commands(Game& game, const CommandContext& context, std::string_view name,
                                              bool explicit_receiver, FormId explicit_ref,
                                              std::optional<FormId> receiver,
                                              std::span<const script::ScriptValue> args);

inline constexpr CommandNames ZONE_ARMOR_ALT_NAMES{
    "\x0c" "getzonelevel" "\x0c" "getzoneowner" "\x0c" "setzoneowner" "\x0f" "getzoneminlevel"
    "\x0f" "setzoneminlevel" "\x11" "getzonematchlevel" "\x14" "getquestcompletedalt"
    "\x16" "getarmorarmorratingalt" "\x0d" "getarmoraralt" "\x16" "setarmorarmorratingalt" "\x0d" "setarmoraralt"};
static_assert(ZONE_ARMOR_ALT_NAMES.well_formed());

}  // namespace ziz::game
