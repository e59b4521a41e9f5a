#pragma once
// "ysigettrait" and "ysisettrait": an item's ySI sorting tag and icon, and
// the overrides scripts set for the rest of the game.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames YSI_TRAIT_NAMES{"\x0b" "ysigettrait" "\x0b" "ysisettrait"};
static_assert(YSI_TRAIT_NAMES.well_formed() && YSI_TRAIT_NAMES.size() == 2);

// The answer to the two names, not-mine for any other; never an error.
script::CommandResult ysi_trait_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

// The item a receiver stands for: the receiver itself when it is an
// inventory item's base, else its base form, through the clone map.
FormId item_base_of(const Game& game, FormId receiver);

}  // namespace ziz::game
