#pragma once
// Health damage: the rule a hit and damage outside a hit share (the
// difficulty's multiplier, the floor, the damage taken and whose it is, the
// fall of an actor brought to its floor), damage that does not come from a
// hit, and the tests the hit path shares: which actors cannot be hurt,
// which are essential, whose damage and kills count as the player's.

#include <cstdint>
#include <optional>

#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/state/actor_entry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The difficulty's multiplier of Health damage: fDiffMultHPToPC for damage
// to the player, else fDiffMultHPByPC for damage by the player, else 1.
double difficulty_damage_multiplier(Game& game, FormId target, std::optional<FormId> attacker);

// The Health that `damage` takes from an actor at `health` whose floor is
// `floor` (1 keeps it standing at 1 Health, 0 lets it reach 0): never
// below 0, never past the floor.
double damage_above_floor(double damage, double health, double floor);

// Takes `applied` Health from the target: its stored Health damage, the
// recent hits of a player attacker, and the target's sums of damage taken,
// in all and from the player side.
void take_health_damage(Game& game, FormId target, double applied, std::optional<FormId> attacker);

// What became of an actor brought to its Health floor.
struct FloorFall {
  bool knocked_out = false;
  bool killed = false;
  double kill_experience = 0;  // the killer's, when it killed
};

// An essential actor at its floor is knocked out (knock kind 0, by the
// attacker); any other dies, the attacker its killer and `killing_blow` the
// blow, and the killer is paid its kill experience.
FloorFall fall_at_floor(Game& game, FormId target, bool essential, std::optional<FormId> attacker,
                        std::optional<HitRecord> killing_blow);

// Health damage from an effect over time or a command: the difficulty
// scales it, the essential floor holds it, and a target brought to its
// floor is knocked out or killed (the killer paid its kill experience).
void apply_damage_to_actor(Game& game, FormId target, double damage, std::optional<FormId> attacker);

// After DamageActorValue changed an actor's Health: the actor dies (or, when
// essential, is knocked out) at 0 Health or below, unless a hit on it is
// being applied or it cannot die.
void kill_by_damage(Game& game, FormId actor);

// An invulnerable creature, a ghost (never the player) or a child.
bool is_unkillable(const Game& game, FormId actor);

// The player, a living teammate (unless bNoCompanionKillXP), or with
// bFrenzyGrantsPlayerXP a frenzied actor.
bool is_player_side(Game& game, FormId actor);

// The dead flag of the actor's entry; false without one.
bool actor_is_dead(const Game& game, FormId actor);


}  // namespace ziz::game
