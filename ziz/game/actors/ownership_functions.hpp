#pragma once
// Owners of references and cells, public cells, the player's regions, and
// the broadcast, talking-activator and minimal-use switches of references.

#include <cstdint>

#include "ziz/base/result.hpp"
#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whether the player stands inside one of the region's areas, in its
// worldspace; never in an interior. Fails "{} is not a region".
Result<bool> player_in_region(const Game& game, FormId region);

FunctionFamily ownership_functions();

}  // namespace ziz::game
