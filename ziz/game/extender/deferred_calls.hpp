#pragma once
// CallAfterSeconds, CallAfterFrames, CallForSeconds, CallWhile, CallWhen and
// CallWhilePerSeconds: each queues one deferred call on the game's main-loop
// callbacks and answers 0. Nothing in this program runs the queue.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames DEFERRED_CALL_NAMES{
    "\x10" "callafterseconds" "\x0f" "callafterframes" "\x0e" "callforseconds" "\x09" "callwhile"
    "\x08" "callwhen" "\x13" "callwhileperseconds"};
static_assert(DEFERRED_CALL_NAMES.well_formed());

script::CommandResult deferred_call_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

}  // namespace ziz::game
