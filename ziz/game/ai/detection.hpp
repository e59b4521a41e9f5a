#pragma once
// The combat detection update: alarms are raised and expire, stale foes are
// forgotten, a foe is chosen, and the state moves between Normal, Alert,
// Combat and Lost.

#include <optional>

#include "ziz/game/ai/combat.hpp"

namespace ziz::game {

// Records an alarm about `owner`, refreshing the first one of the same
// owner and cause; an event alarm in Alert or Lost also makes the owner a
// hidden target.
void raise_alarm(CombatState& state, FormId owner, const Vec3& at, double size, AlarmCause cause, double now,
                 const CombatSettings& settings);

// One step of the update; gives the change of state when there was one.
std::optional<CombatTransition> update_combat_state(CombatState& state, FormId actor, double now,
                                                    const CombatSettings& settings, bool allow_alert);

}  // namespace ziz::game
