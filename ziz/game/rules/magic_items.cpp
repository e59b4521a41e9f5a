/*
 * Turns a cast of a magic item into entries of game.effects. apply_magic_item walks a copy of the
 * item's effects, tests their conditions, and either extends the matching entry or builds a new
 * one, with effect_change working out its actor-value change. It then starts the entry and runs
 * its script block. These steps may change game.effects, so entries are found again by id instead
 * of being held by pointer. A cast that is not permanent ends by raising the hit events.
 */
#include "ziz/game/rules/magic_items.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effect_start.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t BLOCK_SCRIPT_EFFECT_START = 17;
constexpr std::uint16_t BLOCK_ON_MAGIC_EFFECT_HIT = 22;
// The limb conditions fill the unbroken code range 25 to 31, which effect_change tests by its two
// ends.
constexpr std::uint16_t AV_PERCEPTION_CONDITION = 25, AV_BRAIN_CONDITION = 31;


// OR joins a condition to the next one in a group; every group must hold.

ActiveEffect* find_entry(Game& game, std::uint32_t id) {
  // Null means the entry has ended. Look the id up again after any call that may change
  // game.effects rather than keeping the pointer.
  auto it = std::ranges::find(game.effects, id, &ActiveEffect::id);
  return it == game.effects.end() ? nullptr : &*it;
}

// The actor-value change a new entry makes, or none; `skip` when the
// target resists the effect entirely.
std::optional<EffectChange> effect_change(Game& game, const snap::ItemData& d, const snap::EffectItem& e,
                                          FormId target, bool permanent, const MagicItemOptions& o, bool& skip) {
  const std::uint32_t flags = d.value_a;
  const bool hostile = (flags & EFFECT_HOSTILE) != 0, detrimental = (flags & EFFECT_DETRIMENTAL) != 0;
  double resisted = 0;
  // Resistance is a percentage and counts only for a refreshing cast: 50 halves the amount, 100 or
  // more drops the effect. A failed read, a negative value or NaN counts as 0, since fmax passes
  // over NaN.
  if (o.refresh && (hostile || detrimental) && d.short_b) {
    const Result<double> v = actor_value(game, target, *d.short_b);
    resisted = std::fmax(v ? *v / 100 : 0.0, 0.0);
    if (resisted >= 1) {
      skip = true;
      return std::nullopt;
    }
  }

  const std::int64_t archetype = d.kind;
  const std::optional<std::uint16_t> code = effect_value_code(d, e);
  if (!code) return std::nullopt;

  const double m = e.magnitude;
  double u = 0;
  // Only a beneficial magnitude is scaled, and it is floored: 7 * 1.3 = 9.1 gives 9. The 1e-9
  // keeps a product that falls just short of a whole number from losing 1.
  if (hostile) u = detrimental ? -m : m;
  else if (detrimental) u = -m;
  else u = std::floor(m * o.magnitude_mult + 1e-9);

  EffectChange change;
  change.code = *code;
  // A recovering effect becomes a Modifier, except for archetype 35. A permanent one otherwise
  // applies once, unless it is archetype 0 on Health with bit 0x80 set and the three named flags
  // clear, which works per second. For the rest the duration decides.
  if ((flags & EFFECT_RECOVERS) != 0 && archetype != 35) change.kind = EffectChangeKind::Modifier;
  else if (permanent)
    change.kind = archetype == 0 && *code == AV_HEALTH && (flags & 0x87) == 0x80 ? EffectChangeKind::PerSecond
                                                                                 : EffectChangeKind::Once;
  else change.kind = e.duration != 0 ? EffectChangeKind::PerSecond : EffectChangeKind::Once;
  const bool over_time = change.kind != EffectChangeKind::Once;

  bool multiplied = false;
  // These factors come after the floor, so the amount may end up fractional.
  if (*code == AV_RAD_LEVEL && u < 0) {
    u *= o.negative_rad_level_mult;
    multiplied = true;
  } else if (*code == AV_HEALTH && u > 0) {
    u *= o.positive_health_mult;
    multiplied = true;
  }

  if (limb_archetype(archetype)) {
    // An unmultiplied change over time to a limb condition spreads over the parts and drops the
    // caller's limb. Any other change keeps that limb, and has parts set only when it runs over
    // time.
    if (!multiplied && *code >= AV_PERCEPTION_CONDITION && *code <= AV_BRAIN_CONDITION && over_time) {
      change.parts = true;
    } else {
      change.parts = over_time;
      change.limb = o.limb;
    }
  }
  change.amount = u * (1 - resisted);
  return change;
}

// The target's OnMagicEffectHit blocks and their extender event, once for
// each run of one base effect among the effects that took hold: extended,
// started by this cast (an instant one has ended already), or still active.
void raise_effect_hits(Game& game, FormId target, std::optional<FormId> caster,
                       const std::vector<AppliedEffect>& applied, const std::set<std::uint32_t>& started) {
  std::vector<FormId> hits;
  for (const AppliedEffect& a : applied) {
    const ActiveEffect* entry = find_entry(game, a.id);
    // An instant effect's entry is gone by now, so only its id in started shows that it took hold.
    // An entry added inactive counts only if it is active by now.
    if (!a.extended && !started.contains(a.id) && (entry == nullptr || entry->inactive)) continue;
    // Compares with the last hit only: effects A, A, A give one hit, A, B, A give three.
    if (hits.empty() || hits.back() != a.effect) hits.push_back(a.effect);
  }
  // The list is complete before any handler or block runs, so their changes to game.effects cannot
  // alter which hits are raised.
  for (const FormId effect : hits) {
    dispatch_block_event(game, BLOCK_ON_MAGIC_EFFECT_HIT, target, BlockArg::ref(effect));
    (void)run_ref_block(game, target, BLOCK_ON_MAGIC_EFFECT_HIT, BlockArg::ref(effect), caster.has_value(),
                        caster.value_or(0));
  }
}

}  // namespace

std::optional<std::uint16_t> effect_value_code(const snap::ItemData& base, const snap::EffectItem& e) {
  const std::int64_t a = base.kind;
  if (a == 0 || a == 11 || a == 12 || a == 24 || a == 34 || a == 36) return e.actor_value ? e.actor_value : base.short_a;
  if (a == 35) return AV_PERCEPTION_CONDITION;
  return std::nullopt;
}

bool effect_conditions_pass(Game& game, const snap::EffectItem& e, FormId target, std::optional<FormId> caster,
                            const std::string& label) {
  if (e.conditions.empty()) return true;
  return conditions_pass(evaluate_conditions(game, e.conditions, target, caster, label));
}

std::vector<AppliedEffect> apply_magic_item(Game& game, const MagicCast& cast, bool permanent,
                                            const MagicItemOptions& o) {
  const FormId item = cast.item;
  const std::optional<FormId> caster = cast.caster;
  const FormId target = cast.target;
  // A copy: the effects' scripts may add effects to the item as it is cast.
  const std::vector<snap::EffectItem> effects = magic_item_effects_for_apply(game, item);
  if (effects.empty()) return {};
  const std::vector<snap::EffectItem>* list = &effects;
  const std::string item_label = form_label(game.data, clone_source(game, item));
  std::set<std::uint64_t> off;
  // Copied like the effects, so a script run by the cast cannot change what is left out halfway
  // through.
  if (auto it = game.switched_off_effects.find(item); it != game.switched_off_effects.end()) off = it->second;
  // The authored effects come first in the list; one a script removed from
  // the item is not cast, and the others keep their places.
  if (auto it = game.removed_effects.find(item); it != game.removed_effects.end())
    off.insert(it->second.begin(), it->second.end());

  std::vector<AppliedEffect> out;
  std::set<std::uint32_t> started;
  for (std::uint64_t i = 0; i < list->size(); ++i) {
    const snap::EffectItem& e = (*list)[i];
    // Skipped effects still use up their place: i is stored as the entry's index and is how a
    // repeat finds it.
    if (o.only_one && i != o.index) continue;
    if (off.contains(i)) continue;

    const bool pass = effect_conditions_pass(game, e, target, caster, fmt::format("{} effect {}", item_label, i));
    // A failing instant effect leaves nothing behind. A lasting or permanent one goes on to get an
    // inactive entry, whose conditions can be tested again later.
    if (!pass && !permanent && e.duration == 0) continue;

    const std::optional<snap::ItemData> d = item_data(game, e.effect);
    double duration = e.duration;
    const bool fixed = !d || (d->value_a & (EFFECT_HOSTILE | EFFECT_DETRIMENTAL)) != 0 ||
                       e.effect == USAGE_BASE_EFFECT || e.duration == 0;
    if (!fixed) duration *= o.duration_mult;

    if (!permanent && e.duration != 0) {
      // The source is the id as given, so a clone and its source keep separate entries.
      auto same = std::ranges::find_if(game.effects, [&](const ActiveEffect& a) {
        return !a.permanent && a.target == target && a.source == item && a.index == i;
      });
      if (same != game.effects.end()) {
        // Plain repeats add up: 50 + 20 = 70. A refresh makes the entry last at least the new
        // duration from now: with 35 elapsed, 35 + 20 = 55 replaces 50, but with 4 elapsed the 50
        // stays.
        if (!o.refresh) same->duration += duration;
        else if (const double fresh = duration + same->elapsed; !std::isnan(fresh))
          same->duration = std::max(same->duration, fresh);
        if (e.effect == USAGE_BASE_EFFECT) same->usage += e.magnitude;
        const ActiveEffect extended = *same;
        record_event(game, event::ActiveEffectExtended{extended.duration, extended.id, target, item});
        out.push_back({extended.change, extended.duration, extended.id, e.effect, true, false});
        continue;
      }
    }

    ActiveEffect entry;
    // The id is taken before resistance is known, so a resisted effect uses one up.
    entry.id = game.next_effect++;
    if (d) {
      if (d->form_a && script_by_id(game.data, *d->form_a) != nullptr) entry.script = d->form_a;
      bool resisted = false;
      entry.change = effect_change(game, *d, e, target, permanent, o, resisted);
      if (resisted) continue;
    }
    entry.target = target;
    entry.source = item;
    entry.effect = e.effect;
    entry.index = i;
    entry.magnitude = e.magnitude;
    entry.duration = duration;
    entry.permanent = permanent;
    entry.caster = caster;
    entry.usage = e.effect == USAGE_BASE_EFFECT ? static_cast<double>(e.magnitude) : 0.0;
    entry.worn = o.worn;
    entry.inactive = !pass;
    const std::uint32_t id = entry.id;
    game.effects.push_back(entry);
    record_event(game, event::MagicEffectApplied{id, target, item, e.effect});
    if (entry.inactive) {
      out.push_back({entry.change, duration, id, e.effect, false, true});
      continue;
    }

    // The order matters: the change takes hold, then the archetype's actions and the script's
    // start block run, and an instant entry is removed last, so its finish comes after its start.
    start_active_effect(game, id);
    started.insert(id);
    // Read again after the start, so the answer carries the applied amount, or no change if the
    // entry has gone.
    const ActiveEffect* now = find_entry(game, id);
    out.push_back({now ? now->change : std::nullopt, duration, id, e.effect, false, false});
    effect_archetype_actions(game, id);
    run_effect_block(game, id, std::nullopt, BLOCK_SCRIPT_EFFECT_START, 0);
    // An instant effect has done its work once it started.
    if (!permanent && e.duration == 0 && find_entry(game, id) != nullptr) remove_active_effect(game, id, true);
  }
  if (!permanent) raise_effect_hits(game, target, caster, out, started);
  return out;
}

}  // namespace ziz::game
