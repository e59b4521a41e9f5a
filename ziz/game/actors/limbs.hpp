#pragma once
// What a hit does to a limb: the damage to its condition, which can
// cripple it, and the chance that the player's unarmed VATS attack
// paralyses the target.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The limb part of a hit.
struct LimbHit {
  double body_part_percent = 0;  // the hit body part's share of the health
  double damage = 0;             // after the difficulty
  std::uint16_t actor_value = 0;  // 25 to 31
  bool direct = false;            // the damage is in condition points
};

struct LimbResult {
  bool crippled = false;
  double value = 0;  // the limb's new condition
  friend bool operator==(const LimbResult&, const LimbResult&) = default;
};

// Damages the limb's condition, converting the damage through the body
// part's share of the maximum health unless it is direct; crippled when the
// condition reaches 0 now.
LimbResult apply_limb_damage(Game& game, FormId target, const LimbHit& limb, double max_health);

// Limb damage the actor takes: the player's halved by
// fCombatPlayerLimbDamageMult, then its perks (entry point 6); not below 0.
double limb_damage_multiplier(Game& game, FormId actor, double damage);

// The paralyze-palm roll of an unarmed VATS hit by the player, with the
// roll `u` in [0, 1); true when the target was paralysed.
bool paralyze_palm_roll(Game& game, FormId target, std::optional<FormId> weapon, double u);

}  // namespace ziz::game
