#pragma once
// Animation groups by name: the game's numeric code of a group.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz::game {

struct Game;

// The code of the group named `name` (ASCII case ignored) in the game data's
// "anim_group" list; of two names equal but for case, the one first in byte
// order. None without the list or a match.
std::optional<std::uint16_t> anim_group_lookup(const Game& game, std::string_view name);

}  // namespace ziz::game
