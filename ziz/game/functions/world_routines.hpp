#pragma once
// The casino routines the extender's casino commands share.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Adds to the casino's winnings and raises its winnings level (0 to 4,
// never lowered) by how near the sum comes to the maximum; gives the sum.
std::int64_t add_casino_winnings(Game& game, FormId casino, std::int64_t amount, std::uint32_t maximum);

// The casino's chip: the game's edit, else its record's.
std::optional<FormId> casino_chip(const Game& game, FormId casino);

}  // namespace ziz::game
