#pragma once
// The face a securitron shows on its screen.

#include <cstdint>
#include <string>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Stores the face a securitron shows, replacing an earlier one, and swaps
// its screen's texture to it.
void set_securitron_expression(Game& game, FormId actor, std::string face);

}  // namespace ziz::game
