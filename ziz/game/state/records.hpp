#pragma once
// The combat records a game keeps beside the actors' combat states: the
// combat settings read once, the detection records of (detector, target)
// pairs, and the pushes of knocked-down actors.

#include <array>
#include <cstdint>
#include <optional>

namespace ziz::game {

using FormId = std::uint32_t;

// The combat game settings, read once when combat first starts.
struct CombatSettings {
  double idle_min = 5.0;           // fCombatDetectionDialogueIdleMinElapsedTime
  double idle_max = 15.0;          // fCombatDetectionDialogueIdleMaxElapsedTime
  double alarm_lifetime = 20.0;    // of every alarm but a lost target's
  double lost_remove_time = 30.0;  // fCombatTargetLostRemoveTime
  double lost_time = 15.0;         // fCombatDetectionLostTime
  double idle_limit = 15.0;        // the larger of idle_min and idle_max
  friend bool operator==(const CombatSettings&, const CombatSettings&) = default;
};

// What a detector knows of a target. Level 2: the target is seen;
// GetDetectionLevel reports the levels one higher.
struct DetectionRecord {
  double value = 0;
  unsigned char level = 0;
  double updated_at = 0;  // game seconds
  friend bool operator==(const DetectionRecord&, const DetectionRecord&) = default;
};

// The pickpocket settings and the planted grenade's timers.
struct PickpocketSettings {
  double actor_skill_mult = 0.6;
  double actor_skill_base = 40;
  double target_skill_mult = -0.6;
  double target_skill_base = 0;
  double amount_mult = -0.5;
  double amount_base = 0;
  double min_chance = 5;
  double max_chance = 85;
  double grenade_timer = 2;
  double grenade_freakout_time = 0.1;
  friend bool operator==(const PickpocketSettings&, const PickpocketSettings&) = default;
};

// An actor's flight. `refuge` and the destination belong to ForceFlee.
struct FleeState {
  std::optional<std::uint32_t> refuge;
  double started_at = 0;  // game seconds
  std::uint32_t destination_kind = 0xFFFFFFFF;  // none
  std::uint32_t threat = 0;
  std::array<float, 3> threat_position{};
  std::array<float, 3> destination{};  // where ForceFlee sends the actor
  friend bool operator==(const FleeState&, const FleeState&) = default;
};

// An actor's weapon-use order: UseWeapon's, or one bound to an AI package.
struct UseWeaponOrder {
  std::uint8_t sneak = 0;  // the marker the sneak test reads
  std::uint32_t kind = 0;  // ACTION_BY_PACKAGE: bound to `package`
  FormId package = 0;
  std::optional<FormId> weapon;
  std::optional<FormId> source;
  std::optional<FormId> extra;
  FormId target = 0;
  std::uint32_t shots = 0;       // as requested
  std::uint32_t shots_left = 0;
  std::array<bool, 4> flags{};
  bool finished = false;  // no longer in force
  std::uint32_t count_a = 0;
  std::uint32_t count_b = 0;
  std::uint8_t state = 0;
  bool state_flag = false;   // cleared whenever the order is stored
  std::uint64_t serial = 0;  // given when the order is stored
  friend bool operator==(const UseWeaponOrder&, const UseWeaponOrder&) = default;
};

// The throw that knocked an actor down: `present` is 1 when there was one.
struct PushImpulse {
  unsigned present = 0;
  float dx = 0;
  float dy = 0;
  float magnitude = 0;
  friend bool operator==(const PushImpulse&, const PushImpulse&) = default;
};

}  // namespace ziz::game
