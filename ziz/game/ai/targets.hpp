#pragma once
// The player nearest to a reference; the foe an actor in combat prefers
// comes with its combat target.

#include <optional>
#include <utility>

#include "ziz/game/ai/combat.hpp"

namespace ziz::game {

// The player or co-op player nearest to the reference in its worldspace (or
// its interior cell), with the distance; the player wins ties, then the
// smaller id.
std::optional<std::pair<FormId, float>> nearest_player(const Game& game, FormId ref);

}  // namespace ziz::game
