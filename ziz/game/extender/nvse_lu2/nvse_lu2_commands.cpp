/*
 * Script commands for hotkeys, plugin and form queries, ingestible flags, map markers and radios.
 * nvse_lu2_commands runs the handler that COMMANDS lists for the call, and each handler reads its
 * arguments leniently and mostly answers 0 when one is missing or unfit. Hotkeys live in two
 * parallel tables, the items in ExtenderModuleState and their health and mods in DataModuleState,
 * which have to change together. Commands that walk a script's array charge the run for that work
 * before they copy it.
 */
#include "ziz/game/extender/nvse_lu2/nvse_lu2_commands.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/item_counts.hpp"
#include "ziz/game/actors/map_markers.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/jip_shared/form_keys.hpp"
#include "ziz/game/rules/magic_item_flags.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;

// The answer both of a setter that worked and of one that refused its arguments, so a script
// cannot tell the two apart.
CommandResult zero() { return number(0); }

// The pointer leads into the argument itself, so it holds only as long as args does. Null stands
// for a missing argument and for one that is not a number.
const double* number_at(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_num() ? &args[i].as_num()->value : nullptr;
}
// A missing number is off. NaN is on, because it does not compare equal to 0.
bool switch_on(const double* n) { return n != nullptr && !(*n == 0); }

// Stores the values in the game's arrays under the keys 0, 1, 2 and so on, in their given order.
ScriptValue new_list(Game& game, std::vector<ScriptValue> values) {
  std::vector<script::ArrayElement> elements;
  elements.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) elements.emplace_back(static_cast<double>(i), std::move(values[i]));
  return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(elements)));
}

// Copies the values and drops their keys, so the result stays valid whatever happens to the array
// later. An unknown id gives an empty vector, just like an empty array.
std::vector<ScriptValue> array_values(const Game& game, std::uint32_t id) {
  std::vector<ScriptValue> out;
  if (const script::ArrayEntry* e = script::array_get(game.arrays, id))
    for (const auto& [key, value] : e->entries) out.push_back(value);
  return out;
}

// False also when the player has no inventory to look in.
bool player_holds(Game& game, FormId item) {
  auto inventory = sim::inventory_mut(game.sim, PLAYER_REF);
  if (!inventory) return false;
  return sim::item_units(**inventory, item) >= 1;
}

// Scripts count the slots from 1 to 8 and the tables from 0 to 7. A missing slot becomes 0 and
// fails the range check. All checks come before the first write, so a refused call leaves the old
// hotkey whole.
CommandResult set_hotkey(Game& game, std::span<const ScriptValue> args) {
  const double* slot_arg = number_at(args, 0);
  const std::int64_t slot = slot_arg != nullptr ? saturate_cast<std::int64_t>(*slot_arg) : 0;
  const std::optional<FormId> item = arg_form_id(args, 1);
  if (slot < 1 || slot > 8 || !item || !player_holds(game, *item)) return zero();
  const double* health = number_at(args, 2);
  const double* mods = number_at(args, 3);
  ExtenderModuleState& state = module_state(game);
  state.hotkeys[slot - 1] = *item;
  // Health of -1 marks a call that gave none. Mods are clamped before they are narrowed to a byte,
  // so 300 is stored as 7 and does not wrap to 44.
  data_modules_state(game).hotkey_details[slot - 1] =
      HotkeyDetails{health != nullptr ? static_cast<float>(*health) : -1.0f,
                    static_cast<std::uint8_t>(mods != nullptr ? std::clamp<std::int64_t>(saturate_cast<std::int64_t>(*mods), 0, 7) : 0)};
  return zero();
}

// Answers a list of eight lists, each an item, its health and its mods, in the shape
// restore_hotkeys reads. Either state may not exist yet, and its slots then count as empty.
CommandResult save_hotkeys(Game& game) {
  std::vector<ScriptValue> slots;
  const ExtenderModuleState* state = module_state_if(game);
  const DataModuleState* data = game.modules.find<DataModuleState>();
  for (std::size_t i = 0; i < 8; ++i) {
    const std::optional<FormId> item = state != nullptr ? state->hotkeys[i] : std::nullopt;
    const std::optional<HotkeyDetails> details = data != nullptr ? data->hotkey_details[i] : std::nullopt;
    // An empty slot is saved as a null reference, -1 and 0; the null reference is what makes
    // restore_hotkeys clear that slot.
    slots.push_back(new_list(game, {ScriptValue::ref(item.value_or(0)), ScriptValue::num(details ? details->health : -1),
                                    ScriptValue::num(details ? details->mods : 0)}));
  }
  return CommandResult{new_list(game, std::move(slots))};
}

CommandResult restore_hotkeys(Game& game, std::span<const ScriptValue> args) {
  if (args.empty() || !args[0].as_array()) return zero();
  // The run pays for the lists read; past what it has left nothing is restored.
  if (!charge_work(game, array_work(game, args[0]))) return zero();
  const std::vector<ScriptValue> slots = array_values(game, args[0].as_array()->id);
  // The cost of the inner lists is summed and charged at once before any slot changes, so a run
  // short of budget does not end with half its hotkeys restored.
  std::uint64_t inner_work = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(slots.size(), 8); ++i) inner_work += array_work(game, slots[i]);
  if (!charge_work(game, inner_work)) return zero();
  ExtenderModuleState& state = module_state(game);
  DataModuleState& data = data_modules_state(game);
  // Entries past the eighth are ignored, and a list shorter than eight leaves the remaining slots
  // as they were.
  for (std::size_t i = 0; i < std::min<std::size_t>(slots.size(), 8); ++i) {
    // An entry that is not an array leaves its slot alone, while an array without a usable item
    // clears the slot below.
    if (!slots[i].as_array()) continue;
    const std::vector<ScriptValue> inner = array_values(game, slots[i].as_array()->id);
    const ScriptValue* item = inner.empty() ? nullptr : &inner[0];
    if (item == nullptr || !item->as_ref() || item->as_ref()->id == 0) {
      state.hotkeys[i].reset();
      data.hotkey_details[i].reset();
      continue;
    }
    // These pointers lead into inner, which has to live until the details are stored.
    const double* health = inner.size() > 1 && inner[1].as_num() ? &inner[1].as_num()->value : nullptr;
    const double* mods = inner.size() > 2 && inner[2].as_num() ? &inner[2].as_num()->value : nullptr;
    state.hotkeys[i] = item->as_ref()->id;
    // Health falls back to -1 as in set_hotkey. Mods are held to what the byte can store, so 300
    // becomes 255.
    data.hotkey_details[i] = HotkeyDetails{
        health != nullptr ? static_cast<float>(*health) : -1.0f,
        static_cast<std::uint8_t>(mods != nullptr ? std::clamp<std::int64_t>(saturate_cast<std::int64_t>(*mods), 0, 255) : 0)};
  }
  return zero();
}

// The array may come as an array value or as its plain id number. A negative number or NaN fails
// the comparison with 0 and is refused.
CommandResult form_count_type(Game& game, std::span<const ScriptValue> args) {
  std::optional<std::uint32_t> id;
  if (!args.empty() && args[0].as_array()) id = args[0].as_array()->id;
  else if (const double* n = number_at(args, 0); n != nullptr && *n >= 0) id = saturate_cast<std::uint32_t>(*n);
  if (!id) return zero();
  const double* type_arg = number_at(args, 1);
  const std::int32_t type = type_arg != nullptr ? saturate_cast<std::int32_t>(*type_arg) : -1;
  // The id is wrapped as an array value again, so an array given by number is charged the same as
  // one given directly.
  if (!charge_work(game, array_work(game, ScriptValue::array(*id)))) return zero();
  double count = 0;
  // Elements that are not references are passed over. A form that occurs twice counts twice.
  for (const ScriptValue& v : array_values(game, *id)) {
    if (!v.as_ref()) continue;
    // A clone counts as a form of its source's type.
    const auto it = game.data.record_types.find(clone_source(game, v.as_ref()->id));
    if (it == game.data.record_types.end()) continue;
    // A record signature without a form type is not counted under any number.
    if (const auto t = form_type_of_signature(it->second); t && *t == type) ++count;
  }
  return number(count);
}

CommandResult set_ingestible_flag(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return zero();
  const auto it = game.data.record_types.find(clone_source(game, *form));
  // Only ALCH records pass; the type is taken from the clone's source, so a clone of an ingestible
  // passes too.
  if (it == game.data.record_types.end() || it->second != snap::Signature{'A', 'L', 'C', 'H'}) return zero();
  const double* flag_arg = number_at(args, 1);
  const std::int64_t flag = flag_arg != nullptr ? saturate_cast<std::int64_t>(*flag_arg) : 0;
  // Each call changes one flag, so the two values joined as 6 are refused.
  if (flag != 2 && flag != 4) return zero();
  const std::uint8_t flags = magic_item_flags(game, *form);
  // Without a third argument the flag is cleared.
  const bool on = args.size() >= 3 && switch_on(number_at(args, 2));
  // The other bits are kept: from flags 5, turning 2 on gives 7, and turning 4 off gives 1.
  const auto bits = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
  // The edit is stored under the form the script named, not under a clone's source, which keeps
  // its own flags.
  set_form_field(game.field_edits, *form, "ENIT/flags", ScriptValue::num(bits));
  return zero();
}

// A map marker's or radio's setting changes on the receiver only.
CommandResult set_map_marker_type(Game& game, const DispatchCall& call) {
  if (!call.receiver) return zero();
  const double* t = number_at(call.args, 0);
  // The range is checked on the number before it is narrowed, so 14.5 and 256 are refused and not
  // turned into some valid type. The last test refuses a receiver without a marker type.
  if (t != nullptr && std::isfinite(*t) && *t >= 0 && *t <= 14 && map_marker_type(game, *call.receiver))
    map_marker_edits(game).marker_type_overrides.insert_or_assign(*call.receiver, saturate_cast<std::uint8_t>(*t));
  return zero();
}

// A template on the bit gives each flag a plain function of its own, which the command table can
// point to. A missing argument turns the bit off.
template <std::uint8_t BIT>
CommandResult set_map_marker_bit(Game& game, const DispatchCall& call) {
  if (call.receiver) set_marker_bit(game, *call.receiver, BIT, switch_on(number_at(call.args, 0)));
  return zero();
}

// Serves four setters, and set_radio_value learns from the command's name which one was called.
// The first argument is passed both as a number and as a form, since the position takes a
// reference and the others take numbers.
CommandResult set_radio(Game& game, const DispatchCall& call) {
  if (!call.receiver) return zero();
  const double* v = number_at(call.args, 0);
  set_radio_value(game, *call.receiver, call.name, v != nullptr ? *v : 0, arg_form_id(call.args, 0));
  return zero();
}

CommandResult get_radio_pos_ref(Game& game, const DispatchCall& call) {
  const auto radio = call.receiver ? radio_data_of(game, *call.receiver) : std::nullopt;
  // No receiver, no radio and a radio without a position reference all answer the null reference.
  return CommandResult{ScriptValue::ref(radio && radio->pos_ref ? *radio->pos_ref : 0)};
}

CommandResult is_map_marker(Game& game, const DispatchCall& call) {
  if (!call.receiver) return zero();
  // What counts is whether the receiver has marker flags at all; a marker whose flags are 0 still
  // answers 1.
  return number(map_marker_flags(game, *call.receiver) ? 1 : 0);
}

CommandResult get_map_marker_hidden(Game& game, const DispatchCall& call) {
  if (!call.receiver) return zero();
  // A receiver that is no marker counts as having no flags set, and so as not hidden.
  return number((map_marker_flags(game, *call.receiver).value_or(0) & MARKER_HIDDEN) ? 1 : 0);
}

CommandResult get_map_marker_travel(Game& game, const DispatchCall& call) {
  if (!call.receiver) return zero();
  return number(map_marker_can_travel(game, *call.receiver) ? 1 : 0);
}

CommandResult get_map_marker_type(Game& game, const DispatchCall& call) {
  if (!call.receiver) return zero();
  // 0 is also a type a marker may have, so only IsMapMarker tells such a marker from a reference
  // that is none.
  return number(map_marker_type(game, *call.receiver).value_or(0));
}

CommandResult is_radio_ref(Game& game, const DispatchCall& call) {
  if (!call.receiver) return zero();
  return number(radio_data_of(game, *call.receiver) ? 1 : 0);
}

// A radio value of the receiver; 0 for a reference that is no radio.
template <class F>
CommandResult radio_value(Game& game, const DispatchCall& call, F value) {
  if (!call.receiver) return zero();
  const auto radio = radio_data_of(game, *call.receiver);
  if (!radio) return zero();
  return number(value(*radio));
}

// This getter and the two below only pick a field; radio_value deals with a missing receiver and
// with references that are no radio.
CommandResult get_radio_radius(Game& game, const DispatchCall& call) {
  return radio_value(game, call, [](const snap::RefRadio& radio) { return radio.radius; });
}

CommandResult get_radio_static(Game& game, const DispatchCall& call) {
  return radio_value(game, call, [](const snap::RefRadio& radio) { return radio.static_level; });
}

CommandResult get_radio_broadcast_type(Game& game, const DispatchCall& call) {
  return radio_value(game, call, [](const snap::RefRadio& radio) { return radio.broadcast_type; });
}

}  // namespace

namespace {

// This wrapper and similar ones below give handlers that need only the arguments, or none, the
// signature the command table asks for.
CommandResult set_hotkey_command(Game& game, const DispatchCall& call) { return set_hotkey(game, call.args); }

CommandResult save_hotkeys_command(Game& game, const DispatchCall&) { return save_hotkeys(game); }

CommandResult restore_hotkeys_command(Game& game, const DispatchCall& call) { return restore_hotkeys(game, call.args); }

CommandResult clear_all_hotkeys(Game& game, const DispatchCall&) {
  // SetHotkey and RestoreHotkeys both make the module state before they store anything, so without
  // one there is nothing here to clear. Both tables are emptied together, or old health and mods
  // would outlive their items.
  if (module_state_if(game) != nullptr) {
    module_state(game).hotkeys = {};
    data_modules_state(game).hotkey_details = {};
  }
  return zero();
}

CommandResult get_form_mods(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  // Without a form the answer is array id 0 and no array is made; a form gets a new list even when
  // no plugin is found for it.
  if (!form) return CommandResult{ScriptValue::array(0)};
  std::vector<ScriptValue> plugins;
  for (std::string& p : form_plugins(game.data, *form)) plugins.push_back(ScriptValue::str(std::move(p)));
  return CommandResult{new_list(game, std::move(plugins))};
}

CommandResult get_form_count_type(Game& game, const DispatchCall& call) { return form_count_type(game, call.args); }

CommandResult is_skill_magazine_command(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  return number(form && is_skill_magazine(game, *form) ? 1 : 0);
}

CommandResult set_ingestible_flag_command(Game& game, const DispatchCall& call) {
  return set_ingestible_flag(game, call.args);
}

CommandResult get_show_quest_items(Game& game, const DispatchCall&) {
  // Until a script sets the option, quest items count as shown.
  return number(game.player.show_quest_items.value_or(true) ? 1 : 0);
}

CommandResult set_show_quest_items(Game& game, const DispatchCall& call) {
  const double* on = number_at(call.args, 0);
  // A missing argument turns the option on, unlike switch_on, which reads it as off.
  game.player.show_quest_items = on == nullptr || !(*on == 0);
  return zero();
}


// The names are in lower case. The four setradio entries share one handler that passes the called
// name on, so renaming one also changes what set_radio_value is given.
constexpr ModuleCommand COMMANDS[] = {
    {"sethotkey", set_hotkey_command},
    {"savehotkeys", save_hotkeys_command},
    {"restorehotkeys", restore_hotkeys_command},
    {"clearallhotkeys", clear_all_hotkeys},
    {"getformmods", get_form_mods},
    {"getformcounttype", get_form_count_type},
    {"isskillmagazine", is_skill_magazine_command},
    {"setingestibleflag", set_ingestible_flag_command},
    {"getshowquestitems", get_show_quest_items},
    {"setshowquestitems", set_show_quest_items},
    {"ismapmarker", is_map_marker},
    {"getmapmarkertype", get_map_marker_type},
    {"setmapmarkertype", set_map_marker_type},
    {"getmapmarkerhidden", get_map_marker_hidden},
    {"getmapmarkertravel", get_map_marker_travel},
    {"setmapmarkervisible", set_map_marker_bit<MARKER_VISIBLE>},
    {"setmapmarkerhidden", set_map_marker_bit<MARKER_HIDDEN>},
    {"setmapmarkertravel", set_map_marker_bit<MARKER_TRAVEL>},
    {"isradioref", is_radio_ref},
    {"getradioradius", get_radio_radius},
    {"setradioradius", set_radio},
    {"getradiostatic", get_radio_static},
    {"setradiostatic", set_radio},
    {"getradioposref", get_radio_pos_ref},
    {"setradioposref", set_radio},
    {"getradiobroadcasttype", get_radio_broadcast_type},
    {"setradiobroadcasttype", set_radio},
};
// Packed from the table at compile time, so a command added above gets its name into the list
// without a second edit.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit guarantees the names are ready before any dynamic initialisation runs, so start-up
// code elsewhere may read them.
constinit const CommandNames NVSE_LU2_NAMES = PACKED.names();

// The span views a table with static lifetime and stays valid for the whole run.
std::span<const ModuleCommand> nvse_lu2_command_list() { return COMMANDS; }

CommandResult nvse_lu2_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
