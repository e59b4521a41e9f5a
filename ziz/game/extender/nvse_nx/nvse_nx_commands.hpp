#pragma once
// The NX extender's commands: number, form and string variables that
// scripts hang on references (saved with the game), and its list, random,
// skeleton and conversation queries.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_nx_commands(Game& game, const CommandContext& context, std::string_view name,
                                       bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                       std::span<const script::ScriptValue> args);

inline constexpr CommandNames NVSE_NX_NAMES{
    "\x0a" "nx_setevfl" "\x0a" "nx_setevfo" "\x0a" "nx_setevst"
    "\x0a" "nx_getevfl" "\x0a" "nx_getevfo" "\x0a" "nx_getevst"
    "\x0a" "nx_clrevfl" "\x0a" "nx_clrevfo" "\x0a" "nx_clrevst"
    "\x0c" "nx_getevflar" "\x0c" "nx_getevfoar" "\x0c" "nx_getevstar"
    "\x0b" "nx_isinlist"
    "\x0c" "nx_getrandom"
    "\x12" "nx_getskeletonpath"
    "\x12" "nx_isusingskeleton"
    "\x19" "nx_getconversationpartner"};
static_assert(NVSE_NX_NAMES.well_formed());

}  // namespace ziz::game
