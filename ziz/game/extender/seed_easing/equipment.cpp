// What an actor has equipped: base forms, inventory references, slots,
// worn-out pieces, weights and the carry limit.

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/seed_easing/actor_commands.hpp"
#include "ziz/game/extender/showoff4/item_services.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/weight.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Bits 0 to 19 set. Being nonzero, it makes equipped_items filter by slot.
constexpr std::uint32_t ALL_SLOTS = 0xFFFFF;
constexpr std::uint16_t CARRY_WEIGHT = 13;
constexpr std::uint8_t CARRY_WEIGHT_ENTRY_POINT = 22;

using answers::number, answers::reference;

double arg_number(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? n->value : 0;
}
std::uint32_t arg_mask(Args args, std::size_t i) {
  // Going through 64 bits keeps the upper half of the 32-bit range, which a signed 32-bit cast
  // would clamp. The low 32 bits are then taken, so -1 becomes a mask with every bit set and
  // 4294967296 becomes 0.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(saturate_cast<std::int64_t>(arg_number(args, i))));
}

// What the commands below need from one equipped stack. An absent condition is read as full
// health, and bits 0 to 2 of mods say which mod slots are filled.
struct Equipped {
  FormId item = 0;
  std::optional<float> condition;
  std::uint8_t mods = 0;
  std::uint32_t slots = 0;
};

// One record per equipped item (its first equipped stack), with slots that
// pass the mask, in the order of their lowest slot.
std::vector<Equipped> equipped_items(Game& game, FormId receiver, std::uint32_t mask) {
  std::vector<Equipped> out;
  const sim::SimResult<sim::RefState*> state = sim::ref_inventory(game.sim, receiver);
  // A failed inventory lookup looks the same to callers as an actor with nothing equipped.
  if (!state) return out;
  for (const auto& [item, stacks] : (*state)->inventory->items) {
    const auto stack = std::ranges::find_if(stacks, [](const snap::ItemStack& s) { return s.extra.equipped; });
    if (stack == stacks.end()) continue;
    const std::uint32_t slots = item_biped_flags(game, item);
    // Items that take no slot are dropped here, so the sort below has a lowest set bit to find in
    // each record.
    if (slots == 0) continue;
    // A mask of 0 switches to another test: it lets every slot through but leaves out non-playable
    // weapons. A nonzero mask looks at slots alone, so an item in slots 0b100 passes a mask of
    // 0b110, playable or not.
    if (mask == 0 ? weapon_non_playable(game, item) : (slots & mask) == 0) continue;
    out.push_back(Equipped{item, stack->extra.condition, stack->extra.mods, slots});
  }
  // Slots 0b0110 sort as 1 and 0b1000 as 3. The sort is stable, so items sharing a lowest slot
  // stay in inventory order.
  std::ranges::stable_sort(out, {}, [](const Equipped& e) { return std::countr_zero(e.slots); });
  return out;
}

std::optional<FormId> inventory_ref(Game& game, FormId owner, FormId item) {
  const Result<FormId> ref = temp_inventory_ref(game, owner, item);
  return ref ? std::optional<FormId>(*ref) : std::nullopt;
}

// An equipped item's weight as the base data gives it, or after the
// receiver's weight rules; none for an item that has no weight.
std::optional<double> equipped_weight(const Game& game, FormId receiver, const Equipped& e, bool calculated) {
  const snap::BaseItem* data = sim::base_data(game.sim, e.item);
  if (data == nullptr) return std::nullopt;
  const sim::BaseOverride* o = sim::base_override(game.sim, e.item);
  // A weight set by an override replaces the one in the base data; an override without a weight
  // leaves the base data in force.
  const std::optional<float> w0 = o != nullptr && o->weight ? o->weight : data->weight;
  if (!w0) return std::nullopt;
  if (!calculated) return *w0;
  double b = *w0;
  double r = *w0;
  // The mods are taken off the base data's weight, not the override's, and only the difference b -
  // r is carried over. With a base weight of 10, filled mods of 2 and 3 and an override of 12, r
  // ends at 5 and the item weighs 12 - 5 = 7. Without a base weight the difference stays 0.
  if (data->weight) {
    b = r = *data->weight;
    for (int slot = 0; slot < 3; ++slot)
      if ((e.mods & (1u << slot)) != 0 && data->mod_weights[slot] != 0)
        r = std::max(r - static_cast<double>(data->mod_weights[slot]), 0.0);
  }
  const sim::WeightRules rules = sim::weight_rules_of(game.sim, receiver);
  // Weightless items answer 0 and not none, so weight_sum still compares them with its minimum.
  if (sim::weightless_under(game.sim, rules, e.item, data->kind, true)) return 0.0;
  double w = std::max(*w0 - (b - r), 0.0);
  // At most one of the two rules applies, with the heavy weapon rule tried first. Under a heavy
  // rule of 10 and 0.5, a weapon of 12 becomes 6, and that 6 is not tested against the light rule.
  // Both limits are inclusive.
  if (rules.heavy_weapons && data->kind == snap::ItemKind::Weapon && w >= rules.heavy_weapons->first)
    w *= rules.heavy_weapons->second;
  else if (rules.light && w > 0 && w <= rules.light->first) w *= rules.light->second;
  return w;
}

CommandResult items_array(Game& game, FormId receiver, Args args, bool as_refs) {
  std::vector<ScriptValue> values;
  for (const Equipped& e : equipped_items(game, receiver, arg_mask(args, 0))) {
    const std::optional<FormId> id = as_refs ? inventory_ref(game, receiver, e.item) : e.item;
    // An item for which no inventory reference could be had is left out, so the array of
    // references can be shorter than the array of forms and their indexes need not match.
    if (id) values.push_back(ScriptValue::ref(*id));
  }
  return CommandResult{new_array_from_values(game, std::move(values))};
}

CommandResult broken_count(Game& game, FormId receiver, Args args) {
  const double limit = arg_number(args, 0);
  std::size_t count = 0;
  for (const Equipped& e : equipped_items(game, receiver, arg_mask(args, 1))) {
    // A temporary clone is worn out as the weapon or armour it copies.
    if (!is_weapon_form(e.item, game).is && !is_armor_form(e.item, game).is) continue;
    // Condition is a fraction while the limit is a percentage: 0.25 becomes 25 and counts under a
    // limit of 25. An item without a recorded condition counts as 100.
    const double health = e.condition ? static_cast<double>(*e.condition) * 100 : 100;
    if (health <= limit) ++count;
  }
  return number(static_cast<double>(count));
}

CommandResult item_ref_for_item(Game& game, FormId receiver, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return reference(0);
  // A single form is wrapped as a list of one, so the search below handles both kinds of argument.
  // Candidates are tried in list order, not slot order.
  const std::optional<std::vector<FormId>> listed = is_form_list_form(*form, game).is
                                                         ? paid_form_list_members(game, *form)
                                                         : std::vector<FormId>{*form};
  if (!listed) return reference(0);
  const std::vector<FormId>& candidates = *listed;
  const sim::RefState* live = game.sim.live_ref(receiver);
  if (live == nullptr || !live->inventory) return reference(0);
  // The binary search relies on this index being sorted by form id; an unsorted one would miss
  // equipped items. The first equipped candidate settles the answer, even if it has no reference
  // to give and the result is 0.
  const std::vector<FormId>& equipped = live->inventory->equipped_index;
  for (FormId candidate : candidates)
    if (std::ranges::binary_search(equipped, candidate))
      return reference(inventory_ref(game, receiver, candidate).value_or(0));
  return reference(0);
}

CommandResult weight_sum(Game& game, FormId receiver, Args args, bool calculated) {
  const double minimum = arg_number(args, 0);
  double sum = 0;
  // The minimum is compared with each item's own weight, not the total, and for the calculated sum
  // with the weight after the rules. A minimum of 5 over weights 3, 5 and 8 gives 13.
  for (const Equipped& e : equipped_items(game, receiver, arg_mask(args, 1)))
    if (const std::optional<double> w = equipped_weight(game, receiver, e, calculated); w && *w >= minimum) sum += *w;
  return number(sum);
}

CommandResult unequip_receiver_items(Game& game, FormId receiver, Args args) {
  const std::string no_equip = std::to_string(saturate_cast<std::int64_t>(arg_number(args, 1)));
  const std::string hide = std::to_string(saturate_cast<std::int64_t>(arg_number(args, 2)));
  // The list is a copy made before the loop starts, so commands that change the inventory do not
  // disturb the iteration.
  for (const Equipped& e : equipped_items(game, receiver, arg_mask(args, 0))) {
    // Eight hex digits and the terminating zero.
    char id[9];
    std::snprintf(id, sizeof id, "%08X", e.item);
    const Result<CommandOutcome> run =
        run_vanilla_command_by_name(game, receiver, "UnequipItem", {id, no_equip, hide}, "UnequipItems");
    // The first failure ends the command with its message. Items already taken off stay off, and
    // the later ones are not tried.
    if (!run) return CommandResult{CommandResult::Failed{run.error().message}};
  }
  return number(0);
}

}  // namespace

namespace {

// What a command answers without a receiver: an empty array, the null
// reference or 0.
enum class Missing : std::uint8_t { Number, Reference, Array };

using EquipmentRun = CommandResult (*)(Game& game, FormId receiver, Args args);

// Wraps a function that needs a receiver into a command handler. Run is fixed at compile time and
// gets a plain form id, so the check for a missing receiver lives here alone.
template <EquipmentRun Run, Missing None = Missing::Number>
CommandResult on_receiver(Game& game, const DispatchCall& call) {
  if (!call.receiver) {
    if constexpr (None == Missing::Array) return CommandResult{new_array_from_values(game, {})};
    if constexpr (None == Missing::Reference) return reference(0);
    return number(0);
  }
  return Run(game, *call.receiver, call.args);
}

CommandResult items(Game& game, FormId r, Args args) { return items_array(game, r, args, false); }
CommandResult item_refs(Game& game, FormId r, Args args) { return items_array(game, r, args, true); }

CommandResult weapon_ref(Game& game, FormId r, Args) {
  const std::optional<FormId> weapon = has_equipped_weapon(game, r);
  // The null reference covers both an actor without an equipped weapon and a weapon for which no
  // inventory reference could be had.
  return reference(weapon ? inventory_ref(game, r, *weapon).value_or(0) : 0);
}

CommandResult occupied_slots(Game& game, FormId r, Args) {
  std::uint32_t slots = 0;
  // Passing 0 here would leave non-playable weapons out of the union. Items in slots 0b0011 and
  // 0b0100 combine to 7.
  for (const Equipped& e : equipped_items(game, r, ALL_SLOTS)) slots |= e.slots;
  return number(slots);
}

CommandResult base_weight(Game& game, FormId r, Args args) { return weight_sum(game, r, args, false); }
CommandResult calculated_weight(Game& game, FormId r, Args args) { return weight_sum(game, r, args, true); }

CommandResult max_carry_weight(Game& game, FormId r, Args) {
  // If the actor value cannot be read, the perk entry point starts from 0 and the command still
  // answers a number.
  const Result<double> carry = actor_value(game, r, CARRY_WEIGHT);
  return number(perk_entry_point_value(game, r, CARRY_WEIGHT_ENTRY_POINT, {}, std::nullopt, carry.value_or(0)).value);
}

}  // namespace

namespace seed_easing {

CommandResult get_equipped_items(Game& game, const DispatchCall& call) {
  return on_receiver<items, Missing::Array>(game, call);
}
CommandResult get_equipped_item_refs(Game& game, const DispatchCall& call) {
  return on_receiver<item_refs, Missing::Array>(game, call);
}
CommandResult get_equipped_weapon_ref(Game& game, const DispatchCall& call) {
  return on_receiver<weapon_ref, Missing::Reference>(game, call);
}
CommandResult get_occupied_equip_slots(Game& game, const DispatchCall& call) {
  return on_receiver<occupied_slots>(game, call);
}
CommandResult get_num_broken_equipped_items(Game& game, const DispatchCall& call) {
  return on_receiver<broken_count>(game, call);
}
CommandResult get_equipped_item_ref_for_item(Game& game, const DispatchCall& call) {
  return on_receiver<item_ref_for_item, Missing::Reference>(game, call);
}
CommandResult get_base_equipped_weight(Game& game, const DispatchCall& call) {
  return on_receiver<base_weight>(game, call);
}
CommandResult get_calculated_equipped_weight(Game& game, const DispatchCall& call) {
  return on_receiver<calculated_weight>(game, call);
}
CommandResult get_calculated_max_carry_weight(Game& game, const DispatchCall& call) {
  return on_receiver<max_carry_weight>(game, call);
}
CommandResult unequip_items(Game& game, const DispatchCall& call) {
  return on_receiver<unequip_receiver_items>(game, call);
}

}  // namespace seed_easing

}  // namespace ziz::game
