// Inventory references copied, moved and equipped; the health of items on
// the ground and in inventories; the ammunition of equipped weapons.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/inventory_refs/ir_call.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/equipped_ammo.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::inventory_refs {

namespace {

// The "health" number in the form's DATA is the full health that a stored condition fraction
// multiplies. A form without that number counts as 0, and the setters below then have no ratio to
// work with and test for it.
double base_health(const Game& game, FormId form) {
  return form_field_plain_number(game, form, "DATA", "health").value_or(0);
}

// Eight upper-case digits with leading zeros, the text form in which item ids go to the commands
// run by name: 0x1F becomes "0000001F".
std::string hex_id(FormId id) { return fmt::format("{:08X}", id); }

// Only a failure carries something back, its message. A run that worked answers 0 whatever its
// outcome held.
CommandResult failed_or_zero(const Result<CommandOutcome>& ran) {
  if (!ran) return CommandResult{CommandResult::Failed{ran.error().message}};
  return number(0);
}

// The container and item of the receiver, when it is an inventory reference.
std::optional<std::pair<FormId, FormId>> inventory_pair(const Call& call) {
  // A call without a receiver ends the same way as one on an ordinary reference, with no pair, so
  // callers need a single test.
  return call.receiver ? temp_inventory_pair(call.game, *call.receiver) : std::nullopt;
}

}  // namespace

// The pair is made with container 0, so the reference names an item without naming a holder. An id
// that does not resolve is used as given, and a call without a form answers reference 0.
CommandResult create_temp_ref(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return ref(0);
  auto made = temp_inventory_ref(call.game, 0, resolve_form_id(call.game, *form).value_or(*form));
  if (!made) return CommandResult{CommandResult::Failed{made.error().message}};
  return ref(*made);
}

CommandResult copy_ir(Call& call) {
  // Two commands share this body. "copyiralt" answers with a reference and the other name with a
  // number, so every early exit has to choose the kind of its zero as well.
  const bool alt = call.name == "copyiralt";
  const std::optional<std::pair<FormId, FormId>> pair = inventory_pair(call);
  if (!pair) return alt ? ref(0) : number(0);
  const std::optional<FormId> target = arg_form_id(call.args, 0);
  if (!target) return alt ? ref(0) : number(0);
  // One unit is added however many the source holds, and the source loses nothing.
  const bool added = sim::add_item(call.game.sim, *target, pair->second, 1, sim::AddCondition::keep()).has_value();
  if (!alt) return number(added ? 1 : 0);
  if (!added) return ref(0);
  // The new reference pairs the target, not the old container, with the item, so later commands
  // called on it act on the target's inventory. If no reference can be made, the unit stays added
  // and the answer is 0.
  auto made = temp_inventory_ref(call.game, *target, pair->second);
  return ref(made ? *made : 0);
}

// The units go to the destination first, so a destination that takes none
// leaves the source whole.
CommandResult remove_me_ir(Call& call) {
  const std::optional<std::pair<FormId, FormId>> pair = inventory_pair(call);
  if (!pair) return number(0);
  const auto [container, item] = *pair;
  auto inventory = sim::inventory_mut(call.game.sim, container);
  // All the units counted here move, not just one. The count is taken once, before anything
  // changes, and the same number is then added, removed and, if need be, taken back. An inventory
  // that cannot be opened counts as 0 units.
  const std::int32_t units = inventory ? sim::item_units(**inventory, item) : 0;
  if (units <= 0) return number(0);
  const std::optional<FormId> destination = arg_form_id(call.args, 0);
  // Without a destination argument this step is skipped and the units are simply removed from the
  // container.
  if (destination && !sim::add_item(call.game.sim, *destination, item, units, sim::AddCondition::keep()))
    return number(0);
  const auto taken = sim::remove_item(call.game.sim, container, item, units);
  // If the container gave up nothing, the destination would hold units that also remain at the
  // source, so the addition is undone before the command answers 0.
  if (!taken || *taken < 1) {
    if (destination) ziz::ignore(sim::remove_item(call.game.sim, *destination, item, units),
                                 "the destination gives back only what it holds; nothing more can be undone");
    return number(0);
  }
  return number(1);
}

CommandResult equip_me(Call& call) {
  const std::optional<std::pair<FormId, FormId>> pair = inventory_pair(call);
  if (!pair) return number(0);
  // The name is compared in lower case, and any name other than "equipme" that leads here
  // unequips. The command then runs on the container, the first half of the pair, with the item
  // passed as text.
  const std::string function = call.name == "equipme" ? "EquipItem" : "UnequipItem";
  return failed_or_zero(
      run_vanilla_command_by_name(call.game, pair->first, function, {hex_id(pair->second), "1"}, "EquipMe"));
}

CommandResult equip_item2(Call& call) {
  const std::optional<FormId> item = arg_form_id(call.args, 0);
  if (!item) return number(0);
  // The item goes first as hex text; the arguments after it follow in decimal and in their given
  // order.
  std::vector<std::string> texts{hex_id(resolve_form_id(call.game, *item).value_or(*item))};
  for (std::size_t i = 1; i < call.args.size(); ++i) {
    const ScriptValue& a = call.args[i];
    std::int64_t x = 0;
    // Saturating keeps a number beyond the 64-bit range from being an undefined conversion.
    // References and arrays give their ids. A value of another kind, such as a string, stays 0 but
    // is still pushed, so the arguments after it keep their positions.
    if (const auto* n = a.as_num()) x = saturate_cast<std::int64_t>(n->value);
    else if (const auto* r = a.as_ref()) x = r->id;
    else if (const auto* arr = a.as_array()) x = arr->id;
    texts.push_back(std::to_string(x));
  }
  return failed_or_zero(run_vanilla_command_by_name(call.game, call.receiver.value_or(0), "EquipItem", texts, "EquipItem2"));
}

namespace {

// The first stack speaks for the item when its health is read or set through an inventory
// reference. An item without an entry and an entry with no stacks both give null. The pointer
// leads into the inventory, so it must not be used after the stacks have been changed.
sim::ItemStack* first_stack(sim::Inventory& inventory, FormId item) {
  auto it = inventory.items.find(item);
  if (it == inventory.items.end() || it->second.empty()) return nullptr;
  return &it->second.front();
}

// A health argument; a NaN health is none, as for any number a script
// passes, so no condition becomes NaN.
double health_arg(Args args) {
  // A missing argument or one that is not a number also counts as 0, so a set command called
  // without arguments takes an item with a base health down to 0.
  const auto* h = !args.empty() ? args[0].as_num() : nullptr;
  return h != nullptr && !std::isnan(h->value) ? h->value : 0;
}

// Body of both the get and the set command. An inventory reference is tried first, then the
// receiver is taken as a reference in the world. Health is stored as a fraction of the base
// health: with a base of 200, a condition of 0.25 reads as 50, and setting 50 stores 0.25.
CommandResult current_health(Call& call, bool set) {
  const FormId r = call.receiver.value_or(0);
  const double h = health_arg(call.args);
  if (const auto pair = temp_inventory_pair(call.game, r)) {
    const double b = base_health(call.game, pair->second);
    auto inventory = sim::inventory_mut(call.game.sim, pair->first);
    if (!inventory) return number(0);
    sim::ItemStack* stack = first_stack(**inventory, pair->second);
    // No stored condition means full health, so the base is the answer. The same holds when the
    // container no longer has the item.
    if (!set) return number(stack != nullptr && stack->extra.condition ? b * *stack->extra.condition : b);
    // The stack's extra data is copied before the change, so the call does not read through a
    // pointer into the inventory that it is changing.
    if (stack == nullptr) return number(0);
    // One unit of the stack takes the new health, as the inventory changes a
    // unit's condition: the rest of the stack keeps its own.
    const sim::ItemExtra found = stack->extra;
    (void)sim::set_unit_condition(**inventory, pair->second, found,
                                  static_cast<float>(std::clamp(b > 0 ? h / b : 1.0, 0.0, 1.0)));
    return number(0);
  }
  // From here the receiver is a reference in the world. Its base form carries the full health,
  // while the condition belongs to the reference itself.
  const FormId base = resolve_form_id(call.game, r).value_or(r);
  const double b = base_health(call.game, base);
  if (!set) {
    std::optional<float> fraction;
    // Live state takes precedence over the placed record. A live reference without a condition
    // therefore reads as full health, even if the placed record has a health of its own.
    if (const sim::RefState* live = call.game.sim.live_ref(r)) fraction = live->extra.condition;
    else if (const snap::WorldData* world = call.game.sim.world_data)
      if (const snap::PlacedRef* placed = world->placed_ref(r)) fraction = static_cast<std::optional<float>>(placed->extras->health);
    return number(fraction ? b * *fraction : b);
  }
  // A clone of a weapon or an armour (a dropped TempCloneForm) is one too.
  if ((form_has_type_resolved(call.game, base, "ARMO").is || form_has_type_resolved(call.game, base, "WEAP").is) &&
      b > 0)
    // NaN passes the clamp, and the save cannot write it: the health stays.
    if (const std::optional<float> fraction = sim::storable_f32(std::clamp(h / b, 0.0, 1.0)))
      if (auto state = sim::ref_mut(call.game.sim, r)) (*state)->extra.condition = *fraction;
  // A set answers 0 in each case. A form that is neither armour nor weapon, a base health of 0 and
  // a fraction that cannot be stored all leave the reference as it was.
  return number(0);
}

std::optional<FormId> equipped_item_in_slot(Game& game, FormId actor, std::int64_t slot) {
  // Slot 5 asks for the equipped weapon directly; the other slots are looked up in the inventory's
  // index of equipped items.
  if (slot == 5) return has_equipped_weapon(game, actor);
  // The check must come before the unsigned cast below, which would turn -1 into 4294967295.
  if (slot < 0 || slot >= 32) return std::nullopt;
  auto inventory = sim::inventory_mut(game.sim, actor);
  if (!inventory) return std::nullopt;
  return equipped_in_slot((*inventory)->equipped_index, game, static_cast<std::uint32_t>(slot));
}

// A missing argument or one that is not a number becomes -1, which both callers' range tests turn
// away, so it is not mistaken for slot 0.
std::int64_t slot_arg(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? saturate_cast<std::int64_t>(n->value) : -1;
}

}  // namespace

CommandResult get_current_health(Call& call) { return current_health(call, false); }
CommandResult set_current_health(Call& call) { return current_health(call, true); }

CommandResult equipped_health(Call& call) {
  const FormId actor = call.receiver.value_or(0);
  const std::int64_t slot = slot_arg(call.args, 0);
  // The cast makes a negative slot a huge number, so one test covers both ends: -1, which a
  // missing argument gives, and 20 both answer 100000. An empty slot within the range answers 0
  // instead, so the two cases can be told apart.
  if (static_cast<std::uint64_t>(slot) >= 20) return number(100000);
  const std::optional<FormId> item = equipped_item_in_slot(call.game, actor, slot);
  if (!item) return number(0);
  const double b = base_health(call.game, *item);
  auto inventory = sim::inventory_mut(call.game.sim, actor);
  if (!inventory) return number(b);
  const std::optional<float> condition = sim::equipped_condition(**inventory, *item);
  // As with references, a condition that was never stored reads as the full base health.
  return number(condition ? b * *condition : b);
}

// The fraction is kept as given: a health above the base makes it more than 1.
CommandResult set_equipped_health(Call& call) {
  const FormId actor = call.receiver.value_or(0);
  // The health comes first and the slot second here, while equipped_health takes its slot as the
  // first argument.
  const double h = health_arg(call.args);
  const std::optional<FormId> item = equipped_item_in_slot(call.game, actor, slot_arg(call.args, 1));
  if (!item) return number(0);
  // A base of 200 and a health of 300 store 1.5, where a set through a reference would stop at 1.
  // A base of 0 allows no division, so the fraction is then 1.
  const double b = base_health(call.game, *item);
  // A health the save cannot write (an infinity, or past the 32-bit range)
  // changes nothing.
  const std::optional<float> fraction = sim::storable_f32(b > 0 ? h / b : 1.0);
  if (!fraction) return number(0);
  auto inventory = sim::inventory_mut(call.game.sim, actor);
  if (!inventory) return number(0);
  // Stacks of the same item that are not equipped keep their condition.
  if (auto it = (*inventory)->items.find(*item); it != (*inventory)->items.end())
    for (sim::ItemStack& stack : it->second)
      if (stack.extra.equipped) stack.extra.condition = *fraction;
  // The loop wrote to the stacks directly, so the index of equipped items, which the slot lookup
  // reads, has to be brought back in line with them.
  sim::sync_equipped_index(**inventory, *item);
  return number(0);
}

namespace {

// NAM0: one ammunition, or a form list of them.
std::vector<FormId> usable_ammo(const Game& game, FormId weapon) { return weapon_ammo_types(game, weapon); }

bool holds(const std::vector<FormId>& list, FormId id) { return std::find(list.begin(), list.end(), id) != list.end(); }

}  // namespace

CommandResult weapon_can_use_ammo(Call& call) {
  Game& game = call.game;
  const std::optional<FormId> ammo = arg_form_id(call.args, 0);
  if (!call.receiver || !ammo) return number(0);
  // Ammunition is listed on the weapon's form, so a receiver that resolves to another form is
  // replaced by it. The ammunition argument is compared as given.
  const FormId weapon = resolve_form_id(game, *call.receiver).value_or(*call.receiver);
  return number(holds(usable_ammo(game, weapon), *ammo) ? 1 : 0);
}

CommandResult has_ammo_equipped(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return number(0);
  // The comparison is between optionals and form holds a value here, so an actor with no
  // ammunition equipped compares unequal and gives 0.
  return number(equipped_ammo_form(call.game, call.receiver.value_or(0)) == form ? 1 : 0);
}

CommandResult is_equipped_ammo_in_list(Call& call) {
  Game& game = call.game;
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return number(0);
  const std::optional<FormId> ammo = equipped_ammo_form(game, call.receiver.value_or(0));
  // The walk over the list is paid for before it starts. When the budget does not allow it the
  // answer is 0, the same as for ammunition that is not in the list.
  if (!charge_work(game, form_list_work(game, *form))) return number(0);
  return number(ammo && holds(form_list_members(game, *form), *ammo) ? 1 : 0);
}

CommandResult equipped_weapon_can_use_ammo(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return number(0);
  const std::optional<FormId> weapon = has_equipped_weapon(call.game, call.receiver.value_or(0));
  if (!weapon) return number(0);
  return number(holds(usable_ammo(call.game, *weapon), *form) ? 1 : 0);
}

CommandResult equipped_weapon_uses_ammo_list(Call& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return number(0);
  const std::optional<FormId> weapon = has_equipped_weapon(call.game, call.receiver.value_or(0));
  if (!weapon) return number(0);
  const std::optional<ScriptValue> v = get_form_field(call.game, *weapon, "NAM0", "");
  // The link in NAM0 itself is compared, and a list is not opened. If NAM0 names a list, that list
  // gives 1 here but one of its members gives 0, while equipped_weapon_can_use_ammo accepts the
  // member.
  return number(v && v->as_ref() != nullptr && v->as_ref()->id == *form ? 1 : 0);
}

CommandResult player_current_ammo(Call& call) { return ref(equipped_ammo_form(call.game, PLAYER_REF).value_or(0)); }

CommandResult player_ammo_rounds(Call& call) {
  Game& game = call.game;
  // A value held in the module state wins over the computed one, so the weapon and the inventory
  // are not consulted then.
  if (const ExtenderModuleState* state = module_state_if(game); state != nullptr && state->player_ammo_rounds[1])
    return number(*state->player_ammo_rounds[1]);
  const std::optional<FormId> weapon = has_equipped_weapon(game, PLAYER_REF);
  // With no weapon, or no clip size on it, the clip is 0 and so is the answer, however much is
  // carried.
  const double clip = weapon ? form_field_plain_number(game, *weapon, "DATA", "clip_size").value_or(0) : 0;
  double carried = 0;
  if (const std::optional<FormId> ammo = equipped_ammo_form(game, PLAYER_REF))
    if (auto count = sim::item_count(game.sim, PLAYER_REF, *ammo)) carried = *count;
  // The rounds are worked out from what is carried, not tracked shot by shot: a clip of 24 with 10
  // rounds carried gives 10, and with 300 carried gives 24.
  return number(std::min(clip, carried));
}

}  // namespace ziz::game::inventory_refs

namespace ziz::game {

// The helper sits in an unnamed namespace and cannot be linked from other files, so this wrapper
// is what they call.
std::vector<FormId> weapon_ammo_list(const Game& game, FormId weapon) { return inventory_refs::usable_ammo(game, weapon); }

}  // namespace ziz::game
