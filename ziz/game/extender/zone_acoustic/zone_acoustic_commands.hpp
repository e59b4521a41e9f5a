#pragma once
// Table entry 24: a cell's acoustic space and interior lighting, the
// encounter zone given to a reference or a cell, a weapon's VATS traits, an
// image-space modifier's animatable flag, and a form's message icon.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult zone_acoustic_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

// The second argument as a form; none with fewer than two arguments.
std::optional<FormId> arg1_form_id(std::span<const script::ScriptValue> args);

// A field as these commands count it: a number as itself, the text "true"
// in any letter case as 1, anything else (no value too) as 0.
double field_as_number(const std::optional<script::ScriptValue>& value);

inline constexpr CommandNames ZONE_ACOUSTIC_NAMES{
    "\x10" "getacousticspace" "\x10" "setacousticspace" "\x13" "getrefencounterzone" "\x0a" "getrefzone"
    "\x13" "setrefencounterzone" "\x0a" "setrefzone" "\x14" "setcellencounterzone" "\x0b" "setcellzone"
    "\x19" "getweaponvatstraitnumeric" "\x19" "setweaponvatstraitnumeric" "\x11" "getimodanimatable"
    "\x11" "setimodanimatable" "\x12" "getmessageiconpath" "\x12" "setmessageiconpath"
    "\x1f" "getinteriorlightingtraitnumeric" "\x1f" "setinteriorlightingtraitnumeric"};
static_assert(ZONE_ACOUSTIC_NAMES.well_formed());

}  // namespace ziz::game
