#pragma once
// Table entry 46: JIP LN's quest, stage and objective commands, perk,
// faction and child-reference lists, variables added to quest scripts,
// disabled scripts and script events, per-plugin reference data, map
// markers of references, mod logs and text files.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult jip_quest_perk_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> jip_quest_perk_command_list();
extern const CommandNames JIP_QUEST_PERK_NAMES;

}  // namespace ziz::game
