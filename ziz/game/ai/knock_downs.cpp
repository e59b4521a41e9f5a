/*
 * Decides whether an actor may be thrown down and keeps the KnockOut record of one that was.
 * push_actor_away and knock_down_by_command both ask can_be_knocked_down first and then hand a
 * cause and an impulse to knock_down. That function does not repeat the whole test, so a direct
 * caller has to make it. A new record also stores the impulse, records an event and may bring a
 * spoken line, a ragdoll event and challenge progress.
 */
#include "ziz/game/ai/knock_downs.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t NEVER_KNOCKED_DOWN = 1u << 26;
// Tested for creature records only; on another kind of actor this bit does not prevent a fall.
constexpr std::uint32_t CREATURE_NEVER_KNOCKED_DOWN = 1u << 23;
constexpr float PUSH_FORCE_MULT = 30.0f;
constexpr float PUSH_MAX = 220.0f;

// Ranks a new cause against the one an actor already lies down for. The comparison is strict, so
// an equal cause does not start the record afresh.
int priority(KnockOutCause cause) {
  switch (cause) {
    case KnockOutCause::Essential: return 3;
    case KnockOutCause::Fatigue: return 2;
    case KnockOutCause::Paralyzed: return 1;
    case KnockOutCause::Pushed:
    case KnockOutCause::KnockedDown: return 0;
  }
  return 0;
}

bool is_push(KnockOutCause cause) { return cause == KnockOutCause::Pushed || cause == KnockOutCause::KnockedDown; }

// The base's flags word: the game's override, else the record's own.
std::uint32_t base_flags(const Game& game, FormId base, const snap::ActorBaseData& record) {
  return actor_base_flags_override(game, base).value_or(snap::actor_base_flags(record));
}

}  // namespace

bool can_be_knocked_down(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  if (e != nullptr && e->dead) return false;
  if (actor == PLAYER_REF) {
    if (game.tweaks.bNoKnockdownInGodmode && game.god_mode) return false;
    if (e != nullptr && e->furniture) return false;
    return !game.dialogue.has_value();
  }
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return false;
  // The flags come from the base that the template lookup settles on, which may differ from the
  // actor's own base. An actor with no base or no source record cannot be knocked down.
  const TemplateAnswer source = template_source(game, *base, actor, TemplateAspect::None);
  if (source.record == nullptr) return false;
  const std::uint32_t flags = base_flags(game, source.base, *source.record);
  if ((flags & NEVER_KNOCKED_DOWN) != 0) return false;
  return !(source.record->signature == snap::CREA_SIGNATURE && (flags & CREATURE_NEVER_KNOCKED_DOWN) != 0);
}

bool knock_down(Game& game, FormId actor, KnockOutCause cause, std::uint32_t attacker_known, FormId attacker,
                const PushImpulse& push) {
  if (actor == PLAYER_REF && (cause == KnockOutCause::Essential || cause == KnockOutCause::Fatigue)) return false;
  const bool by_player = (attacker_known & 1) != 0 && attacker == PLAYER_REF;
  const ActorEntry* entry = actor_entry(game, actor);
  if (entry != nullptr && entry->dead) {
    // A push by the player still counts towards the challenges on a body, though no record is made
    // for it.
    if (is_push(cause) && game.tweaks.bLethalHitsIncreaseLimbChallenges && by_player)
      advance_knockdown_challenges(game, actor);
    return false;
  }

  const bool pushed = cause == KnockOutCause::Pushed;
  std::optional<bool> facing_up;
  bool new_pushed = pushed;
  bool ragdoll = true;
  if (entry != nullptr && entry->knocked_out) {
    const KnockOut& k = *entry->knocked_out;
    const bool rising = k.rising.has_value();
    // While the actor lies, Paralyzed (1) replaces Pushed (0), but a second Pushed does not. Once
    // it is rising, any cause except Fatigue starts a new fall, whatever its rank.
    const bool outranks = rising ? cause != KnockOutCause::Fatigue : priority(cause) > priority(k.cause);
    if (!outranks) {
      touch_actor(game, actor);
      if (!rising) {
        ActorEntry& e = actor_entry_mut(game, actor);
        e.knocked_out->pushed = e.knocked_out->pushed || pushed;
        // An absent impulse must not wipe out the one already stored.
        if (push.present != 0) game.push_impulses.insert_or_assign(actor, push);
      }
      return false;
    }
    if (!rising) {
      // Read from the old record before it is overwritten below, so a change of cause keeps how
      // the actor lies and that it was pushed.
      facing_up = k.facing_up;
      new_pushed = pushed || k.pushed;
      ragdoll = false;  // the actor was already thrown down
    }
  }
  touch_actor(game, actor);
  ActorEntry& e = actor_entry_mut(game, actor);
  e.knocked_out = KnockOut{cause, game.time, facing_up, false, std::nullopt, new_pushed};
  game.push_impulses.insert_or_assign(actor, push);
  record_event(game, event::ReactionTopicSaid{std::string(knock_out_cause_name(cause)), actor});
  if (ragdoll) {
    const ScriptValue self = ScriptValue::ref(actor);
    dispatch_jip_event(game, "ragdoll", std::span<const ScriptValue>(&self, 1));
  }
  // The fallen actor's line to its attacker, when the gate of combat lines
  // lets it speak; a paralysed actor says nothing.
  const std::optional<FormId> addressed =
      (attacker_known & 1) != 0 ? std::optional<FormId>(attacker) : std::nullopt;
  if (cause == KnockOutCause::Essential || cause == KnockOutCause::Fatigue)
    (void)say_combat_topic(game, actor, "KOed", addressed);
  else if (is_push(cause))
    (void)say_combat_topic(game, actor, "KnockedBack", addressed);
  if (is_push(cause) && actor != PLAYER_REF && by_player) advance_knockdown_challenges(game, actor);
  return true;
}

bool push_actor_away(Game& game, bool attacker_known, FormId attacker, FormId target, double force) {
  if (!can_be_knocked_down(game, target)) return false;
  const float f = static_cast<float>(force) * PUSH_FORCE_MULT;
  std::optional<Vec3> at;
  if (auto t = sim::ref_mut(game.sim, target)) at = (*t)->pos;
  // The push used when no direction can be found: attacker unknown, the target itself or standing
  // on the same spot. Its magnitude is not capped.
  PushImpulse push{1, 0, 0, std::fabs(f)};
  if (attacker != target && attacker_known && at) {
    if (auto a = sim::ref_mut(game.sim, attacker)) {
      const float dx = (*at)[0] - (*a)->pos[0];
      const float dy = (*at)[1] - (*a)->pos[1];
      const float length = std::hypot(dx, dy);
      // The length test avoids dividing by zero. With force 5, f is 150; a target 30 and 40 units
      // away on x and y gives length 50, direction (90, 120) and magnitude 150. With force 10 the
      // direction doubles, but the magnitude stops at 220 instead of 300.
      if (length > 0.001f) push = PushImpulse{1, f * dx / length, f * dy / length, std::fmin(std::fabs(f), PUSH_MAX)};
    }
  }
  // The result of knock_down is not passed on: true here means the target could be knocked down,
  // even if it already lay there and merely took up the push.
  knock_down(game, target, KnockOutCause::Pushed, attacker_known ? 1 : 0, attacker, push);
  return true;
}

bool knock_down_by_command(Game& game, FormId actor, std::uint32_t attacker_known, FormId attacker, float dx,
                           float dy, float magnitude) {
  if (!can_be_knocked_down(game, actor)) return false;
  return knock_down(game, actor, KnockOutCause::KnockedDown, attacker_known, attacker, PushImpulse{1, dx, dy, magnitude});
}

}  // namespace ziz::game
