#pragma once
// Table entries 74 and 77: the animation extender's commands that play
// ".kf" files on actors by path, keep replacement paths per actor and per
// weapon, and ask what an actor plays; and PlayAnimSequence.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult anim_path_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

script::CommandResult anim_sequence_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

inline constexpr CommandNames ANIM_PATH_COMMAND_NAMES{
    "\x0c" "activateanim" "\x0e" "deactivateanim" "\x0e" "getactiveanims" "\x10" "isanimplayingalt"
    "\x11" "playanimationpath" "\x15" "setactoranimationpath" "\x15" "isanimsequenceplaying"
    "\x16" "setweaponanimationpath" "\x18" "getanimationsbyanimgroup" "\x1b" "getplayinganimsequencepaths"};
static_assert(ANIM_PATH_COMMAND_NAMES.well_formed() && ANIM_PATH_COMMAND_NAMES.size() == 10);

inline constexpr CommandNames ANIM_SEQUENCE_COMMAND_NAMES{"\x10" "playanimsequence"};
static_assert(ANIM_SEQUENCE_COMMAND_NAMES.well_formed());

}  // namespace ziz::game
