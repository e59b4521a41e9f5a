#pragma once
// Table entry 81: JIP LN's trait commands on cells, combat styles, classes,
// lights, grasses, waters, climates, texture sets and factions, which read
// and write the record-edit overlay, and its commands on reference types,
// quest flags, global references, the difficulty and editor positions.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult form_trait_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them: the record-field
// traits first, then the game-state commands.
std::span<const ModuleCommand> form_trait_command_list();
extern const CommandNames FORM_TRAIT_NAMES;

namespace form_traits {
// The game-state commands: reference types, quest flags, global
// references, the difficulty, editor positions and the rest.
script::CommandResult get_ref_type(Game& game, const DispatchCall& call);
script::CommandResult get_quest_flag(Game& game, const DispatchCall& call);
script::CommandResult set_quest_flag_command(Game& game, const DispatchCall& call);
script::CommandResult get_global_ref(Game& game, const DispatchCall& call);
script::CommandResult set_global_ref_command(Game& game, const DispatchCall& call);
script::CommandResult get_game_difficulty(Game& game, const DispatchCall& call);
script::CommandResult set_game_difficulty(Game& game, const DispatchCall& call);
script::CommandResult get_editor_position(Game& game, const DispatchCall& call);
script::CommandResult get_session_time(Game& game, const DispatchCall& call);
script::CommandResult get_delay_elapsed(Game& game, const DispatchCall& call);
script::CommandResult get_teleport_door(Game& game, const DispatchCall& call);
script::CommandResult get_is_poisoned(Game& game, const DispatchCall& call);
script::CommandResult get_pc_detection_state(Game& game, const DispatchCall& call);
}  // namespace form_traits

}  // namespace ziz::game
