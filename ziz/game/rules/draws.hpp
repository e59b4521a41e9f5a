#pragma once
// Random draws of the game rules from the game's seedable generator.

#include <cstdint>

namespace ziz::game {

struct Game;

// The next word: (word >> 8) x 2^-24, in [0, 1).
double draw_fraction32(Game& game);
// The next two words, the lower first: the top 53 bits x 2^-53, in [0, 1).
double draw_fraction64(Game& game);
// One of `n` candidates: word mod n; no draw for fewer than two.
std::uint64_t draw_choice(Game& game, std::uint64_t n);

}  // namespace ziz::game
