#pragma once
// Table entry 24: a cell's acoustic space and interior lighting, the
// encounter zone given to a reference or a cell, a weapon's VATS traits, an
// image-space modifier's animatable flag, and a form's message icon.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult zone_acoustic_commands(Game& game, const DispatchCall& call);

// The second argument as a form; none with fewer than two arguments.
std::optional<FormId> arg1_form_id(std::span<const script::ScriptValue> args);

// A field as these commands count it: a number as itself, the text "true"
// in any letter case as 1, anything else (no value too) as 0.
double field_as_number(const std::optional<script::ScriptValue>& value);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> zone_acoustic_command_list();
extern const CommandNames ZONE_ACOUSTIC_NAMES;

}  // namespace ziz::game
