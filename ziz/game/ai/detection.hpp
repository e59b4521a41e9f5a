#pragma once
// The combat detection update: alarms are raised and expire, stale foes are
// forgotten, a foe is chosen, and the state moves between Normal, Alert,
// Combat and Lost.

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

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

// The sneak and detection game settings, in their fixed order.
struct SneakSettings {
  static constexpr std::size_t COUNT = 31;
  std::array<double, COUNT> values{};
  double noticed_min() const { return values[27]; }  // fSneakNoticedMin
  friend bool operator==(const SneakSettings&, const SneakSettings&) = default;
};

// Read from the game settings each time.
SneakSettings sneak_settings(const Game& game);

// The living, enabled actors whose detection record sees the actor, in
// detector order; empty for anything but the player or a placed actor.
std::vector<FormId> detecting_actors(const Game& game, FormId actor);

// No one sees the actor any longer: every record about it drops to level 0
// with its value at most fSneakNoticedMin.
void cap_detection_of(Game& game, FormId actor);

using Detections = std::map<FormPair, DetectionRecord>;

// Drops every record the actor holds as detector.
void forget_detections_by(Detections& detections, FormId actor);

// The first record, in detector order, about the target.
std::optional<std::pair<FormId, DetectionRecord>> detection_of_target(const Detections& detections, FormId target);

}  // namespace ziz::game
