/*
 * Carries an active effect's value change from start to take-back and runs the actions of its base
 * effect's kind. Starting an effect picks a route by change kind: a Once change goes through the
 * general value change, a Modifier through ref_effect_apply, and a PerSecond change waits for the
 * update. What was put in force is kept in the entry's applied field, which the take-back negates.
 * Functions here copy an entry before calling out and find it again by id to store results,
 * because those calls may change game.effects.
 */
#include "ziz/game/rules/effect_start.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "ziz/base/result.hpp"
#include "ziz/game/ai/knock_downs.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/rules/effect_apply.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/host_queries.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t FIRST_LIMB = 25, LAST_LIMB = 31;
constexpr std::int64_t WORN_ENCHANTMENT = 4, POISON = 5, ADDICTION = 10;

constexpr bool is_limb(std::uint16_t code) { return code >= FIRST_LIMB && code <= LAST_LIMB; }

// The position is only a hint: it counts when the entry there still has the id, otherwise the list
// is searched. The pointer goes into game.effects, so don't hold it across calls that may change
// the list.
ActiveEffect* find_entry(Game& game, std::uint32_t id, std::optional<std::size_t> at = std::nullopt) {
  if (at && *at < game.effects.size() && game.effects[*at].id == id) return &game.effects[*at];
  auto it = std::ranges::find(game.effects, id, &ActiveEffect::id);
  return it == game.effects.end() ? nullptr : &*it;
}

bool has_equip_type(const Game& game, FormId form, std::int64_t type) { return equip_type(game, form) == type; }

// Whether the item's authored effect at the index has conditions; an effect
// the game data does not list has none.
bool authored_effect_has_conditions(const Game& game, FormId item, std::uint64_t index) {
  const std::vector<snap::EffectItem>* authored = base_effect_list(game, item);
  if (authored == nullptr || index >= authored->size()) return false;
  const snap::ConditionList* conditions = effect_conditions_for_apply(game, item, index);
  return conditions != nullptr && !conditions->empty();
}

// A withdrawal effect waits while the chem it withdraws from is active.
bool withdrawal_suspended(const Game& game, const ActiveEffect& entry) {
  if (!has_equip_type(game, entry.source, ADDICTION)) return false;
  return std::ranges::any_of(game.effects, [&](const ActiveEffect& other) {
    // Entries with USAGE_BASE_EFFECT do not count as the chem being active, and neither does the
    // same chem on another target.
    if (other.id == entry.id || other.target != entry.target || other.effect == USAGE_BASE_EFFECT) return false;
    const std::optional<snap::IngestibleData> chem = ingestible_data(game, other.source);
    return chem && chem->withdrawal_effect == entry.source;
  });
}

void heal(Game& game, FormId target, std::uint16_t code, double amount) {
  // The call takes the new damage total, not a difference: 80 taken and 60 healed passes 20. A
  // heal larger than the damage passes a negative total.
  damage_actor_value(game, target, code, damage_of(game, target, code) - amount);
}

}  // namespace

void apply_effect_value_change(Game& game, FormId target, std::uint16_t code, double amount, bool parts,
                               std::optional<std::uint16_t> limb, std::optional<FormId> caster) {
  // A NaN amount (an endless span times a zero rate, or bad record data)
  // would wipe the stored damage or poison a base value: it changes nothing.
  if (std::isnan(amount)) return;
  // The protections cover losses only, so a protected player can still be healed.
  if (target == PLAYER_REF && amount < 0) {
    if (game.god_mode) return;
    if (code == AV_HEALTH) {
      const ImmortalMode mode = immortal_mode_in_force(game.immortal_mode);
      if (mode == ImmortalMode::Invulnerable) return;
      if (mode == ImmortalMode::Immortal) {
        const Result<double> health = actor_value(game, target, AV_HEALTH);
        // Leaves 1 Health: at 40, a loss of 500 becomes 39. At 1 or less, or when Health cannot be
        // read, the loss becomes -0, which none of the branches below treats as a change.
        amount = std::max(amount, health ? -std::max(*health - 1, 0.0) : -0.0);
      }
    }
  }
  if (code == AV_HEALTH && amount < 0) return apply_damage_to_actor(game, target, -amount, caster);
  if (av::is_need(code)) {
    const Result<double> v = actor_value(game, target, code);
    const double now = v ? *v : 0.0;
    // These values count upward as things get worse, so a positive amount lowers them. At 30, an
    // amount of 50 gives max(-20, 0) - 30 = -30, ending at 0; an amount of -20 gives a rise of 20.
    const double rise = std::fmax(now - amount, 0.0) - now;
    if (!std::isnan(rise) && rise != 0) ziz::ignore(mod_actor_value_base(game, target, code, rise),
                                                    "an actor without values takes no change");
    return;
  }
  // Added to what the actor has taken already; a Fatigue loss may knock it down.
  if (amount < 0) return add_actor_value_damage(game, target, code, -amount);
  // Written as a negation so that both zeros stop here.
  if (!(amount > 0)) return;
  if (!parts) return heal(game, target, code, amount);
  // When the code is itself a limb and a limb is given, the spread below does the whole heal;
  // healing here too would count it twice.
  if (!is_limb(code) || !limb) heal(game, target, code, amount);
  for (const auto& [part, share] : limb_condition_spread(code, amount, limb.has_value(), limb.value_or(0)))
    heal(game, target, part, std::max(share, 0.0));
}

void start_active_effect(Game& game, std::uint32_t id) {
  const ActiveEffect* found = find_entry(game, id);
  if (found == nullptr || !found->change) return;
  // A copy, since applying a change can reach damage and knock-down code that may alter the list.
  const ActiveEffect entry = *found;
  EffectChange change = *entry.change;
  switch (change.kind) {
    case EffectChangeKind::PerSecond:
      return;  // the per-second update applies it
    case EffectChangeKind::Once:
      apply_effect_value_change(game, entry.target, change.code, change.amount, change.parts, change.limb,
                                entry.caster);
      // Notes the full amount, even where god mode or a clamp let less through. The take-back
      // ignores Once changes, so this number is not given back.
      change.applied = change.amount;
      break;
    case EffectChangeKind::Modifier:
      // Must be set before ref_effect_apply, which picks the pool from it. The flag stays on the
      // change, so the take-back uses the same pool without deciding again.
      change.permanent_pool = entry.permanent && entry.target == PLAYER_REF &&
                              has_equip_type(game, entry.source, WORN_ENCHANTMENT) &&
                              !authored_effect_has_conditions(game, entry.source, entry.index);
      // Decided from the entries listed at this moment. A suspended change keeps its amount but
      // puts nothing in force.
      change.suspended = withdrawal_suspended(game, entry);
      if (!change.suspended) ref_effect_apply(game, entry.target, change);
      break;
  }
  // If the entry was removed meanwhile, there is nowhere to store the change and it is dropped.
  if (ActiveEffect* again = find_entry(game, id); again != nullptr) again->change = change;
}

bool effect_value_change_is_contained(const Game& game, FormId target, std::uint16_t code, double amount, bool parts,
                                      std::optional<std::uint16_t> limb) {
  // Answers from the sign alone: a Health loss counts as not contained even when god mode would
  // stop it.
  if ((code == AV_HEALTH || code == av::FATIGUE) && amount < 0) return false;
  if (!value_change_is_contained(game, target, code)) return false;
  return !parts || !limb || value_change_is_contained(game, target, *limb);
}

void take_back_effect_change(Game& game, std::uint32_t id, std::optional<std::size_t> at) {
  const ActiveEffect* found = find_entry(game, id, at);
  if (found == nullptr || !found->change || found->change->kind != EffectChangeKind::Modifier) return;
  const FormId target = found->target;
  EffectChange change = *found->change;
  // Once taken back, applied is 0, so a second call moves no value.
  if (change.applied != 0) {
    if (change.permanent_pool) ziz::ignore(force_actor_value(game, target, change.code, -change.applied),
                                           "an actor without values takes no change");
    else set_actor_value_player_aware(game, target, change.code, -change.applied);
  }
  change.applied = 0;
  change.kind = EffectChangeKind::Modifier;
  // The amount, pool and suspended flag survive; only applied is cleared, so the change can be put
  // in force again later.
  if (ActiveEffect* again = find_entry(game, id, at); again != nullptr && again->change) again->change = change;
}

// An actor without an entry gives an empty list.
std::vector<FormId> actor_addiction_spells(const Game& game, FormId actor) {
  std::vector<FormId> spells;
  if (const ActorEntry* entry = actor_entry(game, actor))
    for (FormId spell : entry->spells)
      if (has_equip_type(game, spell, ADDICTION)) spells.push_back(spell);
  return spells;
}

void effect_archetype_actions(Game& game, std::uint32_t id) {
  const ActiveEffect* found = find_entry(game, id);
  if (found == nullptr) return;
  const ActiveEffect entry = *found;
  const std::optional<snap::ItemData> d = item_data(game, entry.effect);
  if (!d) return;

  // Ends, in list order, the other entries on the target that `pick` chooses.
  auto end_others = [&](auto pick) {
    // Ids are collected first, because removing entries while walking the list would invalidate
    // the loop.
    std::vector<std::uint32_t> ids;
    for (const ActiveEffect& other : game.effects)
      if (other.target == entry.target && other.id != id && pick(other)) ids.push_back(other.id);
    for (std::uint32_t other : ids) remove_active_effect(game, other, true);
  };
  switch (d->kind) {
    case 2:
      // Permanent entries stay, and so do other effects of the same source, so an item does not
      // dispel its own companions.
      end_others([&](const ActiveEffect& o) { return !o.permanent && o.source != entry.source; });
      break;
    case 24:
      (void)knock_down(game, entry.target, KnockOutCause::Paralyzed, entry.caster ? 1u : 0u, entry.caster.value_or(0),
                       PushImpulse{});
      break;
    case 30:
      // Chosen by the other entry's base effect, whatever item it came from.
      end_others([&](const ActiveEffect& o) {
        const std::optional<snap::ItemData> od = item_data(game, o.effect);
        return od && od->kind == 24;
      });
      break;
    case 31:
      // The list is returned by value, so erasing from the actor's spells inside the loop is fine.
      for (FormId spell : actor_addiction_spells(game, entry.target)) {
        std::erase(actor_entry_mut(game, entry.target).spells, spell);
        std::vector<std::uint32_t> ids;
        for (const ActiveEffect& o : game.effects)
          if (o.target == entry.target && o.source == spell) ids.push_back(o.id);
        for (std::uint32_t other : ids) remove_active_effect(game, other, true);
        // Recorded for each spell found, even when no active entry came from it.
        record_event(game, event::AddictionCured{entry.target, spell});
      }
      break;
    case 32:
      // Chosen by the source's equip type, so each effect of a poison ends whatever its own kind
      // is.
      end_others([&](const ActiveEffect& o) { return has_equip_type(game, o.source, POISON); });
      break;
    default:
      break;
  }
}

}  // namespace ziz::game
