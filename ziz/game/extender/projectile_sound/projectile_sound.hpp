#pragma once
// Table entries 71 and 72: JIP LN commands on live projectile references
// (damage, speed factor, source, weapon, age, distance flown, what they
// hit) and on the sounds being played (who plays them, stopping them,
// per-sound flags).

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult projectile_ref_commands(Game& game, const CommandContext& context, std::string_view name,
                                              bool explicit_receiver, FormId explicit_ref,
                                              std::optional<FormId> receiver,
                                              std::span<const script::ScriptValue> args);
script::CommandResult sound_commands(Game& game, const CommandContext& context, std::string_view name,
                                     bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                     std::span<const script::ScriptValue> args);

inline constexpr CommandNames PROJECTILE_REF_NAMES{
    "\x16" "getprojectilerefdamage" "\x16" "setprojectilerefdamage" "\x19" "getprojectilerefspeedmult"
    "\x19" "setprojectilerefspeedmult" "\x16" "getprojectilerefsource" "\x16" "setprojectilerefsource"
    "\x16" "getprojectilerefweapon" "\x18" "getprojectilereflifetime" "\x20" "getprojectilerefdistancetraveled"
    "\x19" "getprojectilerefimpactref" "\x1e" "getprojectilerefimpactmaterial"};
static_assert(PROJECTILE_REF_NAMES.well_formed());

inline constexpr CommandNames SOUND_COMMAND_NAMES{
    "\x0e" "issoundplaying" "\x0f" "getsoundplayers" "\x09" "stopsound" "\x0c" "getsoundflag"
    "\x0c" "setsoundflag" "\x0c" "stopsoundalt" "\x16" "issoundplayingfrompath"};
static_assert(SOUND_COMMAND_NAMES.well_formed());

}  // namespace ziz::game
