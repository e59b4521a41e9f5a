#pragma once
// The foe an actor in combat prefers among those it detects.

#include <optional>
#include <utility>

#include "ziz/game/ai/combat.hpp"

namespace ziz::game {

// The detected target of highest awareness, the larger id on ties; the
// previous target holds while it is within 50 of the best, and while the
// choice is committed a better one must be nearer than half its distance.
std::optional<std::pair<FormId, TargetInfo>> preferred_target(const CombatState& state);

// The player or co-op player nearest to the reference in its worldspace (or
// its interior cell), with the distance; the player wins ties, then the
// smaller id.
std::optional<std::pair<FormId, float>> nearest_player(const Game& game, FormId ref);

}  // namespace ziz::game
