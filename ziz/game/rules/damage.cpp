/*
 * Takes Health from actors outside the hit path and decides what happens when they reach their
 * floor. apply_damage_to_actor runs the whole chain: it turns away dead and unkillable targets,
 * scales the damage, cuts it at the floor, books it and then lets the target fall. kill_by_damage
 * covers Health that was already lowered elsewhere, so it only tests whether the actor must now
 * die or be knocked out.
 */
#include "ziz/game/rules/damage.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/essential.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/rules/attacks.hpp"
#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/ai/knock_over.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t AV_AGGRESSION = 0;
constexpr double FRENZIED = 3;

// Whether the base record counts as one that can die of its damage: one
// with a health of its own, or an NPC, whose health follows from its
// attributes.
bool base_can_die(const snap::ActorBaseData& record) {
  return record.base_health != 0 || record.signature == snap::NPC_SIGNATURE;
}

// A failed read counts as 0 Health, which leaves damage_above_floor nothing to take.
double health_or_zero(Game& game, FormId actor) {
  const Result<double> h = actor_value(game, actor, av::HEALTH);
  return h ? *h : 0.0;
}

}  // namespace

bool is_unkillable(const Game& game, FormId actor) {
  if (creature_flag(game, actor, INVULNERABLE_FLAG)) return true;
  if (actor != PLAYER_REF) {
    const ActorEntry* e = actor_entry(game, actor);
    if (e != nullptr && e->ghost) return true;
    // Unless SetGhost cleared it, a creature base's ghost flag; an NPC is never one.
    if (e == nullptr || !e->ghost_off)
      if (const std::optional<FormId> base = resolve_form_id(game, actor); base && base_is_ghost(game, *base, actor))
        return true;
  }
  return actor_is_child(game, actor);
}

bool is_player_side(Game& game, FormId actor) {
  if (actor == PLAYER_REF) return true;
  // With bNoCompanionKillXP set, a teammate falls through to the frenzy test and can still count
  // by its aggression.
  if (!game.tweaks.bNoCompanionKillXP && is_living_teammate(game, actor)) return true;
  if (game.tweaks.bFrenzyGrantsPlayerXP) {
    const Result<double> aggression = actor_value(game, actor, AV_AGGRESSION);
    return aggression && *aggression >= FRENZIED;
  }
  return false;
}

bool actor_is_dead(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr && e->dead;
}

double difficulty_damage_multiplier(Game& game, FormId target, std::optional<FormId> attacker) {
  const DifficultyMultipliers mult = difficulty_multipliers(game, game.difficulty);
  // The target is tested first, so a player who hurts itself gets the multiplier to the player. An
  // empty attacker equals no id and gives 1.
  return target == PLAYER_REF ? mult.hp_to_player : attacker == PLAYER_REF ? mult.hp_by_player : 1.0;
}

// For 20 damage at 5 Health, floor 1 gives 4 and floor 0 gives 5; -10 gives 0, so damage cannot
// heal. NaN damage also gives 0, because std::fmax then returns its other argument.
double damage_above_floor(double damage, double health, double floor) {
  return std::fmin(std::fmax(damage, 0.0), std::fmax(health - floor, 0.0));
}

// Expects `applied` already scaled and cut at the floor, since it is added unchanged to the stored
// damage and the sums. Co-op players count as the player side here, which is_player_side alone
// does not cover.
void take_health_damage(Game& game, FormId target, double applied, std::optional<FormId> attacker) {
  damage_actor_value(game, target, av::HEALTH, damage_of(game, target, av::HEALTH) + applied);
  bool player_side = false;
  if (attacker) {
    player_side = is_player_side(game, *attacker) || game.coop_players.contains(*attacker);
    record_recent_hit(game, target, *attacker, applied);
  }
  ActorEntry& entry = actor_entry_mut(game, target);
  if (player_side) entry.player_damage += applied;
  entry.total_damage += applied;
}

FloorFall fall_at_floor(Game& game, FormId target, bool essential, std::optional<FormId> attacker,
                        std::optional<HitRecord> killing_blow) {
  FloorFall fall;
  if (essential) {
    fall.knocked_out = knock_over_actor(game, target, 0, attacker);
  } else {
    fall.killed = kill_actor(game, target, attacker, killing_blow);
    // Paid only when kill_actor reports a kill.
    if (fall.killed) fall.kill_experience = award_kill_experience(game, target, attacker);
  }
  return fall;
}

void apply_damage_to_actor(Game& game, FormId target, double damage, std::optional<FormId> attacker) {
  if (actor_is_dead(game, target) || is_unkillable(game, target)) return;
  const double health = health_or_zero(game, target);
  const bool essential = effectively_essential(game, target);
  // The player's immortality spares it only from hits and damage kills.
  const double floor = essential ? 1.0 : 0.0;
  const double applied =
      damage_above_floor(damage * difficulty_damage_multiplier(game, target, attacker), health, floor);
  take_health_damage(game, target, applied, attacker);
  // With a multiplier of 1, an essential actor at 5 Health dealt 20 loses 4, is left at 1 and
  // falls; at 100 it is left at 80 and stands. A target already at its floor falls even if nothing
  // is taken.
  if (floor >= health - applied) (void)fall_at_floor(game, target, essential, attacker, std::nullopt);
}

void kill_by_damage(Game& game, FormId actor) {
  // These are the tests of is_unkillable without the ghost ones, so a ghost can die here.
  if (actor_is_dead(game, actor) || creature_flag(game, actor, INVULNERABLE_FLAG) || actor_is_child(game, actor)) return;
  if (std::ranges::find(game.hit_stack, actor) != game.hit_stack.end()) return;
  const bool player_may_die = !game.god_mode && immortal_mode_in_force(game.immortal_mode) == ImmortalMode::Off;
  const std::optional<FormId> base = resolve_form_id(game, actor);
  // The record is that of the base supplying the actor's stats, which may be a template.
  const snap::ActorBaseData* record =
      base ? template_source(game, *base, actor, TemplateAspect::Stats).record : nullptr;
  if (actor == PLAYER_REF) {
    if (!player_may_die) return;
  } else if (record == nullptr || !base_can_die(*record)) {
    return;
  }
  const Result<double> health = actor_value(game, actor, av::HEALTH);
  // A failed read leaves the actor alone here, unlike in health_or_zero.
  if (!health || *health > 0) return;
  // The player is killed even when essential. The kill below names no killer and pays no
  // experience.
  if (actor != PLAYER_REF && effectively_essential(game, actor)) {
    knock_over_actor(game, actor, 0, std::nullopt);
    return;
  }
  (void)kill_actor(game, actor, std::nullopt);
}

}  // namespace ziz::game
