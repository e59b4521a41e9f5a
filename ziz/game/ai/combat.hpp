#pragma once
// The table of combat states: the actors' foes, their combat targets and
// the settings the detection update runs with.

#include <cstdint>
#include <optional>
#include <set>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

using CombatState = AwarenessEntry;
using TargetInfo = DetectionTarget;
using CombatAlarm = Alarm;

// The combat game settings, read once when combat first starts.
struct CombatSettings {
  double idle_min = 5.0;        // fCombatDetectionDialogueIdleMinElapsedTime
  double idle_max = 15.0;       // fCombatDetectionDialogueIdleMaxElapsedTime
  double alarm_lifetime = 20.0;  // of every alarm but a lost target's
  double lost_remove_time = 30.0;  // fCombatTargetLostRemoveTime
  double lost_time = 15.0;         // fCombatDetectionLostTime
  double idle_limit = 15.0;        // the larger of idle_min and idle_max
  friend bool operator==(const CombatSettings&, const CombatSettings&) = default;
};

// A change of an actor's combat state.
struct CombatTransition {
  AwarenessLevel from = AwarenessLevel::Normal;
  AwarenessLevel to = AwarenessLevel::Normal;
  friend bool operator==(const CombatTransition&, const CombatTransition&) = default;
};

// The actor's current combat target: none unless it is in combat or has
// lost its foe.
std::optional<FormId> combat_target_of(const Game& game, FormId actor);

// Every foe the actor knows: its targets and the owners of its alarms.
std::set<FormId> combat_foes_of(const Game& game, FormId actor);

// Whether the actor, past Normal, has the player or a living teammate
// among its targets.
bool fights_player_side(const Game& game, FormId actor);

// The test IsInCombat makes. The player: some actor in combat fights the
// player or has the player among its detection targets. Another actor: it
// is in combat.
bool is_in_combat(const Game& game, FormId actor);

}  // namespace ziz::game
