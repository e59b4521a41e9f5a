/*
 * Carries out script commands on hair, effect traits, item references, actor values and reference
 * marks. A call enters through item_ref_commands, which finds its function in one table; the
 * packed names come from the same table, so the two cannot drift apart. Arguments are read
 * leniently: a missing or mistyped one often becomes 0 or the caller rather than an error. Changes
 * to forms are kept as edits and overrides in the game state and read back through the same
 * lookups that give the authored values.
 */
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

// Null stands both for an absent argument and for one that is not a number. Callers cannot tell
// the two apart and choose their own default.
const ScriptValue::Num* num_arg(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }
// Converting a double outside the integer range with a plain cast is undefined, so a script's
// 1e300 is held to the largest value instead.
std::optional<std::int64_t> index_arg(Args args, std::size_t i) {
  const ScriptValue::Num* n = num_arg(args, i);
  if (n == nullptr) return std::nullopt;
  return saturate_cast<std::int64_t>(n->value);
}
// On for any number but 0, NaN and the infinities included.
using readers::nonzero;

// An id that does not resolve comes back unchanged, so callers always have a form to look up and
// simply find nothing under it.
FormId resolved(const Game& game, FormId id) { return resolve_form_id(game, id).value_or(id); }

// ---- hair ----

std::optional<FormId> hair_target(const Game& game, std::optional<FormId> receiver, Args args) {
  // An explicit second argument wins over the caller. Resolving turns a placed actor into its
  // base, so the edit applies to the base form and not to the one reference.
  std::optional<FormId> target = arg_form_id(args, 1);
  if (!target) target = receiver;
  if (!target) return std::nullopt;
  return resolved(game, *target);
}

CommandResult set_hair(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  if (args.empty()) return number(0);
  const std::optional<FormId> target = hair_target(game, call.receiver, args);
  const std::optional<FormId> hair = arg_form_id(args, 0);
  // Both forms are needed before anything is written, so an answer of 0 means no edit was made.
  if (!target || !hair) return number(0);
  (void)set_form_field(game.field_edits, *target, "HNAM/", ScriptValue::ref(*hair));
  return number(1);
}

CommandResult set_hair_color(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const ScriptValue::Num* n = num_arg(args, 0);
  // Red sits in the lowest byte, green in the next and blue in the third: 0x102030 gives red 48,
  // green 32 and blue 16. A colour that is not a number becomes 0, which is black, and a negative
  // one is held to 0.
  const std::uint32_t colour = n != nullptr ? saturate_cast<std::uint32_t>(n->value) : 0;
  const FormId target = hair_target(game, call.receiver, args).value_or(0);
  (void)set_form_field(game.field_edits, target, "HCLR/red", ScriptValue::num(colour & 0xFF));
  (void)set_form_field(game.field_edits, target, "HCLR/green", ScriptValue::num((colour >> 8) & 0xFF));
  (void)set_form_field(game.field_edits, target, "HCLR/blue", ScriptValue::num((colour >> 16) & 0xFF));
  return number(0);
}

// ---- effect traits: 0 magnitude, 1 area, 2 duration ----

template <bool SET>
CommandResult effect_trait(Game& game, const DispatchCall& call) {
  // One body serves the getter and the setter, so both agree on which effect a position means. SET
  // is fixed at compile time.
  const Args args = call.args;
  const FormId item = arg_form_id(args, 0).value_or(0);
  const std::optional<std::int64_t> n = index_arg(args, 1);
  const std::optional<std::int64_t> trait = index_arg(args, 2);
  // Must come before the casts below, where a negative position would wrap to a huge one and a
  // trait above 2 would index past the three values.
  if (!n || *n < 0 || !trait || *trait < 0 || *trait > 2) return number(0);
  // Positions run over authored and added effects together: with two authored effects and one
  // added at the end, position 2 is the added one.
  const std::optional<EffectPosition> at = nth_magic_item_effect(game, item, static_cast<std::size_t>(*n));
  if (!at) return number(0);
  const auto t = static_cast<std::uint32_t>(*trait);
  const ScriptValue::Num* given = num_arg(args, 3);
  // Cut toward zero, so 12.9 is stored as 12 and -7.5 as -7. A setter call without a value stores
  // 0.
  const double value = given != nullptr ? std::trunc(given->value) : 0;
  if (at->source == EffectSource::base) {
    const std::vector<std::array<double, 3>> traits = base_effect_traits(game, item);
    if (at->index >= traits.size()) return number(0);
    if (!SET) return number(traits[at->index][t]);
    // The override is keyed by item, effect and trait, so changing a magnitude leaves the area and
    // duration of the same effect alone.
    game.base_effect_overrides[{item, static_cast<std::uint32_t>(at->index), t}] = value;
    return number(0);
  }
  // Added effects live in two lists, 0 ahead of the authored ones and 1 for the rest.
  const std::uint8_t list = at->source == EffectSource::front ? 0 : 1;
  if (!SET) return number(added_effect_trait(game, item, list, at->index, t).value_or(0));
  set_added_effect_trait(game, item, list, at->index, t, value);
  return number(0);
}

// ---- item references ----

// The position of a record type in the extender's form-type list, an
// armour addon counting as an armour, as GetIsObjectType numbers it.
std::optional<std::int64_t> form_type_code(const Game& game, FormId item) {
  // A clone is looked up under its source, so it takes the source's type.
  const auto it = game.data.record_types.find(clone_source(game, item));
  // An empty answer is unequal to every number, so an item of unknown type drops out of any list
  // asked for by type.
  if (it == game.data.record_types.end()) return std::nullopt;
  const std::optional<std::uint16_t> code = form_type_number(it->second);
  if (!code) return std::nullopt;
  return *code;
}

bool is_quest_item(const Game& game, FormId item) { return sim::is_quest_item(game.sim, item); }

CommandResult all_item_refs(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormId container = call.receiver.value_or(0);
  // Type 0, also the value for a missing or non-number argument, lets every type through.
  const std::int64_t type = index_arg(args, 0).value_or(0);
  const bool skip_unplayable = nonzero(args, 1), skip_quest = nonzero(args, 2), skip_listed = nonzero(args, 3);
  // Items are copied out with their worn state before any reference is made, so the second loop,
  // whose calls can change the game, holds no iterator into the inventory.
  std::vector<std::pair<FormId, bool>> items;
  if (const sim::SimResult<sim::Inventory*> inv = sim::inventory_mut(game.sim, container)) {
    // Has to be in ascending order, since the binary search below would otherwise miss worn items.
    const std::vector<FormId>& listed = (*inv)->equipped_index;
    // One entry per kind of item, not per unit: three of the same item give one reference. Kinds
    // whose stacks add up to nothing are left out.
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
  // When the filters leave nothing, the answer is the array of id 0, the same as when the work
  // charge is refused.
  return CommandResult{new_array_from_values_alt(game, std::move(refs))};
}

CommandResult item_ref_health(Game& game, const DispatchCall& call) {
  const FormId ref = call.receiver.value_or(0);
  FormId item = 0;
  // Stays 1 for a form that is no inventory reference, for a missing inventory and for an item
  // without a condition, so all of these count as whole.
  double fraction = 1;
  if (const auto slot = temp_inventory_pair(game, ref)) {
    item = slot->second;
    if (const sim::SimResult<sim::Inventory*> inv = sim::inventory_mut(game.sim, slot->first))
      fraction = item_condition(item, **inv).value_or(1.0f);
  } else {
    item = resolved(game, ref);
  }
  const double health = form_field_plain_number(game, item, "DATA", "health").value_or(0);
  // Mode 1 gives the condition, mode 2 the full health and anything else their product: 200 at a
  // condition of 0.25 is 50.
  const std::int64_t mode = index_arg(call.args, 0).value_or(0);
  if (mode == 1) return number(fraction);
  if (mode == 2) return number(health);
  return number(health * fraction);
}

CommandResult value_alt(Game& game, const DispatchCall& call) {
  std::optional<FormId> item = arg_form_id(call.args, 0);
  if (!item) item = call.receiver;
  const FormId id = item ? resolved(game, *item) : 0;
  // The source decides which field holds the value, but the value is read under the form's own id,
  // so an edit made to a clone counts.
  const std::optional<std::string> type = record_type(game.data, clone_source(game, id));
  return number(form_field_plain_number(game, id, type && *type == "ALCH" ? "ENIT" : "DATA", "value").value_or(0));
}

CommandResult mod_base_actor_value(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // An actor given as the third argument takes precedence over the caller.
  const FormId actor = arg_form_id(args, 2).value_or(call.receiver.value_or(0));
  std::uint16_t code = 0;
  if (const ScriptValue::Num* n = num_arg(args, 0)) {
    // Numbers are held to the 16-bit range: -1 becomes 0 and 70000 becomes 65535.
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
  // Only a failure of the change itself is passed on as one. An unreadable actor value has already
  // answered 0 above.
  if (!done) return CommandResult{CommandResult::Failed{done.error().message}};
  return number(0);
}

CommandResult get_merchant_container(Game& game, const DispatchCall& call) {
  if (!call.receiver) return reference(std::nullopt);
  const FormId actor = *call.receiver;
  if (const ActorEntry* e = actor_entry(game, actor)) {
    // Must be tested first: without it a cleared actor would fall through to the container set by
    // script or placed in the world data.
    if (e->merchant_container_cleared) return reference(std::nullopt);
    if (e->merchant_container) return reference(e->merchant_container);
  }
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(actor); placed != nullptr && placed->extras->merchant_container)
    return reference(*placed->extras->merchant_container);
  return reference(std::nullopt);
}

// Adds or removes a mark; answers whether it was there before.
bool toggle_mark(Game& game, std::optional<FormId> receiver, std::string_view mark, bool on) {
  // The mark's name is part of the key, so different marks on one reference do not disturb each
  // other. Despite the function's name, the flag sets the state outright and does not flip it.
  const std::pair<FormId, std::string> key{receiver.value_or(0), std::string(mark)};
  // Read before the change, because callers report the earlier state.
  const bool had = game.reference_marks.contains(key);
  if (on) game.reference_marks.insert(key);
  else game.reference_marks.erase(key);
  return had;
}

CommandResult get_current_ammo(Game& game, const DispatchCall& call) {
  return reference(call.receiver ? equipped_ammo_form(game, *call.receiver) : std::nullopt);
}

CommandResult is_fleeing(Game& game, const DispatchCall& call) {
  // Having an entry is enough; what the entry holds is not looked at.
  return number(call.receiver && game.flee_states.contains(*call.receiver) ? 1 : 0);
}

// For commands with nothing to do here: listing them keeps a script's call from going unhandled.
CommandResult answers_zero(Game&, const DispatchCall&) { return number(0); }

CommandResult set_wheel_disabled(Game& game, const DispatchCall& call) {
  (void)toggle_mark(game, call.receiver, "no_wheel", nonzero(call.args, 0));
  return number(0);
}

CommandResult is_spell_target_alt(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  const std::optional<FormId> spell = arg_form_id(call.args, 0);
  if (!receiver || !spell) return number(0);
  // Called for what it does to the game, so it has to stay ahead of the search through the
  // effects.
  refresh_actor_equipment(game, *receiver);
  const bool hit = std::ranges::any_of(
      game.effects, [&](const ActiveEffect& e) { return e.target == *receiver && e.source == *spell; });
  return number(hit ? 1 : 0);
}

CommandResult toggle_teammate_killable(Game& game, const DispatchCall& call) {
  // The answer is the state before the call: switching on an unmarked actor gives 0, and doing so
  // again gives 1.
  return number(toggle_mark(game, call.receiver, "killable", nonzero(call.args, 0)) ? 1 : 0);
}

// Names are in lower case. A row is all that connects a function to its command.
constexpr ModuleCommand COMMANDS[] = {
    {"sethair", set_hair},
    {"sethaircolor", set_hair_color},
    {"getntheffecttraitnumeric", effect_trait<false>},
    {"setntheffecttraitnumeric", effect_trait<true>},
    {"getcurrentammo", get_current_ammo},
    {"getallitemrefs", all_item_refs},
    {"getitemrefcurrenthealth", item_ref_health},
    {"getvaluealt", value_alt},
    {"isfleeing", is_fleeing},
    {"update3d", answers_zero},
    {"setwheeldisabled", set_wheel_disabled},
    {"isspelltargetalt", is_spell_target_alt},
    {"modbaseactorvalue", mod_base_actor_value},
    {"getmerchantcontainer", get_merchant_container},
    {"toggleteammatekillable", toggle_teammate_killable},
    {"togglenohealthreset", answers_zero},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject any start-up code here, so other globals can read the names
// while they are themselves being set up.
constinit const CommandNames ITEM_REF_NAMES = PACKED.names();

// The table has static storage, so the span stays valid for the whole run.
std::span<const ModuleCommand> item_ref_command_list() { return COMMANDS; }

CommandResult item_ref_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
