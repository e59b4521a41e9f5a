#pragma once
// The weight class of the body armour a reference wears.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint8_t NO_WORN_ARMOR = 255;

// Over the reference's equipped items in order, the first armour that
// covers the upper body (biped bit 2, the world's slot mask of the base
// first) gives its class: 0 light, 1 medium, 2 heavy, the world's class
// of the base first. NO_WORN_ARMOR without one or without a live state.
std::uint8_t worn_armor_class(const Game& game, FormId reference);

}  // namespace ziz::game
