#pragma once
// The blocks of a reference's own script that the rules' game actions run
// (OnHit, OnHitWith, OnDeath), through the game's run machinery.

#include <cstdint>
#include <optional>

#include "ziz/game/data/blocks.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Runs the blocks of the type of the script the reference runs, with the
// argument as the block's one parameter and (but for the weapon of an
// OnHitWith block) its action reference when given; nothing when its
// script has no such block. Installed run machinery (a test's) sees the
// run instead.
void run_ref_block(Game& game, FormId reference, std::uint16_t block_type, std::optional<FormId> argument);

}  // namespace ziz::game
