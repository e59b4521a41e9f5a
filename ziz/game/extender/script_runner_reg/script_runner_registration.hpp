#pragma once
// RegisterSRScript: adds a text file of the script runner's folder to the
// game's registered script-runner files, while registration is open.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult script_runner_registration_command(Game& game, const CommandContext& context,
                                                         std::string_view name, bool explicit_receiver,
                                                         FormId explicit_ref, std::optional<FormId> receiver,
                                                         std::span<const script::ScriptValue> args);

inline constexpr CommandNames SCRIPT_RUNNER_REGISTRATION_NAMES{"\x10" "registersrscript"};
static_assert(SCRIPT_RUNNER_REGISTRATION_NAMES.well_formed());

}  // namespace ziz::game
