#pragma once
// Table entries 74 and 77: the animation extender's commands that play
// ".kf" files on actors by path, keep replacement paths per actor and per
// weapon, and ask what an actor plays; and PlayAnimSequence.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult anim_path_commands(Game& game, const DispatchCall& call);

script::CommandResult anim_sequence_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> anim_path_command_list();
extern const CommandNames ANIM_PATH_COMMAND_NAMES;

inline constexpr CommandNames ANIM_SEQUENCE_COMMAND_NAMES{"\x10" "playanimsequence"};
static_assert(ANIM_SEQUENCE_COMMAND_NAMES.well_formed());

}  // namespace ziz::game
