#pragma once
// What a consumed item does to its user's statistics besides its magic:
// reading a skill book raises the skill it teaches.

#include <cstdint>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The book reading of a consumed item. The cooked base data holds no book
// records, so no item teaches a skill and nothing changes.
Result<void> equip_stat_effects(Game& game, FormId actor, FormId item);

}  // namespace ziz::game
