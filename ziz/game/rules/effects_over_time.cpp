/*
 * Carries active effects and timed area events through a span of time. For effects, withdrawal and
 * conditions are settled first, then inactive timed effects are aged, and last the active ones,
 * with their changes per second and update blocks. Each pass gathers the ids it wants and visits
 * them through an EffectWalk, skipping those that have left the list meanwhile. Values needed
 * after a call that may change the list are copied beforehand and written back only if the entry
 * is still there.
 */
#include "ziz/game/rules/effects_over_time.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/result.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effect_apply.hpp"
#include "ziz/game/rules/effect_changes.hpp"
#include "ziz/game/rules/effect_start.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Absorbs rounding in summed times: ten steps of 0.1 add up to slightly less than 1, yet must end
// an effect that lasts 1 second.
constexpr double EPSILON = 1e-9;
constexpr FormId NOT_A_DOSE = 0x14F;  // never counts as the chem that holds withdrawal back
constexpr std::uint16_t BLOCK_SCRIPT_EFFECT_START = 17;

// The entry with the id, looked up from where the walk last found one.
ActiveEffect* listed(Game& game, EffectWalk& walk, std::uint32_t id) {
  // The pointer goes into the vector, so it holds only until the list changes; callers ask again
  // after such calls.
  const std::optional<std::size_t> at = walk.find(id);
  return at ? &game.effects[*at] : nullptr;
}

// Takes ids up front so that the list may change during the pass; effects added meanwhile are not
// visited in it.
std::vector<std::uint32_t> ids_where(const Game& game, auto&& keep) {
  std::vector<std::uint32_t> ids;
  for (const ActiveEffect& e : game.effects)
    if (keep(e)) ids.push_back(e.id);
  return ids;
}

// The conditions of the source's effect at the effect's index, when it has
// any: the place the cast took it from, so a clone's effect keeps its
// source's conditions and an effect a script added keeps its own, and a
// list a script edited is the one tested.
const snap::ConditionList* effect_conditions(const Game& game, const ActiveEffect& e) {
  const snap::ConditionList* conditions = effect_conditions_for_apply(game, e.source, e.index);
  if (conditions == nullptr || conditions->empty()) return nullptr;
  return conditions;
}

// The doses on the list: (target, the addiction its chem withdraws from).
// Gathered in one walk, and again only once the list gained or lost an
// entry, so that each withdrawal costs a look-up and not a walk.
class Doses {
 public:
  explicit Doses(const Game& game) : game_(game) {}
  bool holds(FormId target, FormId addiction) {
    // The length alone would miss one entry lost and another gained, so next_effect is compared
    // too.
    if (game_.effects.size() != size_ || game_.next_effect != next_) gather();
    return pairs_.contains({target, addiction});
  }

 private:
  void gather() {
    pairs_.clear();
    for (const ActiveEffect& w : game_.effects) {
      if (w.effect == NOT_A_DOSE) continue;
      if (const auto ingestible = ingestible_data(game_, w.source); ingestible && ingestible->withdrawal_effect)
        pairs_.insert({w.target, *ingestible->withdrawal_effect});
    }
    size_ = game_.effects.size();
    next_ = game_.next_effect;
  }

  const Game& game_;
  std::set<std::pair<FormId, FormId>> pairs_;
  // No list has this length, so the first call to holds always gathers.
  std::size_t size_ = SIZE_MAX;
  std::uint32_t next_ = 0;
};

void hold_back_withdrawal(Game& game) {
  const auto addictions = ids_where(game, [&](const ActiveEffect& e) {
    return e.permanent && !e.inactive && e.change && e.change->kind == EffectChangeKind::Modifier &&
           spell_type(game, e.source) == SPELL_ADDICTION;
  });
  if (addictions.empty()) return;
  Doses doses(game);
  EffectWalk walk(game);
  for (std::uint32_t id : addictions) {
    ActiveEffect* c = listed(game, walk, id);
    if (c == nullptr || !c->change) continue;
    const FormId target = c->target, addiction = c->source;
    const bool dosed = doses.holds(target, addiction);
    // Worked on as a copy, because the value changes below may alter the list; it is stored again
    // at the end if the effect is still listed.
    EffectChange change = *c->change;
    // The suspended flag makes this act only when a dose begins or ends to count, not on every
    // pass.
    if (dosed && !change.suspended) {
      // Hands over the negated amount, so an applied -2 goes out as 2. Clearing applied afterwards
      // keeps a later ending from taking the same change back twice.
      if (change.applied != 0) {
        if (change.permanent_pool)
          ziz::ignore(force_actor_value(game, target, change.code, -change.applied),
                      "an actor without values takes no change");
        else
          set_actor_value_player_aware(game, target, change.code, -change.applied);
      }
      change.applied = 0;
      change.suspended = true;
    } else if (!dosed && change.suspended) {
      ref_effect_apply(game, target, change);
      change.suspended = false;
    }
    if ((c = listed(game, walk, id)) != nullptr) c->change = change;
  }
}

void reevaluate_conditions(Game& game) {
  const auto conditioned =
      ids_where(game, [&](const ActiveEffect& e) { return effect_conditions(game, e) != nullptr; });
  EffectWalk walk(game);
  for (std::uint32_t id : conditioned) {
    ActiveEffect* e = listed(game, walk, id);
    if (e == nullptr) continue;
    // Conditions, target and caster are copied, since the entry is looked up again once the
    // evaluation is done.
    const snap::ConditionList conditions = *effect_conditions(game, *e);
    const std::string label = fmt::format("{} effect {}", form_label(game.data, e->source), e->index);
    const FormId target = e->target;
    const std::optional<FormId> caster = e->caster;
    const bool pass = conditions_pass(evaluate_conditions(game, conditions, target, caster, label));
    if ((e = listed(game, walk, id)) == nullptr) continue;
    // Only a flip does anything; an effect whose state already agrees with its conditions is left
    // alone.
    if (pass && e->inactive) {
      e->inactive = false;
      reapply_effect_change(game, id);
      effect_archetype_actions(game, id);
      run_effect_block(game, id, walk.find(id), BLOCK_SCRIPT_EFFECT_START, 0);
    } else if (!pass && !e->inactive) {
      // The finish block and the revert come before the effect is marked inactive. Once it is,
      // remove_active_effect runs no second finish block for it.
      run_effect_block(game, id, walk.find(id), BLOCK_SCRIPT_EFFECT_FINISH, 0);
      revert_effect_change(game, id);
      if ((e = listed(game, walk, id)) != nullptr) e->inactive = true;
    }
  }
}

// A permanent change over time works only while there is damage to mend.
bool target_has_damage(const Game& game, FormId target, std::uint16_t code) {
  const ActorEntry* entry = actor_entry(game, target);
  if (entry == nullptr || entry->dead) return false;
  auto it = entry->av_damage.find(code);
  return it != entry->av_damage.end() && it->second > 0;
}

}  // namespace

void advance_active_effects(Game& game, double seconds) {
  game.next_effect_tick = game.time;
  hold_back_withdrawal(game);
  if (game.next_effect_tick > game.time + EPSILON) return;
  game.next_effect_tick = game.time + 1.0;

  // Comes before the ageing so that each loop below gathers by the new state: a timed effect
  // switched off here is aged by the first, one switched on by the second.
  reevaluate_conditions(game);

  {
    // The enclosing block makes this walk settle before the next one starts, which would not know
    // of the entries marked here.
    EffectWalk walk(game);
    for (std::uint32_t id : ids_where(game, [](const ActiveEffect& e) { return e.inactive && !e.permanent; })) {
      const std::optional<std::size_t> at = walk.find(id);
      if (!at) continue;
      ActiveEffect& e = game.effects[*at];
      // A timed effect uses up its duration even while its conditions fail, but without changes
      // per second or update blocks.
      e.elapsed += seconds;
      if (e.elapsed + EPSILON >= e.duration) walk.end(id);
    }
  }

  EffectWalk walk(game);
  for (std::uint32_t id : ids_where(game, [](const ActiveEffect& e) { return !e.inactive; })) {
    std::optional<std::size_t> at = walk.find(id);
    if (!at) continue;
    ActiveEffect* e = &game.effects[*at];
    const double previous = e->elapsed;
    e->elapsed += seconds;
    // Decided now, before the change and the update block can alter or remove the entry.
    const bool over = !e->permanent && e->elapsed + EPSILON >= e->duration;
    if (e->change && e->change->kind == EffectChangeKind::PerSecond) {
      double span = 0;
      // Only the part of the span within the duration counts. With a duration of 5, going from 4
      // to 7 gives 5 - 4 = 1 second, so an amount of 2 per second applies 2.
      if (!e->permanent)
        span = std::min(e->elapsed, e->duration) - std::min(previous, e->duration);
      else if (target_has_damage(game, e->target, e->change->code))
        span = seconds;
      const double amount = span * e->change->amount;
      if (span > 0 && !std::isnan(amount)) {
        EffectChange change = *e->change;
        const FormId target = e->target;
        const std::optional<FormId> caster = e->caster;
        // A change that reaches past the actor's own values may run code that reads the list, so
        // ended entries leave first.
        if (!effect_value_change_is_contained(game, target, change.code, amount, change.parts, change.limb))
          walk.settle();
        apply_effect_value_change(game, target, change.code, amount, change.parts, change.limb, caster);
        // Keeps the running total of what this effect has applied.
        change.applied += amount;
        if ((at = walk.find(id)) && game.effects[*at].change) game.effects[*at].change = change;
      }
    }
    // Only a script with an update block runs here; it must see the list as
    // it stands.
    if ((at = walk.find(id)) && effect_has_block(game, game.effects[*at], BLOCK_SCRIPT_EFFECT_UPDATE)) {
      walk.settle();
      run_effect_block(game, id, walk.find(id), BLOCK_SCRIPT_EFFECT_UPDATE, seconds);
    }
    // Ending comes last, so the final span still gets its change and update block. If the block
    // already removed the effect, this does nothing.
    if (over) walk.end(id);
  }
}

void age_area_events(Game& game, double seconds) {
  // A negative span counts as 0, and so does NaN, because fmax then returns its other argument.
  const double t = std::fmax(seconds, 0.0);
  for (TimedAreaEvent& e : game.timed_area_events) e.elapsed += t;
  std::erase_if(game.timed_area_events, [](const TimedAreaEvent& e) {
    const double duration = e.duration;
    // Strength fades in a straight line: 50 over a duration of 10 is 30 after 4 seconds. Written
    // as a negated test so that a NaN also drops the event.
    return !(duration > 0 && e.elapsed < duration && (1 - e.elapsed / duration) * e.strength > 0);
  });
}

}  // namespace ziz::game
