#pragma once
// One hit on an actor and everything it sets off, in the game's fixed
// order: difficulty, health damage with the essential and immortality
// floors, the last-hit record, the hit events and script blocks, limb
// damage, the player's hit challenges, death or knock-out with the kill
// experience, the paralyze-palm roll and the spoken reaction.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct HitData {
  std::optional<FormId> attacker;
  std::optional<FormId> weapon;
  std::optional<FormId> projectile;
  std::optional<std::array<float, 3>> position;
  std::optional<std::array<float, 3>> direction;
  double body_part_percent = 0;
  double limb_damage = 0;
  std::uint16_t limb_actor_value = 0;  // 25 to 31
  std::uint8_t limb_damage_mode = 0;   // 0 through the body part's share, 1 condition points, 2 none
  double base_weapon_damage = 0;
  double fatigue_damage = 0;
  std::uint32_t body_part = 0;
  bool critical = false;
  // Caller flags, named after the last-hit flag bit each one sets; flag 8
  // stores the hit's position and direction as zero vectors.
  bool flag0 = false;
  bool flag7 = false;
  bool flag8 = false;
};

struct HitOutcome {
  std::optional<std::pair<std::uint16_t, double>> limb;  // limb actor value, its new condition
  double damage_applied = 0;
  double health_after = 0;
  double max_health = 0;
  double kill_experience = 0;
  double overkill = 0;
  bool killed = false;
  bool knocked_out = false;
  bool ignored = false;
  bool crippled = false;
  bool already_dead = false;
  friend bool operator==(const HitOutcome&, const HitOutcome&) = default;
};

// Last-hit flag bits.
inline constexpr std::uint16_t LAST_HIT_FLAG0 = 0x1;
inline constexpr std::uint16_t LAST_HIT_CRITICAL = 0x2;
inline constexpr std::uint16_t LAST_HIT_AT_FLOOR = 0x4;
inline constexpr std::uint16_t LAST_HIT_CRIPPLED = 0x20;
inline constexpr std::uint16_t LAST_HIT_FLAG7 = 0x80;
inline constexpr std::uint16_t LAST_HIT_FLAG8 = 0x100;

// Applies the hit of `damage` to the target. A dead or unkillable target,
// or one in a conversation with a co-op player that the hit may not hurt,
// comes back ignored with nothing changed.
HitOutcome apply_hit(Game& game, FormId target, double damage, HitData hit);

// The hit location of a hit (1 head, 2 torso, 3 and 4 the arms, 5 and 6
// the legs): the limb hit, else the body part.
std::optional<std::uint32_t> hit_location(const HitData& hit);

// The paralyze-palm roll for a target at a time of the game seconds clock:
// the same target hit at the same time rolls the same.
double paralyze_palm_draw(FormId target, double game_seconds);

}  // namespace ziz::game
