#pragma once
// Table entry 23: the JohnnyGuitar commands over base forms: book flags and
// skills, music-type paths and loudness, faction flags, a creature's combat
// skill, container sounds, race and weapon model paths, lighting-template
// traits, an actor base's scale, and Sign. Reads go through the record-edit
// overlay first; writes go into it.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult jg_base_form_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> jg_base_form_command_list();
extern const CommandNames JG_BASE_FORM_NAMES;

}  // namespace ziz::game
