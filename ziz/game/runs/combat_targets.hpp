#pragma once
// An actor's combat target: the foe it prefers among those it detects, as
// the combat rules and the conditions run on the combat target read it.

#include <cstdint>
#include <optional>
#include <utility>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

using CombatState = AwarenessEntry;
using TargetInfo = DetectionTarget;
using CombatAlarm = Alarm;

// Whether the actor's entry marks it dead.
bool marked_dead(const Game& game, FormId actor);
// The actor's combat state; none when it has none.
const CombatState* combat_state(const Game& game, FormId actor);

// The detected target of highest awareness, the larger id on ties; the
// previous target holds while it is within 50 of the best, and while the
// choice is committed a better one must be nearer than half its distance.
std::optional<std::pair<FormId, TargetInfo>> preferred_target(const CombatState& state);

// The actor's current combat target: none unless it is in combat or has
// lost its foe.
std::optional<FormId> combat_target_of(const Game& game, FormId actor);

}  // namespace ziz::game
