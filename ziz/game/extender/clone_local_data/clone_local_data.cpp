/*
 * Implements the script commands for form clones, the mod local data store, the local time and
 * inventory references. A call enters through clone_local_data_commands, which runs an entry of
 * COMMANDS; that entry hands the arguments and receiver to a helper or works on the store itself.
 * The store sits in CoreCommandTables and is shared by the mod local data commands. Cloning itself
 * is left to temp_clone_form, and instance_parents tells which forms are clones.
 */
#include "ziz/game/extender/clone_local_data/clone_local_data.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/base/unicode.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/functions/host_time.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using Args = std::span<const ScriptValue>;

using answers::number;

using readers::ref_arg;

// Clones the form in the first argument, or without a usable one the form that the receiver
// resolves to; with neither it answers reference 0. A truthy second argument asks for the low id
// range. A clone that cannot be made fails the command with the same message.
CommandResult temp_clone(Game& game, Args args, std::optional<FormId> receiver) {
  std::optional<FormId> source = ref_arg(args, 0);
  if (!source && receiver) source = resolve_form_id(game, *receiver);
  if (!source) return CommandResult{ScriptValue::ref(0)};
  const bool low = args.size() > 1 && value_truthy(args[1]);
  Result<FormId> clone = temp_clone_form(game, *source, low);
  if (!clone) return CommandResult{CommandResult::Failed{clone.error().message}};
  return CommandResult{ScriptValue::ref(*clone)};
}

// Looks for the form itself, then for the form it resolves to, so a placed reference whose base is
// a clone also answers 1.
CommandResult is_cloned(const Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> form = ref_arg(args, 0) ? ref_arg(args, 0) : receiver;
  if (!form || game.instance_parents.empty()) return number(0);
  if (game.instance_parents.contains(*form)) return number(1);
  const std::optional<FormId> base = resolve_form_id(game, *form);
  return number(base && game.instance_parents.contains(*base) ? 1 : 0);
}

// Keys are one store for the whole game, lower-cased by the full Unicode rules.
std::string local_key(Args args) {
  const auto* s = !args.empty() ? args[0].as_str() : nullptr;
  return unicode_lowercase(s != nullptr ? s->text : std::string());
}

CommandResult string_map(Game& game, std::vector<script::ArrayElement> elements) {
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(elements)))};
}

CommandResult user_time_map(Game& game) {
  const auto now = std::chrono::system_clock::now();
  // The offset is looked up for this very instant, so it follows daylight saving time. The lookup
  // takes whole seconds, while the milliseconds come from the unrounded time.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
  const UserTime t = user_time(now, host_time_zone().offset_at(seconds));
  std::vector<script::ArrayElement> e;
  const std::pair<const char*, std::int64_t> fields[] = {{"Year", t.year},     {"Month", t.month},
                                                         {"DayOfWeek", t.day_of_week}, {"Day", t.day},
                                                         {"Hour", t.hour},     {"Minute", t.minute},
                                                         {"Second", t.second}, {"Millisecond", t.millisecond}};
  for (const auto& [key, value] : fields) e.emplace_back(script::ArrayKey(key), ScriptValue::num(static_cast<double>(value)));
  return string_map(game, std::move(e));
}

// Answers for a receiver that stands for an inventory item: the pair holds the owner first and the
// item second, and the item is searched in the owner's equipped list. Without a pair or an
// inventory the answer is 0.
CommandResult is_equipped(Game& game, std::optional<FormId> receiver) {
  const auto pair = receiver ? temp_inventory_pair(game, *receiver) : std::nullopt;
  if (!pair) return number(0);
  auto inventory = sim::inventory_mut(game.sim, pair->first);
  if (!inventory) return number(0);
  // The equipped list is sorted by item id.
  const std::vector<FormId>& equipped = (*inventory)->equipped_index;
  return number(std::binary_search(equipped.begin(), equipped.end(), pair->second) ? 1 : 0);
}

// The array holds one reference at most, and an owner without the item gives an empty array, not a
// failure. A missing receiver or item is passed on as 0.
CommandResult inv_refs_for_item(Game& game, Args args, std::optional<FormId> receiver) {
  const auto* r = !args.empty() ? args[0].as_ref() : nullptr;
  const FormId item = r != nullptr ? r->id : 0;
  auto held = held_item_ref(game, receiver.value_or(0), item);
  if (!held) return CommandResult{CommandResult::Failed{held.error().message}};
  std::vector<ScriptValue> values;
  if (*held) values.push_back(ScriptValue::ref(**held));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

}  // namespace

// Adds the offset to the instant and splits the sum into date and time of day. 23:30 UTC with an
// offset of two hours is 01:30 of the next day, so date and weekday move along.
UserTime user_time(std::chrono::system_clock::time_point now, std::chrono::seconds utc_offset) {
  using namespace std::chrono;
  const auto local = floor<nanoseconds>(now) + utc_offset;
  // Floor rather than truncation keeps the time of day from going negative for instants before
  // 1970.
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const hh_mm_ss<nanoseconds> time{local - day};
  UserTime t;
  t.year = static_cast<int>(ymd.year()) < 1 ? 0 : static_cast<int>(ymd.year());
  t.month = static_cast<unsigned>(ymd.month());
  t.day = static_cast<unsigned>(ymd.day());
  // Counts from 0 for Sunday to 6 for Saturday.
  t.day_of_week = weekday{day}.c_encoding();
  t.hour = time.hours().count();
  t.minute = time.minutes().count();
  t.second = time.seconds().count();
  t.millisecond = std::min<std::int64_t>(time.subseconds().count() / 1000000, 999);
  return t;
}

namespace {

CommandResult temp_clone_form_command(Game& game, const DispatchCall& call) {
  return temp_clone(game, call.args, call.receiver);
}

CommandResult is_cloned_form(Game& game, const DispatchCall& call) { return is_cloned(game, call.args, call.receiver); }

CommandResult get_user_time(Game& game, const DispatchCall&) { return user_time_map(game); }

CommandResult is_inventory_ref(Game& game, const DispatchCall& call) {
  return number(call.receiver && temp_inventory_pair(game, *call.receiver) ? 1 : 0);
}

CommandResult is_equipped_command(Game& game, const DispatchCall& call) { return is_equipped(game, call.receiver); }

CommandResult get_inv_refs_for_item(Game& game, const DispatchCall& call) {
  return inv_refs_for_item(game, call.args, call.receiver);
}

// The tables are looked up with find, which may give null; the map is then empty.
CommandResult get_all_mod_local_data(Game& game, const DispatchCall&) {
  std::vector<script::ArrayElement> e;
  if (const CoreCommandTables* state = game.modules.find<CoreCommandTables>())
    for (const auto& [key, value] : state->mod_local_data) e.emplace_back(script::ArrayKey(key), value);
  return string_map(game, std::move(e));
}

// Replaces an existing entry. Without a value argument the key is stored with 0, so it exists but
// reads the same as an absent one.
CommandResult set_mod_local_data(Game& game, const DispatchCall& call) {
  auto& data = core_command_tables(game).mod_local_data;
  data.insert_or_assign(local_key(call.args), call.args.size() > 1 ? call.args[1] : ScriptValue::num(0));
  return number(1);
}

CommandResult get_mod_local_data(Game& game, const DispatchCall& call) {
  auto& data = core_command_tables(game).mod_local_data;
  auto it = data.find(local_key(call.args));
  return CommandResult{it != data.end() ? it->second : ScriptValue::num(0)};
}

CommandResult mod_local_data_exists(Game& game, const DispatchCall& call) {
  auto& data = core_command_tables(game).mod_local_data;
  return number(data.contains(local_key(call.args)) ? 1 : 0);
}

CommandResult remove_mod_local_data(Game& game, const DispatchCall& call) {
  auto& data = core_command_tables(game).mod_local_data;
  auto it = data.find(local_key(call.args));
  if (it == data.end()) return number(0);
  data.erase(it);
  return number(1);
}

// The dispatcher, the packed names and the command list are all fed from this table, so names and
// handlers cannot drift apart.
constexpr ModuleCommand COMMANDS[] = {
    {"tempcloneform", temp_clone_form_command},
    {"isclonedform", is_cloned_form},
    {"setmodlocaldata", set_mod_local_data},
    {"getmodlocaldata", get_mod_local_data},
    {"modlocaldataexists", mod_local_data_exists},
    {"removemodlocaldata", remove_mod_local_data},
    {"getallmodlocaldata", get_all_mod_local_data},
    {"getusertime", get_user_time},
    {"isequipped", is_equipped_command},
    {"isinventoryref", is_inventory_ref},
    {"getinvrefsforitem", get_inv_refs_for_item},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit has the names ready before dynamic initialisation starts, so other static objects may
// read them at start-up.
constinit const CommandNames CLONE_LOCAL_DATA_NAMES = PACKED.names();

std::span<const ModuleCommand> clone_local_data_command_list() { return COMMANDS; }

CommandResult clone_local_data_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
