#pragma once
// Table entry 1: GetFactionReaction and ModFactionReaction, over the same
// reactions SetFactionReaction writes.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult faction_reaction_commands(Game& game, const CommandContext& context, std::string_view name,
                                                bool explicit_receiver, FormId explicit_ref,
                                                std::optional<FormId> receiver,
                                                std::span<const script::ScriptValue> args);

inline constexpr CommandNames FACTION_REACTION_NAMES{"\x12" "getfactionreaction" "\x12" "modfactionreaction"};
static_assert(FACTION_REACTION_NAMES.well_formed());

}  // namespace ziz::game
