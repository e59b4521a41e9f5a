#pragma once
// The blocks of a reference's own script that game actions run: OnHit,
// OnHitWith, OnDeath.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint16_t BLOCK_ON_HIT = 8;
inline constexpr std::uint16_t BLOCK_ON_HIT_WITH = 9;
inline constexpr std::uint16_t BLOCK_ON_DEATH = 10;

// Runs the blocks of the type of the script the reference runs, with the
// argument as the block's one parameter when given; nothing when its
// script has no such block.
void run_ref_block(Game& game, FormId reference, std::uint16_t block_type, std::optional<FormId> argument);

}  // namespace ziz::game
