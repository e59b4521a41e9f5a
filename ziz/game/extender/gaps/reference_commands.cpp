/*
 * Carries out script commands that move, push, name and flag references and that read or edit what
 * references and their bases hold. A handler takes its operands from the call's receiver and
 * arguments, and a missing operand or a failed world lookup ends in a plain answer such as 0, not
 * in an error. Changes to the world go through the sim functions or into override maps. Pushes,
 * names, moved references and disabled interaction are kept in the shared GapsState, which the
 * getters look up without demanding that it exists. Adding and removing base items share one
 * helper, as do the two commands that restack a carried item.
 */
#include "ziz/game/extender/gaps/reference_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/reference_creation.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/list_operations.hpp"
#include "ziz/game/extender/gaps/reference_collection.hpp"
#include "ziz/game/extender/gaps/reference_commands.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/clock.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/weight.hpp"

namespace ziz::game::gaps {

using answers::number, answers::reference;
using readers::nonzero;
using script::CommandResult;
using script::ScriptValue;

namespace {

// Bit 10 of a form's flags, the one bit that set_persistent turns on or off.
constexpr std::uint32_t PERSISTENT_FLAG = 0x400;
// Actor-value code whose value get_encumbrance_rate divides the carried weight by.
constexpr std::uint16_t CARRY_WEIGHT = 13;

// The ids are the keys of the inventory's item map, so an item split over several stacks is listed
// once.
std::vector<FormId> inventory_item_ids(Game& game, FormId ref) {
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, ref);
  if (!inventory) return ids_or_empty(std::unexpected(inventory.error()));
  std::vector<FormId> ids;
  for (const auto& [item, stacks] : (*inventory)->items) ids.push_back(item);
  return ids;
}

// A count argument: at least 1, held to the signed 32-bit range; 1 when no number.
std::int32_t count_arg(Args args, std::size_t i) {
  if (i >= args.size() || args[i].as_num() == nullptr) return 1;
  // Saturating comes before the lower bound: 3000000000 becomes 2147483647, while 0 and -5 both
  // become 1. Callers can therefore rely on a positive count.
  return std::max(saturate_cast<std::int32_t>(args[i].as_num()->value), std::int32_t{1});
}

// Adds an entry to a base's contents, or takes `count` units from its
// entries of the item in list order and drops the entries left empty. The
// world's own list is edited in place (made from the record on the first
// edit), so an addition costs the same however long the list has grown; a
// base without contents keeps none.
void edit_base_container(sim::World& world, FormId base, bool add, FormId item, std::int32_t count) {
  // An existing override is the current list, so the authored contents are asked for only when
  // there is none. Reading them again later would lose the earlier edits.
  auto kept = world.content_overrides.find(base);
  if (kept == world.content_overrides.end()) {
    std::optional<std::vector<sim::ItemEntry>> authored = sim::base_contents(world, base);
    if (!authored) return;
    // The authored entries are copied in whole before the edit, because from here on the override
    // stands for the base's full list and not for a difference.
    kept = world.content_overrides.emplace(base, std::move(*authored)).first;
  }
  std::vector<sim::ItemEntry>* entries = &kept->second;
  if (add) {
    // An addition is appended without merging: adding 5 of an item twice leaves two entries of 5,
    // which a later removal of 7 empties as 5 and then 2.
    entries->push_back(sim::ItemEntry{{}, item, count});
  } else {
    // With entries of 3 and 4 units and a count of 5, the first gives 3 and the second 2, leaving
    // 0 and 2. A count larger than the total takes what there is.
    std::int32_t remaining = count;
    for (sim::ItemEntry& e : *entries)
      if (e.item == item && remaining > 0 && e.count > 0) {
        const std::int32_t taken = std::min(remaining, e.count);
        e.count -= taken;
        remaining -= taken;
      }
    // Erasing waits until the loop has ended, since removing entries inside it would invalidate
    // the iterators it runs on.
    std::erase_if(*entries, [](const sim::ItemEntry& e) { return e.count <= 0; });
  }
}

// The arguments are item, count and container, in that order. Both forms must be given or nothing
// is edited, and the answer is 0 either way, so a script cannot tell from it whether the edit
// happened.
CommandResult edit_base_container_command(Game& game, Args args, bool add) {
  const std::optional<FormId> item = arg_form_id(args, 0), container = arg_form_id(args, 2);
  if (item && container) edit_base_container(game.sim, *container, add, *item, count_arg(args, 1));
  return number(0);
}

// The weapons an actor dropped that still lie in the world, as references.
std::vector<ScriptValue> dropped_weapon_refs(const Game& game, FormId actor) {
  const auto dropped = sim::refs_dropped_by(game.sim, actor);
  const std::vector<FormId> ids(dropped.begin(), dropped.end());
  std::vector<ScriptValue> refs;
  // The position lives outside the loop so that the search goes on behind the last weapon found.
  // The loop ends when next_weapon_ref has nothing more to give.
  std::size_t at = 0;
  while (std::optional<ScriptValue> next = next_weapon_ref(game, ids, at)) refs.push_back(std::move(*next));
  return refs;
}

// One unit of the item's first stack in the owner's inventory moves to a
// stack with the new mod flags or condition.
bool restack_inventory_ref(Game& game, FormId owner, FormId item, bool mods, Args args) {
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, owner);
  if (!inventory) return false;
  const auto stacks = (*inventory)->items.find(item);
  // An item may be listed with no stacks, and front() on an empty list would be undefined.
  if (stacks == (*inventory)->items.end() || stacks->second.empty()) return false;
  // The key is a copy, not a reference into the stack, because the calls below change the very
  // inventory it was read from.
  const sim::ItemExtra key = stacks->second.front().extra;
  const double value = num_arg(args, 0, 0);
  if (mods) {
    // NaN must be turned away here: both comparisons below are false for it, so it would pass the
    // range check.
    if (!std::isfinite(value)) return false;
    const double whole = std::trunc(value);
    // Three mod bits allow 0 to 7. The fraction is cut off first, so 7.9 counts as 7 and -0.5 as
    // 0, while 8 and -1 are refused.
    if (whole < 0 || whole >= 8) return false;
    return sim::set_unit_mods(**inventory, item, key, saturate_cast<std::uint8_t>(whole));
  }
  double condition = value;
  // Without a nonzero second argument the value is in health points and is divided by the item's
  // full health: 50 of 200 gives a condition of 0.25. With it, the value is taken as the condition
  // itself.
  if (!nonzero(args, 1)) {
    std::optional<ScriptValue> health = get_form_field(game, item, "DATA", "health");
    const double full = health ? value_into_number(std::move(*health)).value_or(0) : 0;
    // An item with no health of its own gets condition 1, which also avoids dividing by zero.
    condition = full > 0 ? value / full : 1;
  }
  return sim::set_unit_condition(**inventory, item, key, sim::narrow_to_f32(condition));
}

// The receiver must be a temporary inventory reference, which resolves to an owner and an item.
// Anything else answers 0, as does a restack that fails; 1 means that a unit was changed.
CommandResult restack_command(Game& game, const DispatchCall& call, bool mods) {
  const std::optional<std::pair<FormId, FormId>> pair =
      call.receiver ? temp_inventory_pair(game, *call.receiver) : std::nullopt;
  if (!pair) return number(0);
  return number(restack_inventory_ref(game, pair->first, pair->second, mods, call.args) ? 1 : 0);
}

// Only the player's weapon keeps a count of rounds in its clip.
CommandResult player_ammo_rounds(Game& game, const DispatchCall& call, std::string_view command) {
  // An absent receiver compares unequal to the player too, so it also answers 0.
  if (call.receiver != PLAYER_REF) return number(0);
  return call_function_by_name(game, call.context, command, false, 0, call.args);
}

}  // namespace

// Takes the three numbers as a world position, or, when the fourth argument is nonzero, as an
// offset from where the reference stands. A receiver without a placement is left alone, and the
// answer is 0 in all cases.
CommandResult set_pos_ex(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> receiver = call.receiver;
  const std::optional<Placement> placement = receiver ? ref_placement(game, *receiver) : std::nullopt;
  if (!placement) return number(0);
  const float x = float_arg(args, 0), y = float_arg(args, 1), z = float_arg(args, 2);
  std::array<float, 3> pos{x, y, z};
  if (nonzero(args, 3)) {
    // Offsets along the reference's own axes: turned by its heading.
    const float h = placement->rot[2];
    const auto& p = placement->pos;
    // At heading 0 the offsets apply as given. At a quarter turn an offset of y = 10 moves the
    // reference by 10 along world x. The z offset is not turned, since heading is the only angle
    // used.
    pos = {p[0] + x * std::cos(h) + y * std::sin(h), p[1] - x * std::sin(h) + y * std::cos(h), p[2] + z};
  }
  // A position the save cannot write (NaN, or past the largest float) leaves
  // the reference where it stood.
  if (!sim::all_storable(pos)) return number(0);
  if (const sim::SimResult<sim::RefState*> state = sim::ref_mut(game.sim, *receiver)) (*state)->pos = pos;
  // The reference is entered in each set that moved_refs holds. Being sets, they keep one entry
  // however often it is moved.
  for (std::set<FormId>& moved : gaps_state(game).moved_refs) moved.insert(*receiver);
  return number(0);
}

// Nothing moves here: a request is queued in GapsState with the receiver, a point and the fourth
// argument as it was given.
CommandResult push_object(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> receiver = call.receiver;
  if (!receiver) return number(0);
  // The fifth argument names the reference from which the point is measured; without it the
  // receiver serves. If that reference has no placement, nothing is queued.
  const std::optional<Placement> source = ref_placement(game, arg_form_id(args, 4).value_or(*receiver));
  if (!source) return number(0);
  // The first three arguments shift the point in world axes: a source at (100, 0, 50) with offsets
  // (0, 0, -20) gives (100, 0, 30).
  gaps_state(game).push_requests.push_back(
      ObjectPush{*receiver,
                  {source->pos[0] + float_arg(args, 0), source->pos[1] + float_arg(args, 1),
                   source->pos[2] + float_arg(args, 2)},
                  float_arg(args, 3)});
  return number(0);
}

// Answers 0 when an operand is missing, but the largest float when both exist and cannot be
// compared, so that a test for nearness fails.
CommandResult get_distance_2d(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  const std::optional<FormId> other = arg_form_id(call.args, 0);
  if (!receiver || !other) return number(0);
  const std::optional<FormId> cell = reference_cell(game, *receiver), other_cell = reference_cell(game, *other);
  bool comparable = cell && other_cell && *cell == *other_cell;
  if (!comparable && cell && other_cell) {
    const std::optional<FormId> space = sim::cell_worldspace(*game.sim.world_data, *cell);
    // Different cells compare only within one worldspace. The check on `space` matters because two
    // empty optionals are equal, which would make any two cells without a worldspace comparable.
    comparable = space && space == sim::cell_worldspace(*game.sim.world_data, *other_cell);
  }
  const std::optional<Placement> a = comparable ? ref_placement(game, *receiver) : std::nullopt;
  const std::optional<Placement> b = comparable ? ref_placement(game, *other) : std::nullopt;
  if (!a || !b) return number(std::numeric_limits<float>::max());
  // Height is left out: offsets of 3 in x and 4 in y give 5 whatever the difference in z.
  return number(std::hypot(a->pos[0] - b->pos[0], a->pos[1] - b->pos[1]));
}

CommandResult set_persistent(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  const bool on = nonzero(call.args, 0);
  // The present flags are read first so that the override, which replaces the whole value, keeps
  // the other bits: 0x401 switched off becomes 0x001.
  const std::uint32_t flags = form_flags(game, *call.receiver);
  game.form_flag_overrides.insert_or_assign(*call.receiver, on ? flags | PERSISTENT_FLAG : flags & ~PERSISTENT_FLAG);
  // Persistence is held twice, as a flag bit and in its own map, so both must be written together
  // to agree.
  game.persistence_overrides.insert_or_assign(*call.receiver, on);
  return number(0);
}

// A later name replaces the earlier one. The text is stored as a string of its own and does not
// depend on the argument's lifetime.
CommandResult set_ref_name(Game& game, const DispatchCall& call) {
  if (call.receiver)
    gaps_state(game).ref_names.insert_or_assign(*call.receiver, std::string(text_arg(call.args, 0)));
  return number(0);
}

// A missing GapsState means that no mine has been recorded as armed, so it answers 0 like an
// unlisted one.
CommandResult get_mine_armed(Game& game, const DispatchCall& call) {
  const GapsState* m = game.modules.find<GapsState>();
  if (!call.receiver || m == nullptr) return number(0);
  return number(m->armed_mines.contains(*call.receiver) ? 1 : 0);
}

CommandResult get_interaction_disabled(Game& game, const DispatchCall& call) {
  const GapsState* m = game.modules.find<GapsState>();
  if (!call.receiver || m == nullptr) return number(0);
  return number(m->interaction_disabled.contains(*call.receiver) ? 1 : 0);
}

// The state is membership in a set, so repeating a setting changes nothing, and enabling a
// reference that was never disabled is harmless.
CommandResult set_interaction_disabled(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  std::set<FormId>& set = gaps_state(game).interaction_disabled;
  if (nonzero(call.args, 0)) set.insert(*call.receiver);
  else set.erase(*call.receiver);
  return number(0);
}

// With no receiver or no weapon found the answer is the number 0, not an empty array, and a script
// has to allow for both kinds.
CommandResult get_dropped_refs(Game& game, const DispatchCall& call) {
  std::vector<ScriptValue> refs =
      call.receiver ? dropped_weapon_refs(game, *call.receiver) : std::vector<ScriptValue>{};
  if (refs.empty()) return number(0);
  return answer(new_array_from_values(game, std::move(refs)));
}

CommandResult drop_alt(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  const std::optional<FormId> item = arg_form_id(call.args, 0);
  if (!receiver || !item) return number(0);
  const sim::SimResult<std::int32_t> held = sim::item_count(game.sim, *receiver, *item);
  // Asking for 5 when 3 are held drops 3. A failed count is taken as 0, which the next check turns
  // into no drop at all.
  const std::int32_t n = std::min(held ? *held : 0, count_arg(call.args, 1));
  if (n < 1) return number(0);
  const sim::SimResult<std::vector<FormId>> dropped = sim::drop_items(game.sim, *receiver, *item, n, {});
  if (!dropped) return number(0);
  // The event follows a successful drop and carries the limited count, so listeners see what
  // really left the inventory. The new references are announced after it.
  record_event(game, event::ItemsRemoved{*receiver, *item, n, false});
  for (FormId ref : *dropped) on_reference_created(game, ref);
  return number(0);
}

CommandResult base_add_item(Game& game, const DispatchCall& call) {
  return edit_base_container_command(game, call.args, true);
}

CommandResult base_remove_item(Game& game, const DispatchCall& call) {
  return edit_base_container_command(game, call.args, false);
}

// The first argument is a type code, 0 when absent, by which items_of_type filters the carried
// ids. An empty result is still passed on as an array.
CommandResult get_all_items(Game& game, const DispatchCall& call) {
  const std::int32_t code = saturate_cast<std::int32_t>(num_arg(call.args, 0, 0));
  const std::vector<FormId> items = inventory_item_ids(game, call.receiver.value_or(0));
  return answer(new_array_from_values(game, items_of_type(items, code, game)));
}

// Lists the contents of the form's base, not what the reference itself holds at the moment.
CommandResult get_base_items(Game& game, const DispatchCall& call) {
  std::vector<ScriptValue> items;
  if (const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver))
    if (const std::optional<std::vector<sim::ItemEntry>> entries = sim::base_contents(game.sim, base_of(game, *form)))
      items = container_item_refs(*entries);
  return answer(new_array_from_values(game, std::move(items)));
}

// Answers the first member, in list order, of which the holder has at least one unit.
CommandResult pick_from_list(Game& game, const DispatchCall& call) {
  const FormId holder = call.receiver.value_or(0);
  const FormId list = arg_form_id(call.args, 0).value_or(0);
  // The walk is paid for before it starts, so a list too long for the work budget is refused
  // without a single item being counted.
  if (!charge_work(game, form_list_work(game, list))) return reference(0);
  for (FormId item : form_list_members(game, list)) {
    const sim::SimResult<std::int32_t> count = sim::item_count(game.sim, holder, item);
    if (count && *count > 0) return reference(item);
  }
  return reference(std::nullopt);
}

CommandResult get_inventory_weight(Game& game, const DispatchCall& call) {
  const sim::SimResult<double> weight = sim::inventory_weight(game.sim, call.receiver.value_or(PLAYER_REF));
  return number(weight ? *weight : 0);
}

// The answer is a percentage and is not capped: 150 carried against a limit of 200 gives 75, and
// 250 gives 125.
CommandResult get_encumbrance_rate(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  const sim::SimResult<double> weight = sim::inventory_weight(game.sim, actor);
  const Result<double> carry = actor_value(game, actor, CARRY_WEIGHT);
  // Written as a negated comparison so that NaN is refused along with zero and negative limits
  // before the division.
  if (!carry || !(*carry > 0)) return number(0);
  return number((weight ? *weight : 0) / *carry * 100);
}

CommandResult get_equipped_item_ref(Game& game, const DispatchCall& call) {
  const CommandResult object = call_function_by_name(game, call.context, "getequippedobject", call.explicit_receiver,
                                                     call.explicit_ref, call.args);
  // The called command's result may hold something other than a script value, and that value
  // something other than a reference, so each step is checked before the next one reads it.
  const auto* value = std::get_if<ScriptValue>(&object.v);
  const auto* item = value != nullptr ? value->as_ref() : nullptr;
  if (item == nullptr || item->id == 0) return reference(std::nullopt);
  // The base item alone would not say whose it is; the temporary reference ties it to its holder.
  const Result<FormId> temp = temp_inventory_ref(game, call.receiver.value_or(0), item->id);
  return reference(temp ? std::optional(*temp) : std::nullopt);
}

CommandResult get_current_ammo_rounds(Game& game, const DispatchCall& call) {
  return player_ammo_rounds(game, call, "getplayercurrentammorounds");
}

CommandResult set_current_ammo_rounds(Game& game, const DispatchCall& call) {
  return player_ammo_rounds(game, call, "setplayercurrentammorounds");
}

// The arguments are the new value and the switch that says whether it is a ratio or health points.
CommandResult set_item_ref_current_health(Game& game, const DispatchCall& call) {
  return restack_command(game, call, false);
}

CommandResult set_weapon_ref_mod_flags(Game& game, const DispatchCall& call) {
  return restack_command(game, call, true);
}

CommandResult get_container_respawns(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  return number(form && sim::container_respawns(game.sim, base_of(game, *form)) ? 1 : 0);
}

// The switch comes first, so the optional form is the second argument here, while
// get_container_respawns takes it first. The setting is made on the base, not on the single
// reference.
CommandResult set_container_respawns(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> form = form_or_receiver(call.args, 1, call.receiver))
    sim::set_container_respawn(game.sim, base_of(game, *form), nonzero(call.args, 0));
  return number(0);
}

}  // namespace ziz::game::gaps
