/*
 * Decides whether one actor attacks another by running ordered tests and returning the first
 * answer that settles it. should_attack reads the Aggression of both actors into a context and
 * hands it to attack_reason, which screens the ids and lets reason_from_state go through states,
 * recorded pairs, teammates, alarms and finally Aggression. Teammate cases ask attack_reason again
 * about the player with the same context. The order of the tests is itself a rule, since an
 * earlier answer hides the later ones.
 */
#include "ziz/game/rules/attacks.hpp"

#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/flee.hpp"
#include "ziz/game/ai/followers.hpp"
#include "ziz/game/ai/relations.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/ai/weapons.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t PACKAGE_NO_COMBAT = 0x400000;
constexpr std::uint16_t AGGRESSION = 0;

bool enabled(const Game& game, FormId ref) {
  // A failed lookup counts as disabled, so such a reference neither attacks nor passes the target
  // test.
  auto r = sim::ref_enabled(game.sim, ref);
  return r && *r;
}

AttackReason aggression_test(const Game& game, FormId a, FormId b, const AggressionContext& ctx) {
  const std::int64_t h = faction_relation(game, a, b);
  // The value comes from the context, not from the actor; an actor that is neither of its two gets
  // 0 and so never attacks from Aggression.
  const std::int64_t m = a == ctx.attacker ? ctx.attacker_aggression
                         : a == ctx.target ? ctx.target_aggression
                                           : 0;
  // At 1 only enemies are attacked, at 2 neutrals as well, and from 3 on even allies and friends.
  const bool attacks = m > 2 || (m == 1 && h == reaction::ENEMY) ||
                       (m == 2 && h != reaction::ALLY && h != reaction::FRIEND);
  return attacks ? AttackReason::Aggression : AttackReason::None;
}

// Everything after the test of the attacker's own id: its state, the
// target's, the pairs the fights left, teammates, alarms and Aggression.
AttackReason reason_from_state(Game& game, FormId a, FormId b, const AggressionContext& ctx) {
  // A co-op guest as target is judged as the player; once is enough, the
  // player is never a guest of his own game.
  for (int pass = 0; pass < 2; ++pass) {
    if (game.coop_players.contains(a)) return AttackReason::None;
    if (!enabled(game, a)) return AttackReason::None;
    if (never_fights(game, a)) return AttackReason::None;
    if (game.combat_disabled.contains(a)) return AttackReason::None;

    // A player knocked down while conscious and free can still be fought.
    bool exempt = game.extra.empty();
    if (!exempt && b == PLAYER_REF)
      if (const ActorEntry* p = actor_entry(game, PLAYER_REF))
        exempt = p->knocked_out && !p->unconscious && !p->restrained;

    if (const ActorEntry* e = actor_entry(game, a); e != nullptr &&
        (e->dead || e->unconscious || e->knocked_out || e->restrained))
      return AttackReason::None;
    const ActorEntry* eb = actor_entry(game, b);
    if (eb != nullptr && (eb->dead || eb->unconscious || (eb->knocked_out && !exempt))) return AttackReason::None;
    // Stands after the dead and unconscious tests but before the restrained one: a forced fight
    // goes on against a restrained target, not against a dead one.
    if (game.forced_combat.contains({a, b})) return AttackReason::Hostile;
    if (!game.extra.empty() && eb != nullptr && eb->restrained) return AttackReason::None;
    if (game.attacked_pairs.contains({a, b})) return AttackReason::Attacked;
    // The guest's own state and pairs have been tested by now; the second pass repeats the tests
    // with the player's.
    if (pass == 0 && game.coop_players.contains(b)) {
      b = PLAYER_REF;
      continue;
    }

    const bool ta = is_living_teammate(game, a);
    const bool tb = is_living_teammate(game, b);
    if (ta) {
      if (b == PLAYER_REF || tb) return AttackReason::None;
      if (follower_is_passive(game, a))
        return fights_player_side(game, b) ? AttackReason::PassiveDefends : AttackReason::None;
      // Here b is neither the player nor a living teammate, so the nested question does not come
      // back to this branch. When b has no quarrel with the player, a falls through to its own
      // Aggression below.
      if (attack_reason(game, b, PLAYER_REF, ctx) != AttackReason::None) return AttackReason::TeammateDefends;
    } else if (tb) {
      return attack_reason(game, a, PLAYER_REF, ctx) != AttackReason::None ? AttackReason::TeammateOfFoe
                                                                            : AttackReason::None;
    } else if (b == PLAYER_REF) {
      if (is_teammate(game, a)) return AttackReason::None;
      // Being alarmed is enough at any Aggression; the crime list only picks which reason is
      // reported.
      if (is_alarmed(game, a))
        return game.player.crime_enemies.contains(a) ? AttackReason::CrimeEnemy : AttackReason::FactionEnemy;
      // Returns before the friendliness and package tests below, which therefore do not hold back
      // an attack on the player.
      return aggression_test(game, a, b, ctx);
    }

    if (!enabled(game, b) || are_friendly(game, a, b) || current_package_has_flag(game, a, PACKAGE_NO_COMBAT))
      return AttackReason::None;
    return aggression_test(game, a, b, ctx);
  }
  return AttackReason::None;
}

}  // namespace

std::int64_t actor_aggression(Game& game, FormId actor) {
  const Result<double> v = actor_value(game, actor, AGGRESSION);
  if (!v) return 0;
  return saturate_cast<std::int64_t>(*v);
}

AttackReason attack_reason(Game& game, FormId attacker, FormId target, const AggressionContext& context) {
  if (attacker == PLAYER_REF || attacker == target) return AttackReason::None;
  return reason_from_state(game, attacker, target, context);
}

bool should_attack(Game& game, FormId attacker, FormId target) {
  const AggressionContext context{attacker, target, actor_aggression(game, attacker), actor_aggression(game, target)};
  return attack_reason(game, attacker, target, context) != AttackReason::None;
}

bool should_attack_unless_ghost(Game& game, FormId attacker, FormId target) {
  if (const ActorEntry* e = actor_entry(game, target)) {
    if (e->ghost) return false;
    // Reached only when ghost is unset, so ghost wins if both are set.
    if (e->ghost_off) return should_attack(game, attacker, target);
  }
  if (std::optional<FormId> base = resolve_form_id(game, target); base && base_is_ghost(game, *base, target))
    return false;
  return should_attack(game, attacker, target);
}

}  // namespace ziz::game
