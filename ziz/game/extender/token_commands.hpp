#pragma once
// The extender's token commands. The game keeps no token data: the getters
// answer the null reference or 0 and the setters change nothing.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames TOKEN_COMMAND_NAMES{
    "\x0b" "gettokenref" "\x0b" "settokenref" "\x0d" "gettokenvalue" "\x0d" "settokenvalue"
    "\x13" "settokenvalueandref"};
static_assert(TOKEN_COMMAND_NAMES.well_formed());

script::CommandResult token_commands(Game& game, const CommandContext& context, std::string_view name,
                                     bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                     std::span<const script::ScriptValue> args);

}  // namespace ziz::game
