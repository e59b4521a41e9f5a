#pragma once
// "ysigettrait" and "ysisettrait": an item's ySI sorting tag and icon, and
// the overrides scripts set for the rest of the game.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult ysi_get_trait(Game& game, const DispatchCall& call);
script::CommandResult ysi_set_trait(Game& game, const DispatchCall& call);

// The two commands, for the list of the entry that answers them, and their
// names packed from it.
inline constexpr ModuleCommand YSI_TRAIT_COMMANDS[] = {{"ysigettrait", ysi_get_trait}, {"ysisettrait", ysi_set_trait}};
inline constexpr auto YSI_TRAIT_PACKED = pack_command_names<packed_names_size(YSI_TRAIT_COMMANDS)>(YSI_TRAIT_COMMANDS);
inline constexpr CommandNames YSI_TRAIT_NAMES = YSI_TRAIT_PACKED.names();

// The item a receiver stands for: the receiver itself when it is an
// inventory item's base, else its base form, through the clone map.
FormId item_base_of(const Game& game, FormId receiver);

}  // namespace ziz::game
