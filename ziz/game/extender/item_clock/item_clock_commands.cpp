/*
 * Carries out script commands that add, move and equip items, translate editor ids, set and
 * measure game time, measure distances and read weapon mods. A call enters through
 * item_clock_commands, which finds its handler in the COMMANDS table; a thin adapter there takes
 * the receiver and arguments from the call and passes them to the function that does the work.
 * Those functions keep no state of their own and read or change the Game they are given. Arguments
 * go through shared readers, so a missing or mistyped one usually falls back to a default or a
 * neutral answer instead of failing the command.
 */
#include "ziz/game/extender/item_clock/item_clock_commands.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/needs.hpp"
#include "ziz/game/runs/globals.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/clock.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;

// Stands for a distance that cannot be measured, so a script's test for being nearer than some
// limit fails on it.
constexpr double FAR_AWAY = 3.4028234663852886e+38;  // the largest 32-bit float
// These two ids and the names below belong together: get_editor_id and editor_id_to_form_id each
// translate them, one in each direction, and must agree.
constexpr FormId OVERLAY_PRE_IS = 0xFE7F0001, OVERLAY_PRE_UI = 0xFE7F0002;
constexpr std::string_view OVERLAY_PRE_IS_NAME = "JG_CameraOverlayRef_PreIS";
constexpr std::string_view OVERLAY_PRE_UI_NAME = "JG_CameraOverlayRef_PreUI";

// The pointer leads into the call's own arguments and must not be kept beyond the call.
const ScriptValue* arg(std::span<const ScriptValue> args, std::size_t i) { return i < args.size() ? &args[i] : nullptr; }
// Null means either that the argument is missing or that it is not a number; each caller picks its
// own default for both.
const double* number_arg(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue* a = arg(args, i);
  return a != nullptr && a->as_num() ? &a->as_num()->value : nullptr;
}

std::string hex8(FormId id) { return fmt::format("{:08X}", id); }

CommandResult clamp(std::span<const ScriptValue> args) {
  const double* v = number_arg(args, 0);
  const double* lo = number_arg(args, 1);
  const double* hi = number_arg(args, 2);
  const double value = v ? *v : 0, min = lo ? *lo : 0, max = hi ? *hi : 0;
  // The lower bound is tested first, so crossed bounds still have a defined result: with 10 as
  // minimum and 5 as maximum, 7 gives 10 and 20 gives 5. NaN fails both comparisons and comes back
  // unchanged.
  if (value < min) return number(min);
  if (max < value) return number(max);
  return number(value);
}

CommandResult add_item_alt(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!item || !receiver) return number(0);
  std::int32_t count = 1;
  // At least one unit is added: 0 and negative counts become 1. NaN is tested apart because
  // std::max with NaN as its first operand would return it.
  if (const double* c = number_arg(args, 1)) count = std::isnan(*c) ? 1 : saturate_cast<std::int32_t>(std::max(*c, 1.0));
  const double* condition = number_arg(args, 2);
  sim::AddCondition how = sim::AddCondition::full();
  // The condition is a percentage, so 50 is stored as 0.5. A missing, negative or NaN condition
  // leaves the item at full.
  if (condition != nullptr && *condition >= 0) {
    // A condition the save cannot write adds nothing.
    const std::optional<float> fraction = sim::storable_f32(*condition / 100);
    if (!fraction) return number(0);
    how = sim::AddCondition::set(*fraction);
  }
  if (auto added = sim::add_item(game.sim, *receiver, *item, count, how); !added)
    return CommandResult{CommandResult::Failed{added.error().message()}};
  // Written as not equal to zero by negation, so any number but 0, NaN included, asks for the item
  // to be equipped.
  if (const double* equip = number_arg(args, 3); equip != nullptr && !(*equip == 0))
    ziz::ignore(run_vanilla_command_by_name(game, receiver, "EquipItem", {hex8(*item), "0", "1"}, "AddItemAlt"),
                "the item is added whether or not it can be equipped");
  return number(0);
}

CommandResult get_editor_id(const Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const FormId form = arg_form_id(args, 0).value_or(receiver.value_or(0));
  if (form == PLAYER_REF) return CommandResult{ScriptValue::str("PlayerRef")};
  // A name given at run time hides the one from the game data, so this table has to be searched
  // first.
  if (auto it = game.runtime_editor_ids.find(form); it != game.runtime_editor_ids.end())
    return CommandResult{ScriptValue::str(it->second)};
  if (auto it = game.data.editor_ids.find(form); it != game.data.editor_ids.end())
    return CommandResult{ScriptValue::str(it->second)};
  if (form == OVERLAY_PRE_IS) return CommandResult{ScriptValue::str(std::string(OVERLAY_PRE_IS_NAME))};
  if (form == OVERLAY_PRE_UI) return CommandResult{ScriptValue::str(std::string(OVERLAY_PRE_UI_NAME))};
  // A form without a name gives empty text, not a failure.
  return CommandResult{ScriptValue::str({})};
}

CommandResult editor_id_to_form_id(Game& game, std::span<const ScriptValue> args) {
  const ScriptValue* a = arg(args, 0);
  // The name is lowered once, since the fixed names it is compared with below are in lower case
  // too.
  const std::string name = a != nullptr && a->as_str() ? ascii_lowercase(a->as_str()->text) : std::string{};
  // No text, or an empty one, names no form: not one whose editor id a
  // script set to the empty text either.
  if (name.empty()) return CommandResult{ScriptValue::ref(0)};
  // Settled before the tables are searched, so no name set at run time can take this one away from
  // the player.
  if (name == "playerref") return CommandResult{ScriptValue::ref(PLAYER_REF)};
  // Every name a script gave is read: the run pays for the walk.
  if (!charge_work(game, game.runtime_editor_ids.size())) return CommandResult{ScriptValue::ref(0)};
  // Several forms may carry one run-time name: the lowest id answers, so
  // the answer does not hang on the table's order.
  std::optional<FormId> found;
  // The loop runs to the end even after a match, because a lower id may still follow.
  for (const auto& [id, text] : game.runtime_editor_ids)
    if (iequals(text, name) && (!found || id < *found)) found = id;
  // The order mirrors get_editor_id: run-time names, then the game data, then the two overlay
  // names.
  if (!found) {
    if (const std::optional<FormId> form = form_by_editor_id(game.data, name)) found = form;
    else if (name == ascii_lowercase(OVERLAY_PRE_IS_NAME)) found = OVERLAY_PRE_IS;
    else if (name == ascii_lowercase(OVERLAY_PRE_UI_NAME)) found = OVERLAY_PRE_UI;
  }
  return CommandResult{ScriptValue::ref(found.value_or(0))};
}

CommandResult set_game_hour(Game& game, std::span<const ScriptValue> args) {
  // The hour has to be read before the clock moves; it is needed at the end to report the change
  // from old to new.
  const auto before = sim::clock_globals(game.sim);
  if (!before) return number(0);
  const double* h = number_arg(args, 0);
  // Without an hour the target is the current one.
  const double target = h != nullptr ? *h : before->hour;
  const auto passed = sim::advance_clock_globals(game.sim, target);
  // The negated test also stops on NaN. With no time passed, neither the needs nor the hour
  // tracking is touched.
  if (!passed || !(*passed > 0)) return number(0);
  update_needs(game, *passed, false, true);
  const auto after = sim::clock_globals(game.sim);
  if (!after) return number(0);
  // The advance is a change of GameHour as a script's write is one.
  track_hour_change(game, static_cast<float>(before->hour), static_cast<float>(after->hour));
  return number(0);
}

std::int64_t whole(double x) { return saturate_cast<std::int64_t>(x); }

// Days in the first n months of a year, without leap days. The clamp keeps the index inside a
// table of 12 months, so an odd month number from a script cannot read past it.
double months_before(std::int64_t n) {
  n = std::clamp<std::int64_t>(n, 0, 12);
  double days = 0;
  for (std::int64_t i = 0; i < n; ++i) days += MONTH_DAYS[i];
  return days;
}

CommandResult game_days_passed(const Game& game, std::span<const ScriptValue> args) {
  const auto clock = sim::clock_globals(game.sim);
  if (!clock) return number(0);
  // Both dates become day numbers on a 365-day year. The clock's month is passed on as it is, so
  // it counts from 0, and the hour adds a part of a day: 12 adds 0.5.
  const double now = static_cast<double>(whole(clock->year)) * 365 + static_cast<double>(whole(clock->day)) +
                     months_before(whole(clock->month)) - 1 + static_cast<double>(clock->hour) / 24;
  // The default start is day 13 of the tenth month of 2281, month index 9. At noon of that same
  // day the answer is 0.5.
  double since = 2281.0 * 365 - 1 + months_before(9) + 13;
  if (!args.empty()) {
    const double* year = number_arg(args, 0);
    since = (year != nullptr ? static_cast<double>(whole(*year)) : 2281.0) * 365 - 1;
    if (args.size() == 1) {
      // A year alone means its first day: this 1 is the day number and cancels the 1 taken off
      // above.
      since += 1;
    } else {
      const double* month = number_arg(args, 1);
      const double* day = args.size() >= 3 ? number_arg(args, 2) : nullptr;
      // A script counts months from 1, hence the subtraction: month 10 and day 13 give
      // months_before(9) + 13, the same as the default start. A missing day counts as 1.
      since += (month != nullptr ? months_before(whole(*month - 1)) : 0) +
               (day != nullptr ? static_cast<double>(whole(*day)) : 1);
    }
  }
  return number(now - since);
}

// Gives the decimal text a console command is passed for an argument. References and arrays are
// written as their ids, and a value of any other kind, a string for instance, becomes "0" so that
// it still fills its position.
std::string whole_text(const ScriptValue& v) {
  if (const auto* n = v.as_num()) return std::to_string(whole(n->value));
  if (const auto* r = v.as_ref()) return std::to_string(r->id);
  if (const auto* a = v.as_array()) return std::to_string(a->id);
  return "0";
}

CommandResult equip_item_alt(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!item || !receiver) return number(0);
  // The item is sent as its resolved id in hex, or as given if it does not resolve. Further
  // arguments keep their order behind it.
  std::vector<std::string> texts{hex8(resolve_form_id(game, *item).value_or(*item))};
  for (std::size_t i = 1; i < args.size(); ++i) texts.push_back(whole_text(args[i]));
  auto ran = run_vanilla_command_by_name(game, receiver, "EquipItem", texts, "EquipItemAlt");
  if (!ran) return CommandResult{CommandResult::Failed{ran.error().message}};
  return number(0);
}

// Where a reference stands. The cell may be absent, and distance_3d then treats the place as one
// it cannot measure from.
struct Place {
  std::optional<FormId> cell;
  sim::Vec3 pos{};
};
std::optional<Place> place_of(const Game& game, FormId ref) {
  // The live state comes first, since a reference may have moved away from where the game data
  // placed it.
  if (const sim::RefState* live = game.sim.live_ref(ref)) return Place{live->cell, live->pos};
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref))
    return Place{placed->cell(), placed->pos};
  return std::nullopt;
}

CommandResult distance_3d(const Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  if (!target || !receiver) return number(FAR_AWAY);
  const auto a = place_of(game, *receiver), b = place_of(game, *target);
  if (!a || !b || !a->cell || !b->cell) return number(FAR_AWAY);
  // Positions in different cells can be compared only within one worldspace, where they share
  // their axes.
  if (*a->cell != *b->cell) {
    const auto wa = sim::cell_worldspace(*game.sim.world_data, *a->cell);
    const auto wb = sim::cell_worldspace(*game.sim.world_data, *b->cell);
    // The first test is needed because two empty optionals compare equal: without it, two cells
    // that both lack a worldspace would pass as neighbours and yield a meaningless distance.
    if (!wa || wa != wb) return number(FAR_AWAY);
  }
  const float dx = a->pos[0] - b->pos[0], dy = a->pos[1] - b->pos[1], dz = a->pos[2] - b->pos[2];
  return number(std::sqrt(dx * dx + dy * dy + dz * dz));
}

CommandResult remove_item_target(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> item = arg_form_id(args, 0), target = arg_form_id(args, 1);
  if (!item || !target || !receiver) return number(0);
  const std::int32_t available = sim::item_count(game.sim, *receiver, *item).value_or(0);
  // With no count given, everything the receiver holds is moved.
  std::int32_t count = available;
  if (const double* c = args.size() >= 3 ? number_arg(args, 2) : nullptr) {
    // NaN, 0 and negative counts also mean everything. A larger request is cut to what is there:
    // 10 asked with 4 held moves 4.
    const std::int32_t asked = std::isnan(*c) ? 0 : saturate_cast<std::int32_t>(*c);
    if (asked >= 1) count = std::min(asked, available);
  }
  if (count < 1) return number(0);
  const std::int32_t taken = sim::remove_item(game.sim, *receiver, *item, count).value_or(0);
  // The target is given the number actually taken, not the number asked for, so the move cannot
  // create units.
  if (taken >= 1) ziz::ignore(sim::add_item(game.sim, *target, *item, taken, sim::AddCondition::keep()),
                              "the target takes what it can; the command answers 0 either way");
  return number(0);
}

std::uint8_t first_stack_mods(const Game& game, FormId container, FormId item) {
  const sim::RefState* live = game.sim.live_ref(container);
  // Only live state is consulted. A container without it or without an inventory gives 0, as does
  // an item it does not hold.
  if (live == nullptr || !live->inventory) return 0;
  const auto it = live->inventory->items.find(item);
  // The first stack answers for the item, even when later stacks carry other mods.
  return it == live->inventory->items.end() || it->second.empty() ? 0 : it->second.front().extra.mods;
}

CommandResult weapon_ref_mod_flags(const Game& game, std::optional<FormId> receiver) {
  // Only a temporary inventory reference names a container and an item; any other receiver gives
  // 0.
  const auto held = receiver ? temp_inventory_pair(game, *receiver) : std::nullopt;
  if (!held) return number(0);
  const auto [container, item] = *held;
  return number(first_stack_mods(game, container, item));
}

CommandResult equipped_weapon_mod_flags(Game& game, std::optional<FormId> receiver) {
  if (!receiver) return number(0);
  const std::optional<FormId> weapon = has_equipped_weapon(game, *receiver);
  const sim::RefState* live = game.sim.live_ref(*receiver);
  // Three things must hold before the mods are read: a weapon is equipped, the actor has live
  // state, and that state has an inventory. Otherwise the answer is 0.
  return number(weapon && live != nullptr && live->inventory ? sim::equipped_mods(*live->inventory, *weapon) : 0);
}

}  // namespace

namespace {

// This and the adapters after it give the functions above, whose parameters differ, the one
// signature the command table takes.
CommandResult clamp_command(Game&, const DispatchCall& call) { return clamp(call.args); }

CommandResult additem_alt(Game& game, const DispatchCall& call) { return add_item_alt(game, call.receiver, call.args); }

CommandResult get_editor_id_command(Game& game, const DispatchCall& call) {
  return get_editor_id(game, call.receiver, call.args);
}

CommandResult set_gamehour(Game& game, const DispatchCall& call) { return set_game_hour(game, call.args); }

CommandResult equip_item_alt_command(Game& game, const DispatchCall& call) {
  return equip_item_alt(game, call.receiver, call.args);
}

CommandResult get_distance_3d(Game& game, const DispatchCall& call) {
  return distance_3d(game, call.receiver, call.args);
}

CommandResult editor_id_to_form_id_command(Game& game, const DispatchCall& call) {
  return editor_id_to_form_id(game, call.args);
}

CommandResult remove_item_target_command(Game& game, const DispatchCall& call) {
  return remove_item_target(game, call.receiver, call.args);
}

CommandResult get_game_days_passed(Game& game, const DispatchCall& call) { return game_days_passed(game, call.args); }

CommandResult get_weapon_ref_mod_flags(Game& game, const DispatchCall& call) {
  return weapon_ref_mod_flags(game, call.receiver);
}

CommandResult get_equipped_weapon_mod_flags(Game& game, const DispatchCall& call) {
  return equipped_weapon_mod_flags(game, call.receiver);
}

// The single list of this module's commands. The packed names and the list handed out below are
// both derived from it, so a command is added or removed here alone. The names are kept in lower
// case.
constexpr ModuleCommand COMMANDS[] = {
    {"clamp", clamp_command},
    {"additemalt", additem_alt},
    {"geteditorid", get_editor_id_command},
    {"setgamehour", set_gamehour},
    {"equipitemalt", equip_item_alt_command},
    {"getdistance3d", get_distance_3d},
    {"editoridtoformid", editor_id_to_form_id_command},
    {"removeitemtarget", remove_item_target_command},
    {"getgamedayspassed", get_game_days_passed},
    {"getweaponrefmodflags", get_weapon_ref_mod_flags},
    {"getequippedweaponmodflags", get_equipped_weapon_mod_flags},
};
// Packed at compile time, with a size computed from the same table, so it grows along with the
// entries.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// Because constinit rules out initialisation at run time, static initialisers elsewhere can read
// the names whatever order they run in.
constinit const CommandNames ITEM_CLOCK_NAMES = PACKED.names();

// The span refers to a table with static storage, so callers may keep it for the life of the
// program.
std::span<const ModuleCommand> item_clock_command_list() { return COMMANDS; }

CommandResult item_clock_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
