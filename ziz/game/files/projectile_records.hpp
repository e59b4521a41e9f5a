#pragma once
// Projectile record values as the game sees them.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The projectile's explosion: a scripted DATA edit first, else its record's.
std::optional<FormId> projectile_explosion(const Game& game, FormId projectile);

}  // namespace ziz::game
