#include "ziz/game/extender/item_ref/item_ref.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/actors/identity_functions.hpp"
#include "ziz/game/actors/refresh.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/equipped_ammo.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;

const ScriptValue::Num* num_arg(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }
std::optional<std::int64_t> index_arg(Args args, std::size_t i) {
  const ScriptValue::Num* n = num_arg(args, i);
  if (n == nullptr) return std::nullopt;
  return saturate_cast<std::int64_t>(n->value);
}
// On for any number but 0, NaN and the infinities included.
using readers::nonzero;

FormId resolved(const Game& game, FormId id) { return resolve_form_id(game, id).value_or(id); }

// ---- hair ----

std::optional<FormId> hair_target(const Game& game, std::optional<FormId> receiver, Args args) {
  std::optional<FormId> target = arg_form_id(args, 1);
  if (!target) target = receiver;
  if (!target) return std::nullopt;
  return resolved(game, *target);
}

CommandResult set_hair(Game& game, std::optional<FormId> receiver, Args args) {
  if (args.empty()) return number(0);
  const std::optional<FormId> target = hair_target(game, receiver, args);
  const std::optional<FormId> hair = arg_form_id(args, 0);
  if (!target || !hair) return number(0);
  (void)set_form_field(game.field_edits, *target, "HNAM/", ScriptValue::ref(*hair));
  return number(1);
}

CommandResult set_hair_color(Game& game, std::optional<FormId> receiver, Args args) {
  const ScriptValue::Num* n = num_arg(args, 0);
  const std::uint32_t colour = n != nullptr ? saturate_cast<std::uint32_t>(n->value) : 0;
  const FormId target = hair_target(game, receiver, args).value_or(0);
  (void)set_form_field(game.field_edits, target, "HCLR/red", ScriptValue::num(colour & 0xFF));
  (void)set_form_field(game.field_edits, target, "HCLR/green", ScriptValue::num((colour >> 8) & 0xFF));
  (void)set_form_field(game.field_edits, target, "HCLR/blue", ScriptValue::num((colour >> 16) & 0xFF));
  return number(0);
}

// ---- effect traits: 0 magnitude, 1 area, 2 duration ----

CommandResult effect_trait(Game& game, Args args, bool set) {
  const FormId item = arg_form_id(args, 0).value_or(0);
  const std::optional<std::int64_t> n = index_arg(args, 1);
  const std::optional<std::int64_t> trait = index_arg(args, 2);
  if (!n || *n < 0 || !trait || *trait < 0 || *trait > 2) return number(0);
  const std::optional<EffectPosition> at = nth_magic_item_effect(game, item, static_cast<std::size_t>(*n));
  if (!at) return number(0);
  const auto t = static_cast<std::uint32_t>(*trait);
  const ScriptValue::Num* given = num_arg(args, 3);
  const double value = given != nullptr ? std::trunc(given->value) : 0;
  if (at->source == EffectSource::base) {
    const std::vector<std::array<double, 3>> traits = base_effect_traits(game, item);
    if (at->index >= traits.size()) return number(0);
    if (!set) return number(traits[at->index][t]);
    game.base_effect_overrides[{item, static_cast<std::uint32_t>(at->index), t}] = value;
    return number(0);
  }
  const std::uint8_t list = at->source == EffectSource::front ? 0 : 1;
  if (!set) return number(added_effect_trait(game, item, list, at->index, t).value_or(0));
  set_added_effect_trait(game, item, list, at->index, t, value);
  return number(0);
}

// ---- item references ----

// The position of a record type in the extender's form-type list, an
// armour addon counting as an armour, as GetIsObjectType numbers it.
std::optional<std::int64_t> form_type_code(const Game& game, FormId item) {
  const auto it = game.data.record_types.find(clone_source(game, item));
  if (it == game.data.record_types.end()) return std::nullopt;
  const std::optional<std::uint16_t> code = form_type_number(it->second);
  if (!code) return std::nullopt;
  return *code;
}

bool is_quest_item(const Game& game, FormId item) { return sim::is_quest_item(game.sim, item); }

CommandResult all_item_refs(Game& game, std::optional<FormId> receiver, Args args) {
  const FormId container = receiver.value_or(0);
  const std::int64_t type = index_arg(args, 0).value_or(0);
  const bool skip_unplayable = nonzero(args, 1), skip_quest = nonzero(args, 2), skip_listed = nonzero(args, 3);
  std::vector<std::pair<FormId, bool>> items;
  if (const sim::SimResult<sim::Inventory*> inv = sim::inventory_mut(game.sim, container)) {
    const std::vector<FormId>& listed = (*inv)->equipped_index;
    for (const auto& [item, stacks] : (*inv)->items)
      if (snap::stack_total(stacks) > 0) items.emplace_back(item, std::ranges::binary_search(listed, item));
  }
  // Each kind of item is looked at, and may become a reference, at the run's cost.
  if (!charge_work(game, items.size())) return CommandResult{ScriptValue::array(0)};
  std::vector<ScriptValue> refs;
  for (const auto& [item, is_listed] : items) {
    if (type != 0 && form_type_code(game, item) != type) continue;
    if (skip_unplayable && weapon_non_playable(game, item)) continue;
    if (skip_quest && is_quest_item(game, item)) continue;
    if (skip_listed && is_listed) continue;
    // A pair that no longer fits the reference range answers the null
    // reference in its place.
    const Result<FormId> r = temp_inventory_ref(game, container, item);
    refs.push_back(ScriptValue::ref(r ? *r : 0));
  }
  return CommandResult{new_array_from_values_alt(game, std::move(refs))};
}

CommandResult item_ref_health(Game& game, std::optional<FormId> receiver, Args args) {
  const FormId ref = receiver.value_or(0);
  FormId item = 0;
  double fraction = 1;
  if (const auto slot = temp_inventory_pair(game, ref)) {
    item = slot->second;
    if (const sim::SimResult<sim::Inventory*> inv = sim::inventory_mut(game.sim, slot->first))
      fraction = item_condition(item, **inv).value_or(1.0f);
  } else {
    item = resolved(game, ref);
  }
  const double health = form_field_plain_number(game, item, "DATA", "health").value_or(0);
  const std::int64_t mode = index_arg(args, 0).value_or(0);
  if (mode == 1) return number(fraction);
  if (mode == 2) return number(health);
  return number(health * fraction);
}

CommandResult value_alt(Game& game, std::optional<FormId> receiver, Args args) {
  std::optional<FormId> item = arg_form_id(args, 0);
  if (!item) item = receiver;
  const FormId id = item ? resolved(game, *item) : 0;
  const std::optional<std::string> type = record_type(game.data, clone_source(game, id));
  return number(form_field_plain_number(game, id, type && *type == "ALCH" ? "ENIT" : "DATA", "value").value_or(0));
}

CommandResult mod_base_actor_value(Game& game, std::optional<FormId> receiver, Args args) {
  const FormId actor = arg_form_id(args, 2).value_or(receiver.value_or(0));
  std::uint16_t code = 0;
  if (const ScriptValue::Num* n = num_arg(args, 0)) {
    code = saturate_cast<std::uint16_t>(n->value);
  } else if (const ScriptValue::Str* s = args.empty() ? nullptr : args[0].as_str()) {
    const Result<std::uint16_t> parsed = parse_paid_actor_value(game, s->text);
    if (!parsed) return number(0);
    code = *parsed;
  } else {
    return number(0);
  }
  const ScriptValue::Num* delta = num_arg(args, 1);
  const Result<void> done = mod_actor_value_base(game, actor, code, delta != nullptr ? delta->value : 0);
  if (!done) return CommandResult{CommandResult::Failed{done.error().message}};
  return number(0);
}

CommandResult merchant_container(Game& game, FormId actor) {
  if (const ActorEntry* e = actor_entry(game, actor)) {
    if (e->merchant_container_cleared) return reference(std::nullopt);
    if (e->merchant_container) return reference(e->merchant_container);
  }
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(actor); placed != nullptr && placed->extras->merchant_container)
    return reference(*placed->extras->merchant_container);
  return reference(std::nullopt);
}

// Adds or removes a mark; answers whether it was there before.
bool toggle_mark(Game& game, std::optional<FormId> receiver, std::string_view mark, bool on) {
  const std::pair<FormId, std::string> key{receiver.value_or(0), std::string(mark)};
  const bool had = game.reference_marks.contains(key);
  if (on) game.reference_marks.insert(key);
  else game.reference_marks.erase(key);
  return had;
}

enum Command : std::size_t {
  SET_HAIR, SET_HAIR_COLOR, GET_NTH_EFFECT_TRAIT_NUMERIC, SET_NTH_EFFECT_TRAIT_NUMERIC, GET_CURRENT_AMMO,
  GET_ALL_ITEM_REFS, GET_ITEM_REF_CURRENT_HEALTH, GET_VALUE_ALT, IS_FLEEING, UPDATE_3D, SET_WHEEL_DISABLED,
  IS_SPELL_TARGET_ALT, MOD_BASE_ACTOR_VALUE, GET_MERCHANT_CONTAINER, TOGGLE_TEAMMATE_KILLABLE,
  TOGGLE_NO_HEALTH_RESET,
};

}  // namespace

CommandResult item_ref_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<std::size_t> found = ITEM_REF_NAMES.find(name);
  if (!found) return CommandResult{CommandResult::NotMine{}};
  switch (static_cast<Command>(*found)) {
    case SET_HAIR: return set_hair(game, receiver, args);
    case SET_HAIR_COLOR: return set_hair_color(game, receiver, args);
    case GET_NTH_EFFECT_TRAIT_NUMERIC: return effect_trait(game, args, false);
    case SET_NTH_EFFECT_TRAIT_NUMERIC: return effect_trait(game, args, true);
    case GET_CURRENT_AMMO: return reference(receiver ? equipped_ammo_form(game, *receiver) : std::nullopt);
    case GET_ALL_ITEM_REFS: return all_item_refs(game, receiver, args);
    case GET_ITEM_REF_CURRENT_HEALTH: return item_ref_health(game, receiver, args);
    case GET_VALUE_ALT: return value_alt(game, receiver, args);
    case IS_FLEEING: return number(receiver && game.flee_states.contains(*receiver) ? 1 : 0);
    case UPDATE_3D:
    case TOGGLE_NO_HEALTH_RESET: return number(0);
    case SET_WHEEL_DISABLED: (void)toggle_mark(game, receiver, "no_wheel", nonzero(args, 0)); return number(0);
    case IS_SPELL_TARGET_ALT: {
      const std::optional<FormId> spell = arg_form_id(args, 0);
      if (!receiver || !spell) return number(0);
      refresh_actor_equipment(game, *receiver);
      const bool hit = std::ranges::any_of(
          game.effects, [&](const ActiveEffect& e) { return e.target == *receiver && e.source == *spell; });
      return number(hit ? 1 : 0);
    }
    case MOD_BASE_ACTOR_VALUE: return mod_base_actor_value(game, receiver, args);
    case GET_MERCHANT_CONTAINER: return receiver ? merchant_container(game, *receiver) : reference(std::nullopt);
    case TOGGLE_TEAMMATE_KILLABLE: return number(toggle_mark(game, receiver, "killable", nonzero(args, 0)) ? 1 : 0);
  }
  return number(0);
}

}  // namespace ziz::game
