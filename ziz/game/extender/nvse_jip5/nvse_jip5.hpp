#pragma once
// Table entry 41: JIP LN's commands on body-part data and its body parts,
// texture sets, land textures and their grasses, and worldspaces. Fields go
// to the record-edit overlay; a body part's fields under "BPND#<part
// type>/<field>"; an edited grass list replaces the record's GNAM list.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jip5_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jip5_command_list();
extern const CommandNames NVSE_JIP5_NAMES;

}  // namespace ziz::game
