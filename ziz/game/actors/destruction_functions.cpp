/*
 * Adds script damage to an object, works out which destruction stages that damage reaches and
 * applies the effects of the stages newly passed. Damage, the destroyed flag, burning and the
 * critical stage live in the object's actor entry, while the thresholds come from the destruction
 * data of its base form. No stage number is written here: it is worked out from the stored damage,
 * so that damage must be stored before the new stage is read. What changed is queued on the game,
 * in destruction_changes and critical_stage_changes.
 */
#include "ziz/game/actors/destruction_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/ash_piles.hpp"
#include "ziz/game/actors/enable_state.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t BLOCK_DESTRUCTION_STAGE_CHANGED = 35;
constexpr std::uint8_t CAP_DAMAGE = 0x01, DISABLE = 0x02, DESTROY = 0x04;
const snap::DestructionData* data_of(const Game& game, FormId reference) {
  const std::optional<FormId> base = resolve_form_id(game, reference);
  return base ? destruction_data(game, *base) : nullptr;
}

// The percentage is the health left, so it is turned round to get the damage needed: 75 percent of
// health 100 is reached at 25 damage.
double threshold(const snap::DestructionStage& stage, double health) {
  return (100.0 - stage.health_percent) * health / 100.0;
}

// With health above 0: the highest index among reached stages, none when no
// stage is reached. With health 0 or less: every stage is reached.
std::optional<std::int32_t> highest_reached(const snap::DestructionData& data, double damage) {
  std::optional<std::int32_t> best;
  for (const snap::DestructionStage& s : data.stages)
    if (data.health <= 0 || destruction_stage_reached(s, data.health, damage))
      best = std::max<std::int32_t>(best.value_or(s.index), s.index);
  return best;
}

// The stage a damaged object stands at; -1 before its first damage.
std::int32_t stage_now(const Game& game, FormId reference) {
  const std::optional<std::uint8_t> stage = destruction_stage(game, reference);
  return stage ? *stage : -1;
}

// Stores the new damage, then compares the stage before and after it. Only when the two differ do
// stage effects, script blocks and a change record follow. A destroyed object takes no more damage
// until clear_destruction resets its flag.
CallResult damage_object(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const double amount = ZIZ_TRY(arg_number(args, 0));
  const snap::DestructionData* data = data_of(game, receiver);
  if (data == nullptr) return fail("{} has no destruction data", form_label(game.data, receiver));
  if (const ActorEntry* e = actor_entry(game, receiver); e != nullptr && e->destroyed) return CallValue::num(0);

  const std::int32_t old_stage = stage_now(game, receiver);
  const double before = [&] {
    const ActorEntry* e = actor_entry(game, receiver);
    return e != nullptr ? e->damage.value_or(0) : 0.0;
  }();
  // Negative amounts add nothing either, but the sum is still stored, so even a call with -5 marks
  // the object as damaged.
  double damage = (amount > 0 ? amount : 0.0) + before;  // NaN adds nothing
  const double health = data->health;
  if (health > 0) {
    damage = std::min(damage, health);
    std::vector<const snap::DestructionStage*> by_health;
    for (const snap::DestructionStage& s : data->stages) by_health.push_back(&s);
    // Most health left first means the smallest damage threshold first, so the first crossed cap
    // found below is the lowest one.
    std::ranges::stable_sort(by_health, std::ranges::greater{}, &snap::DestructionStage::health_percent);
    // Only a cap this call crosses holds the damage back.
    for (const snap::DestructionStage* s : by_health) {
      if ((s->flags & CAP_DAMAGE) == 0) continue;
      // With health 100 and a cap at 50 percent, 80 damage from 0 is held at 50. The next 80
      // starts at 50, where the cap is already reached, and goes on to 100.
      if (destruction_stage_reached(*s, health, damage) && !destruction_stage_reached(*s, health, before)) {
        damage = std::min(damage, threshold(*s, health));
        break;
      }
    }
  }
  touch_actor(game, receiver);
  actor_entry_mut(game, receiver).damage = damage;

  const std::int32_t new_stage = stage_now(game, receiver);
  if (new_stage == old_stage) return CallValue::num(0);

  DestructionChange change;
  change.reference = receiver;
  change.old_stage = old_stage;
  change.new_stage = new_stage;
  // One call can pass several stages, and the data's order decides the order of effects.
  // Explosions and debris add up, while a later stage's model, model damage stage and burning
  // replace an earlier one's.
  for (const snap::DestructionStage& s : data->stages) {
    if (!(old_stage < s.index && s.index <= new_stage)) continue;
    if ((s.flags & DESTROY) != 0) {
      touch_actor(game, receiver);
      actor_entry_mut(game, receiver).destroyed = true;
      change.destroyed = true;
    }
    // Marking the state explicit makes follows_enable_parent false, so later Enable and Disable
    // calls act on the object itself.
    if ((s.flags & DISABLE) != 0) {
      // Released, the object keeps its link: only its own flag counts now.
      if (follows_enable_parent(game, receiver)) sim::mark_state_explicit(game.sim, receiver);
      ziz::ignore(disable_reference(game, receiver, false),
                  "a destroyed object that cannot be disabled still reaches its new stage");
      change.disabled = true;
    }
    if (s.explosion) change.explosions.push_back(*s.explosion);
    if (s.debris && s.debris_count > 0) change.debris.emplace_back(*s.debris, s.debris_count);
    if (s.replacement_model) change.model = s.replacement_model;
    if (s.damage_stage != 0) change.model_damage_stage = s.damage_stage;
    // Disabling can run an OnDisable handler, so the entry is fetched after it and not held across
    // it.
    touch_actor(game, receiver);
    ActorEntry& entry = actor_entry_mut(game, receiver);
    entry.burning = s.self_damage_per_second > 0 ? std::optional<double>(s.self_damage_per_second) : std::nullopt;
  }
  // At full damage the burning ends, even if the last stage passed has just set it. Without the
  // health test, an object of health 0 would always qualify.
  if (health > 0 && damage >= health) {
    touch_actor(game, receiver);
    actor_entry_mut(game, receiver).burning.reset();
  }
  // Damage, flags and burning are already stored here, so script code run from these calls finds
  // the new state. The change record is queued after them.
  dispatch_block_event(game, BLOCK_DESTRUCTION_STAGE_CHANGED, receiver, BlockArg::none());
  (void)run_ref_block(game, receiver, BLOCK_DESTRUCTION_STAGE_CHANGED, BlockArg::num(new_stage + 1), false, 0);
  game.destruction_changes.push_back(std::move(change));
  return CallValue::num(0);
}

// Gives -1 without data or damage, 0 when damaged below the first threshold, otherwise the highest
// reached index plus 1. With health 100 and index 1 at 75 percent, 50 damage gives 2.
CallResult get_destruction_stage(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const snap::DestructionData* data = data_of(game, receiver);
  const ActorEntry* entry = actor_entry(game, receiver);
  if (data == nullptr || entry == nullptr || !entry->damage) return CallValue::num(-1);
  const std::optional<std::int32_t> best = highest_reached(*data, *entry->damage);
  return CallValue::num(best ? *best + 1 : 0);
}

CallResult clear_destruction(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  if (actor_entry(game, receiver) == nullptr) return CallValue::num(0);
  touch_actor(game, receiver);
  ActorEntry& entry = actor_entry_mut(game, receiver);
  // Emptied, not set to 0: a stored 0 would still count as damaged and read as stage 0, not -1.
  entry.damage.reset();
  entry.destroyed = false;
  return CallValue::num(0);
}

bool is_critical(std::uint16_t stage) { return stage == 2 || stage == 4; }

CallResult set_critical_stage(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint16_t stage = ZIZ_TRY(arg_code(args, 0));
  touch_actor(game, receiver);
  ActorEntry& entry = actor_entry_mut(game, receiver);
  const bool was = is_critical(entry.critical_stage);
  entry.critical_stage = stage;
  // Only moves into or out of stages 2 and 4 are queued, so going from 4 to 2 is not reported.
  if (was != is_critical(stage)) game.critical_stage_changes.push_back(receiver);
  return CallValue::num(0);
}

CallResult is_in_critical_stage(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint16_t stage = ZIZ_TRY(arg_code(args, 0));
  const ActorEntry* entry = actor_entry(game, receiver);
  // A reference without an entry counts as stage 0, and asking does not create one.
  return CallValue::yes_no((entry != nullptr ? entry->critical_stage : 0) == stage);
}

CallResult attach_ash_pile_function(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const Result<double> kind = arg_number(args, 0);
  // Without a readable number the kind is 1. The saturating cast keeps numbers too large for the
  // integer at its limits.
  const FormId base = ash_pile_form(game, kind ? saturate_cast<std::int64_t>(*kind) : 1);
  ZIZ_TRY(attach_ash_pile(game, receiver, base));
  return CallValue::num(0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x116c, damage_object},       FunctionBinding{0x11d7, get_destruction_stage},
    FunctionBinding{0x11d8, clear_destruction},   FunctionBinding{0x1212, set_critical_stage},
    FunctionBinding{0x1213, is_in_critical_stage}, FunctionBinding{0x1211, attach_ash_pile_function},
};

}  // namespace

FunctionFamily destruction_functions() { return BINDINGS; }

}  // namespace ziz::game
