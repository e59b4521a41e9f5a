#pragma once
// The SUP plugin's free-camera commands: the fly camera's position and its
// two rotations, and the positions and angles computed from them.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames NVSE_SUP3_NAMES{
    "\x09" "gettfcpos" "\x09" "settfcpos" "\x0b" "gettfcposex"
    "\x0b" "settfcposex" "\x09" "gettfcrot" "\x09" "settfcrot"
    "\x0b" "gettfcrotex" "\x0b" "settfcrotex" "\x0b" "gettfcangle"
    "\x0b" "settfcangle" "\x0d" "gettfcangleex" "\x0d" "settfcangleex"
    "\x10" "getcalculatedpos" "\x13" "getcalculatedposalt" "\x1f" "getcalculatedanglexfortfccamera"
    "\x1f" "getcalculatedanglezfortfccamera"};
static_assert(NVSE_SUP3_NAMES.well_formed() && NVSE_SUP3_NAMES.size() == 16);

script::CommandResult nvse_sup3_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

}  // namespace ziz::game
