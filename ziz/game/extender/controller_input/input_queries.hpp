#pragma once
// The further commands of table entry 76: form keywords, moving
// references, actor and world queries, karma and voice-type edits,
// reference flags, linked-reference overrides, perk entry values,
// hardcore-stage thresholds and a few single commands.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The queries, and their names packed from them. A query reads only the
// reference the script wrote before the command.
std::span<const ModuleCommand> input_query_command_list();
extern const CommandNames INPUT_QUERY_NAMES;

// The player, or a form that stands for an actor base: one a template
// supplies, or an NPC or creature record after clones.
bool is_actor_form(const Game& game, FormId form);

}  // namespace ziz::game
