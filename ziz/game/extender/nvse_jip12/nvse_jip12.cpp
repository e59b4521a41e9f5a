/*
 * Carries out a set of script commands on weather, cells, menus, barter, recipes, game settings
 * and light. A call enters through nvse_jip12_commands, which finds its name in COMMANDS and runs
 * the paired handler; many handlers only fetch the JipModuleState and pass the arguments on to a
 * function further up. Arguments are read through helpers that give nothing for an unusable value,
 * and a command then answers with a neutral value such as 0, a null reference or array 0 instead
 * of failing. Much of the effect is state left in JipModuleState and Game, so a command that opens
 * a menu stores that menu's state first.
 */
#include "ziz/game/extender/nvse_jip12/nvse_jip12.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/filters.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_shared/cell_helpers.hpp"
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/menus/text_edit.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr std::uint16_t QUANTITY_MENU = 1016;
constexpr std::uint16_t TEXT_EDIT_MENU = 1051;
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

using answers::number, answers::reference;
// Array id 0, meaning no array. menu_item_list_refs and game_settings answer it in place of an
// empty array, whereas buffered_cell_list hands even an empty list on to new_array_from_values.
const CommandResult NO_ARRAY{ScriptValue::array(0)};

using readers::finite_arg, readers::finite_nonzero;
// Points into the argument itself and is valid only as long as the arguments are, so a caller that
// keeps the text must copy it. Null for a missing argument or one that is not text.
const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}
// Script numbers can lie far outside 32 bits, where a plain cast from double would be undefined
// behaviour.
std::int32_t to_i32(double x) { return saturate_cast<std::int32_t>(x); }

// An id without a record type answers false, so callers need no separate check for unknown forms.
bool has_type(const Game& game, FormId id, std::string_view type) {
  const std::optional<std::string> t = record_type(game.data, id);
  return t && *t == type;
}

// A callback may be a reference, a text or an array; it is kept from then on.
bool takes_callback(const ScriptValue& v) {
  return v.as_ref() != nullptr || v.as_str() != nullptr || v.as_array() != nullptr;
}

// The temporary inventory reference of a pair; one that no longer fits
// the range is the null reference.
ScriptValue inventory_ref(Game& game, FormId owner, FormId item) {
  const Result<FormId> r = temp_inventory_ref(game, owner, item);
  return ScriptValue::ref(r ? *r : 0);
}

// ---- climate and sky ----

CommandResult force_climate(Game& game, JipModuleState& jip, Args args) {
  // A climate switches the force on and drops the override of set_current_climate, so the two do
  // not compete. Anything else only switches the force off: the stored form and the override stay
  // as they are. The type is checked on the clone's source, and that source is what is stored.
  const std::optional<FormId> f = arg_form_id(args, 0);
  if (f && has_type(game, clone_source(game, *f), "CLMT")) {
    jip.forced_climate = {1, clone_source(game, *f)};
    jip.current_climate_override.reset();
  } else {
    jip.forced_climate.first = 0;
  }
  return number(0);
}

CommandResult set_current_climate(Game& game, JipModuleState& jip, Args args) {
  // The force ends first, even when the argument turns out to be unusable; otherwise it would stay
  // in place beside the new override.
  jip.forced_climate.first = 0;
  const std::optional<FormId> f = arg_form_id(args, 0);
  const bool climate = f && has_type(game, clone_source(game, *f), "CLMT");
  const std::optional<FormId> cell = reference_cell(game, PLAYER_REF);
  const std::optional<FormId> world = cell ? sim::cell_worldspace(*game.sim.world_data, *cell) : std::nullopt;
  // The override is kept together with the worldspace the player is in. Without a climate, or
  // while the player's cell has no worldspace, the previous override is removed. Unlike
  // force_climate, this stores the id as given and not the clone's source.
  if (climate && world) jip.current_climate_override = std::pair(*f, *world);
  else jip.current_climate_override.reset();
  return number(0);
}

std::optional<std::uint8_t> moon_phase(Args args) {
  const std::optional<double> p = finite_arg(args, 0);
  // The range is checked on the double, before the cast, so -0.5 and 8 are refused instead of
  // ending up as a neighbouring phase.
  if (!p || *p < 0 || *p >= 8) return std::nullopt;
  return saturate_cast<std::uint8_t>(*p);
}

CommandResult fast_travelled(const CommandContext& context, JipModuleState& jip) {
  // Each combination of these three has its own mark, so one script asking does not use up the
  // answer for another.
  const auto key = std::tuple(context.self_ref, context.action_ref, context.quest);
  const auto it = jip.fast_travel_seen.find(key);
  // A caller without a mark gets 1 if there was any fast travel so far. With a count of 2 the
  // first call answers 1 and a repeat 0; once the count is 3 it answers 1 again. Several travels
  // between two calls still give a single 1. This has to be worked out before the next line moves
  // the mark.
  const bool grown = it == jip.fast_travel_seen.end() ? jip.fast_travel_count > 0 : it->second < jip.fast_travel_count;
  jip.fast_travel_seen.insert_or_assign(key, jip.fast_travel_count);
  return number(grown ? 1 : 0);
}

// ---- cells ----

CommandResult cell_buffered(Game& game, std::optional<FormId> receiver, Args args) {
  std::optional<FormId> cell = arg_form_id(args, 0);
  // A cell given as argument wins; the receiver's own cell is used only when no form could be read
  // from the arguments.
  if (!cell && receiver) cell = reference_cell(game, *receiver);
  return number(cell && is_cell_buffered(game, *cell) ? 1 : 0);
}

CommandResult buffered_cell_list(Game& game, Args args) {
  const bool interiors = finite_nonzero(args, 0);
  std::vector<ScriptValue> kept;
  // A cell listed in cell_worldspaces is an exterior. Comparing with != therefore keeps the cells
  // without a worldspace when interiors are wanted and the ones with a worldspace otherwise.
  for (FormId cell : buffered_cells(game))
    if (game.sim.world_data->cell_worldspaces.contains(cell) != interiors) kept.push_back(ScriptValue::ref(cell));
  return CommandResult{new_array_from_values(game, std::move(kept))};
}

CommandResult exterior_cell(Game& game, Args args) {
  const std::optional<FormId> world = arg_form_id(args, 0);
  const std::optional<double> x = finite_arg(args, 1), y = finite_arg(args, 2);
  // The worldspace and both coordinates are required; there is no fallback to the player's
  // position.
  if (!world || !x || !y) return reference(std::nullopt);
  const auto grid = game.sim.world_data->cell_grid.find(*world);
  if (grid == game.sim.world_data->cell_grid.end()) return reference(std::nullopt);
  const std::optional<FormId> cell = grid_cell_at(*x, *y, grid->second);
  // A cell that exists in the grid but is not buffered is answered as a null reference, just like
  // a position without a cell.
  return reference(buffered_cell(cell, game).is ? cell : std::nullopt);
}

CommandResult north_rotation(Game& game, Args args) {
  const std::optional<FormId> cell = arg_form_id(args, 0);
  if (!cell) return number(0);
  const auto refs = game.sim.world_data->cell_refs.find(*cell);
  if (refs == game.sim.world_data->cell_refs.end()) return number(0);
  std::size_t position = 0;
  const NorthMarker marker = find_north_marker(refs->second, position, game);
  // No cell, no references, no marker and no heading are all answered with 0, the same as a marker
  // whose heading is zero, so a script cannot tell these cases apart. A heading of half pi is
  // answered as 90 degrees.
  if (!marker.found) return number(0);
  const std::optional<double> heading = ref_heading(game.sim, marker.reference);
  return number(heading ? *heading * DEGREES_PER_RADIAN : 0);
}

CommandResult purge_on_unload(Game& game, std::optional<FormId> receiver, Args args) {
  // Ids from 0xFF000000 up belong to references created while the game runs. Those that come from
  // data files lie below and are left alone.
  if (!receiver || *receiver < 0xFF000000) return number(0);
  // Read before the change, so the answer is the earlier state. Without a usable flag the command
  // is a plain query.
  const bool was = game.purge_on_unload.contains(*receiver);
  if (const std::optional<double> f = finite_arg(args, 0)) {
    if (*f != 0) game.purge_on_unload.insert(*receiver);
    else game.purge_on_unload.erase(*receiver);
  }
  return number(was ? 1 : 0);
}

// ---- menus ----

CommandResult show_quantity_menu(Game& game, JipModuleState& jip, Args args) {
  const std::optional<double> maximum = finite_arg(args, 1);
  // The checks come before retain_array, so a refused call does not leave an array retained for a
  // menu that did not open. A menu that is already open is a reason to refuse.
  if (args.empty() || !takes_callback(args[0]) || !maximum || game.menu) return number(0);
  script::retain_array(game.arrays, args[0]);
  // The maximum is raised to at least 1, so 0 or -4 gives a menu with the single choice 1.
  QuantityMenu menu{args[0], std::max(to_i32(*maximum), 1), 1};
  if (menu.maximum < 2) menu.maximum = 1;
  if (const std::optional<double> d = finite_arg(args, 2)) {
    // Brought into the range 1 to maximum: with a maximum of 10, an initial value of 25 becomes
    // 10, and 0 or -3 becomes 1. Without the argument it stays 1.
    const std::int32_t initial = std::min(to_i32(*d), menu.maximum);
    menu.initial = initial <= 0 ? 1 : initial;
  }
  // Stored before open_menu, so that the callback and limits are in place by the time the menu
  // opens.
  jip.quantity_menu = std::move(menu);
  open_menu(game, QUANTITY_MENU);
  return number(0);
}

CommandResult show_text_input_menu(Game& game, JipModuleState& jip, Args args) {
  // Only the callback is required. Missing coordinates read as 0, and the array is retained only
  // once the call is accepted, as in show_quantity_menu.
  if (args.empty() || !takes_callback(args[0]) || game.menu) return number(0);
  script::retain_array(game.arrays, args[0]);
  TextInputMenu menu;
  menu.callback = args[0];
  menu.position = {shape::to_f32(finite_arg(args, 1).value_or(0)), shape::to_f32(finite_arg(args, 2).value_or(0))};
  jip.text_input_menu = std::move(menu);
  open_menu(game, TEXT_EDIT_MENU);
  return number(0);
}

// The open TextEditMenu's input tile shows the cut text, not the one given.
CommandResult text_input_string(Game& game, JipModuleState& jip, Args args) {
  if (!jip.text_input_menu) return number(0);
  TextInputMenu& menu = *jip.text_input_menu;
  const std::string* given = text_arg(args, 0);
  // A missing text counts as an empty one. The copy is made within this one expression, while the
  // temporary string handed to utf8_prefix still exists.
  std::string text = std::string(utf8_prefix(given != nullptr ? *given : std::string(), menu.max_length));
  // The old text moves to previous as the new one takes its place, so setting the same text twice
  // leaves previous equal to text.
  menu.previous = std::exchange(menu.text, std::move(text));
  const std::optional<TextEditRequest> request = TextEditRequest{.text = menu.text};
  set_text_input_string(game, request, menu.text);
  return number(0);
}

CommandResult set_text_input_props(Game& game, JipModuleState& jip, Args args) {
  if (!jip.text_input_menu) return number(0);
  TextInputMenu& menu = *jip.text_input_menu;
  const auto as_u32 = [](double x) { return saturate_cast<std::uint32_t>(x); };
  // Each property is written on every call: one left out goes back to its default instead of
  // keeping its earlier value. The defaults are 0 and 0 for the pair, 1 for third, 32767 for the
  // length and 0 for the style.
  menu.values = {shape::to_f32(finite_arg(args, 0).value_or(0)), shape::to_f32(finite_arg(args, 1).value_or(0))};
  menu.third = as_u32(finite_arg(args, 2).value_or(1));
  const std::optional<double> length = finite_arg(args, 3);
  // A small positive length such as 0.2 would cast to 0 and is raised to 1. Zero, a negative or a
  // missing length means 32767, not an empty text.
  menu.max_length = length && *length > 0 ? std::max<std::uint32_t>(as_u32(*length), 1) : 32767;
  // Only the low two bits are kept, so 6 becomes 2.
  menu.style = static_cast<std::uint8_t>(as_u32(finite_arg(args, 4).value_or(0)) & 0x3);
  // A shorter limit cuts the stored text for good; raising the limit later does not bring the rest
  // back. Here previous is not touched, unlike in text_input_string.
  menu.text = std::string(utf8_prefix(menu.text, menu.max_length));
  // The open TextEditMenu shows the text as the new maximum length cut it.
  const std::optional<TextEditRequest> request = TextEditRequest{.text = menu.text};
  set_text_input_string(game, request, menu.text);
  return number(0);
}

CommandResult menu_item_filter(const JipModuleState& jip, Args args) {
  const auto code = saturate_cast<std::uint16_t>(finite_arg(args, 0).value_or(0));
  const std::size_t list = finite_nonzero(args, 1) ? 1 : 0;
  // An entry may exist with its lists but without filters, so both are checked before the value is
  // used. Otherwise the answer is 1 for code 1002 and -1 for other codes.
  if (auto it = jip.menu_item_filters.find(code); it != jip.menu_item_filters.end() && it->second.filters)
    return number((*it->second.filters)[list]);
  return number(code == 1002 ? 1 : -1);
}

CommandResult menu_item_list_refs(Game& game, const JipModuleState& jip, Args args) {
  // The script does not name a menu: the lists are taken from the one entry that has them. If two
  // entries have lists the choice would be ambiguous, and the answer is no array.
  const MenuItemFilters* only = nullptr;
  for (const auto& [code, filters] : jip.menu_item_filters) {
    if (!filters.lists) continue;
    if (only != nullptr) return NO_ARRAY;
    only = &filters;
  }
  if (only == nullptr) return NO_ARRAY;
  // The second argument picks one of the two lists, while the first, read below, decides whether
  // entries that are not shown are included.
  const MenuItemList& list = (*only->lists)[finite_nonzero(args, 1) ? 1 : 0];
  if (list.invalid) return NO_ARRAY;
  const bool all = finite_nonzero(args, 0);
  std::vector<script::ArrayElement> elements;
  for (const MenuItemList::Entry& e : list.entries)
    if (all || e.shown) elements.emplace_back(script::ArrayKey(static_cast<double>(e.count)), inventory_ref(game, list.owner, e.item));
  if (elements.empty()) return NO_ARRAY;
  // Stored under its count in list order, a later entry of a count replaces
  // an earlier one: the sort keeps the list's order among equal counts.
  std::ranges::stable_sort(elements, [](const auto& a, const auto& b) { return script::compare_array_keys(a.first, b.first) < 0; });
  // For example, A with count 3, B with 1 and C with 3 are sorted to B, A, C. C then replaces A,
  // and the array holds 1 for B and 3 for C. Comparing with the last kept entry is enough because
  // equal keys are neighbours after the sort.
  std::vector<script::ArrayElement> unique;
  for (auto& e : elements) {
    if (!unique.empty() && script::compare_array_keys(unique.back().first, e.first) == 0) unique.back() = std::move(e);
    else unique.push_back(std::move(e));
  }
  return CommandResult{
      ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::Map, std::move(unique)))};
}

// ---- barter and recipes ----

CommandResult barter_items(Game& game, const JipModuleState& jip, Args args) {
  if (!jip.barter_state) return NO_ARRAY;
  const bool player_side = finite_nonzero(args, 0);
  // The loop runs over a copy, so nothing that inventory_ref does to the game can change the list
  // while it is being walked.
  const BarterState barter = *jip.barter_state;
  const FormId owner = player_side ? PLAYER_REF : barter.other;
  std::vector<ScriptValue> refs;
  for (FormId item : player_side ? barter.player_items : barter.other_items)
    refs.push_back(inventory_ref(game, owner, item));
  return CommandResult{new_array_from_values(game, std::move(refs))};
}

CommandResult barter_price_mult(const Game& game, const JipModuleState& jip, Args args) {
  if (!jip.barter_state) return number(0);
  const std::size_t side = finite_nonzero(args, 0) ? 1 : 0;
  // A factor set by a script goes before the default of the barter. Outside a barter the answer is
  // 0 even if such a factor is stored.
  if (const std::optional<double> set = game.barter_factor_overrides[side]) return number(*set);
  return number(jip.barter_state->default_mults[side]);
}

CommandResult set_barter_price_mult(Game& game, const JipModuleState& jip, Args args) {
  const std::optional<double> sell = finite_arg(args, 0), mult = finite_arg(args, 1);
  if (!jip.barter_state || !sell || !mult) return number(0);
  const std::size_t side = *sell != 0 ? 1 : 0;
  // A nonzero first argument picks side 1, whose factor is held between 0 and 1, so 1.4 becomes 1.
  // The factor of side 0 is at least 1, so 0.8 becomes 1 as well.
  const double value = side == 1 ? std::clamp(*mult, 0.0, 1.0) : std::max(*mult, 1.0);
  // Rounded to float precision and kept as a double, so reading back 0.1 gives about 0.100000001.
  game.barter_factor_overrides[side] = static_cast<double>(shape::to_f32(value));
  return number(0);
}

CommandResult add_recipe_condition(Game& game, JipModuleState& jip, Args args) {
  const std::optional<FormId> recipe = arg_form_id(args, 0);
  const std::optional<double> function = finite_arg(args, 1), comparison = finite_arg(args, 3),
                              value = finite_arg(args, 4);
  // The refusals, here and at the comparison below, come before the recipe's list is touched.
  // Indexing recipe_conditions creates a list for a recipe that has none, so a refused call must
  // not get that far.
  if (!recipe || !has_type(game, *recipe, "RCPE") || !function || !comparison || !value) return number(0);
  std::uint32_t code = saturate_cast<std::uint32_t>(*function);
  // Function numbers are accepted with or without an offset of 0x1000: 0x1048 and 0x48 both give
  // 0x48.
  if (code >= 0x1000) code -= 0x1000;
  const std::int32_t op = to_i32(*comparison);
  if (op > 5) return number(0);
  // A reference or a whole number is the first parameter, as the function's
  // parameter type reads it; any other value gives none.
  std::optional<script::CallArg> parameter;
  if (const std::optional<FormId> raw = arg_form_id(args, 2)) {
    std::optional<std::string_view> type;
    // The table has 16-bit keys. Without this check the cast would cut a larger code down, and it
    // could match the parameter type of a different function; such a code goes on with no type
    // instead.
    if (code <= 0xFFFF)
      if (auto types = game.data.condition_param_kinds.find(static_cast<std::uint16_t>(code));
          types != game.data.condition_param_kinds.end() && !types->second.empty())
        type = types->second.front();
    // The callback hands each id back unchanged, so ids are not translated on the way.
    parameter = condition_param_arg(type, *raw, [](std::uint32_t id) { return std::optional<FormId>(id); });
  }
  // Conditions are appended, so repeating a call adds the same condition a second time.
  jip.recipe_conditions[*recipe].push_back({op, code, *value, std::move(parameter)});
  return number(0);
}

// ---- settings, modifiers and light ----

CommandResult game_settings(Game& game, Args args) {
  // Bit 1 selects the numbers, both float and integer, and bit 2 the texts. The default 3 gives
  // both, and a value with neither bit set, such as 4, ends in no array.
  const auto filter = saturate_cast<std::uint32_t>(finite_arg(args, 0).value_or(3));
  const snap::SimData& sim = *game.sim.sim;
  std::vector<std::string> names;
  names.reserve(sim.settings.size());
  for (const auto& [name, value] : sim.settings) names.push_back(name);
  std::ranges::sort(names);
  std::vector<script::ArrayElement> elements;
  for (const std::string& name : names) {
    // The value is read through game_setting and not from the entry the name came from. A name for
    // which it gives null is left out.
    const snap::Setting* value = sim::game_setting(game.sim, name);
    if (value == nullptr) continue;
    ScriptValue v;
    if (const float* f = std::get_if<float>(value); f != nullptr && (filter & 1) != 0) v = ScriptValue::num(*f);
    else if (const std::int32_t* i = std::get_if<std::int32_t>(value); i != nullptr && (filter & 1) != 0)
      v = ScriptValue::num(*i);
    else if (const std::string* s = std::get_if<std::string>(value); s != nullptr && (filter & 2) != 0)
      v = ScriptValue::str(*s);
    else continue;
    const auto shown = sim.setting_names.find(name);
    // The key is the name listed in setting_names, if there is one, and otherwise the name used
    // for the lookup.
    elements.emplace_back(script::ArrayKey(shown != sim.setting_names.end() ? shown->second : name), std::move(v));
  }
  if (elements.empty()) return NO_ARRAY;
  // Sorted again because the keys may be the shown names, and array keys have their own
  // comparison, which need not agree with the order of the plain names above.
  std::ranges::sort(elements, [](const auto& a, const auto& b) { return script::compare_array_keys(a.first, b.first) < 0; });
  return CommandResult{
      ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(elements)))};
}

CommandResult light_at_point(const JipModuleState& jip, Args args) {
  const std::optional<double> x = finite_arg(args, 0), y = finite_arg(args, 1), z = finite_arg(args, 2);
  // Without a light probe, or with a coordinate missing, the answer is 0, which a script cannot
  // tell from a dark point.
  if (!jip.light_probe || !x || !y || !z) return number(0);
  const std::array<float, 3> point{shape::to_f32(*x), shape::to_f32(*y), shape::to_f32(*z)};
  return number(light_amount_at(*jip.light_probe, point).clamped);
}



// Gives force_climate the signature that the command table requires. The other short handlers
// ending in _command do the same for their functions.
CommandResult force_climate_command(Game& game, const DispatchCall& call) {
  return force_climate(game, jip_state(game), call.args);
}

CommandResult set_current_climate_command(Game& game, const DispatchCall& call) {
  return set_current_climate(game, jip_state(game), call.args);
}

CommandResult get_wind_direction(Game& game, const DispatchCall&) {
  // The fallback applies while no direction is stored. Like a stored direction, it is a value that
  // a float holds exactly.
  return number(jip_state(game).wind_direction.value_or(-57.295780181884766));
}

CommandResult set_wind_direction(Game& game, const DispatchCall& call) {
  if (const std::optional<double> d = finite_arg(call.args, 0)) jip_state(game).wind_direction = shape::to_f32(*d);
  return number(0);
}

CommandResult get_moon_texture(Game& game, const DispatchCall& call) {
  JipModuleState& jip = jip_state(game);
  const std::optional<std::uint8_t> phase = moon_phase(call.args);
  if (!phase) return CommandResult{ScriptValue::str("")};
  // A texture set by a script goes before the built-in path. An unusable phase has already been
  // answered with an empty text.
  if (auto it = jip.moon_textures.find(*phase); it != jip.moon_textures.end())
    return CommandResult{ScriptValue::str(it->second)};
  return CommandResult{ScriptValue::str(moon_texture_path(*phase))};
}

CommandResult set_moon_texture(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::uint8_t> phase = moon_phase(args);
  const std::string* path = text_arg(args, 1);
  // Needs both a phase and a text, and replaces an earlier texture of that phase. The map takes a
  // copy, since path points into the arguments.
  if (phase && path != nullptr) jip_state(game).moon_textures.insert_or_assign(*phase, *path);
  return number(0);
}

CommandResult trigger_lightning_fx(Game& game, const DispatchCall&) {
  const std::optional<FormId> cell = reference_cell(game, PLAYER_REF);
  // Raised only while it rains and the player's cell has a worldspace. The answer is 0 either way,
  // so a script does not learn whether the request was taken.
  if (cell && sim::cell_worldspace(*game.sim.world_data, *cell) && game.raining)
    jip_state(game).lightning_requested = true;
  return number(0);
}

CommandResult get_load_order_changed(Game& game, const DispatchCall&) {
  return number(jip_state(game).load_order_changed);
}

CommandResult get_pc_fast_travelled(Game& game, const DispatchCall& call) {
  return fast_travelled(call.context, jip_state(game));
}

CommandResult get_string_hash(Game&, const DispatchCall&) {
  return number(0);
}

CommandResult get_cell_buffered(Game& game, const DispatchCall& call) {
  return cell_buffered(game, call.receiver, call.args);
}

CommandResult get_buffered_cells(Game& game, const DispatchCall& call) {
  return buffered_cell_list(game, call.args);
}

CommandResult get_exterior_cell(Game& game, const DispatchCall& call) {
  return exterior_cell(game, call.args);
}

CommandResult get_worldspace_persistent_cell(Game& game, const DispatchCall& call) {
  const std::optional<FormId> world = arg_form_id(call.args, 0);
  return reference(world ? worldspace_persistent_cell(*game.sim.world_data, *world) : std::nullopt);
}

CommandResult get_cell_north_rotation(Game& game, const DispatchCall& call) {
  return north_rotation(game, call.args);
}

CommandResult set_internal_marker(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> f = arg_form_id(args, 0);
  if (!f) return number(0);
  // With a flag the command writes, and its answer 0 does not reflect the state; without one it
  // reads and answers 1 or 0. A false flag is stored as an entry too, so it differs from having no
  // override.
  if (const std::optional<double> flag = finite_arg(args, 1)) {
    game.internal_marker_overrides.insert_or_assign(*f, *flag != 0);
    return number(0);
  }
  return number(is_internal_marker(game, *f) ? 1 : 0);
}

CommandResult toggle_purge_on_unload(Game& game, const DispatchCall& call) {
  return purge_on_unload(game, call.receiver, call.args);
}

CommandResult show_quantity_menu_command(Game& game, const DispatchCall& call) {
  return show_quantity_menu(game, jip_state(game), call.args);
}

CommandResult show_text_input_menu_command(Game& game, const DispatchCall& call) {
  return show_text_input_menu(game, jip_state(game), call.args);
}

CommandResult set_text_input_string_command(Game& game, const DispatchCall& call) {
  return text_input_string(game, jip_state(game), call.args);
}

CommandResult set_text_input_extended_props(Game& game, const DispatchCall& call) {
  return set_text_input_props(game, jip_state(game), call.args);
}

CommandResult get_menu_item_filter(Game& game, const DispatchCall& call) {
  return menu_item_filter(jip_state(game), call.args);
}

CommandResult get_menu_item_list_refs(Game& game, const DispatchCall& call) {
  return menu_item_list_refs(game, jip_state(game), call.args);
}

CommandResult get_barter_items(Game& game, const DispatchCall& call) {
  return barter_items(game, jip_state(game), call.args);
}

CommandResult get_barter_gold_alt(Game& game, const DispatchCall&) {
  JipModuleState& jip = jip_state(game);
  return number(jip.barter_state ? jip.barter_state->gold : 0);
}

CommandResult get_barter_price_mult(Game& game, const DispatchCall& call) {
  return barter_price_mult(game, jip_state(game), call.args);
}

CommandResult set_barter_price_mult_command(Game& game, const DispatchCall& call) {
  return set_barter_price_mult(game, jip_state(game), call.args);
}

CommandResult get_recipe_menu_category(Game& game, const DispatchCall&) {
  JipModuleState& jip = jip_state(game);
  // The reference is null both when there is no recipe menu state and when that state has no
  // category.
  return reference(jip.recipe_menu_state ? jip.recipe_menu_state->category : std::nullopt);
}

CommandResult get_recipe_menu_selection(Game& game, const DispatchCall&) {
  JipModuleState& jip = jip_state(game);
  return reference(jip.recipe_menu_state ? jip.recipe_menu_state->selected : std::nullopt);
}

CommandResult add_recipe_condition_command(Game& game, const DispatchCall& call) {
  return add_recipe_condition(game, jip_state(game), call.args);
}

CommandResult get_game_settings(Game& game, const DispatchCall& call) {
  return game_settings(game, call.args);
}

CommandResult get_active_imods(Game& game, const DispatchCall&) {
  std::vector<ScriptValue> mods;
  // One reference for each entry in list order, so a modifier listed twice appears twice.
  for (const ImageModifierEntry& e : game.image_modifiers) mods.push_back(ScriptValue::ref(e.modifier));
  return CommandResult{new_array_from_values(game, std::move(mods))};
}

CommandResult get_wheel_disabled(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  return number(receiver && game.reference_marks.contains({*receiver, "no_wheel"}) ? 1 : 0);
}

CommandResult get_light_amount_at_point(Game& game, const DispatchCall& call) {
  return light_at_point(jip_state(game), call.args);
}

// The one place where a command is registered. The names are lower case, and the dispatch, the
// public list and the packed names below are drawn from this table, so a new row reaches all
// three.
constexpr ModuleCommand COMMANDS[] = {
    {"forceclimate", force_climate_command},
    {"setcurrentclimate", set_current_climate_command},
    {"getwinddirection", get_wind_direction},
    {"setwinddirection", set_wind_direction},
    {"getmoontexture", get_moon_texture},
    {"setmoontexture", set_moon_texture},
    {"triggerlightningfx", trigger_lightning_fx},
    {"getloadorderchanged", get_load_order_changed},
    {"getpcfasttravelled", get_pc_fast_travelled},
    {"getstringhash", get_string_hash},
    {"getcellbuffered", get_cell_buffered},
    {"getbufferedcells", get_buffered_cells},
    {"getexteriorcell", get_exterior_cell},
    {"getworldspacepersistentcell", get_worldspace_persistent_cell},
    {"getcellnorthrotation", get_cell_north_rotation},
    {"setinternalmarker", set_internal_marker},
    {"togglepurgeonunload", toggle_purge_on_unload},
    {"showquantitymenu", show_quantity_menu_command},
    {"showtextinputmenu", show_text_input_menu_command},
    {"settextinputstring", set_text_input_string_command},
    {"settextinputextendedprops", set_text_input_extended_props},
    {"getmenuitemfilter", get_menu_item_filter},
    {"getmenuitemlistrefs", get_menu_item_list_refs},
    {"getbarteritems", get_barter_items},
    {"getbartergoldalt", get_barter_gold_alt},
    {"getbarterpricemult", get_barter_price_mult},
    {"setbarterpricemult", set_barter_price_mult_command},
    {"getrecipemenucategory", get_recipe_menu_category},
    {"getrecipemenuselection", get_recipe_menu_selection},
    {"addrecipecondition", add_recipe_condition_command},
    {"getgamesettings", get_game_settings},
    {"getactiveimods", get_active_imods},
    {"getwheeldisabled", get_wheel_disabled},
    {"getlightamountatpoint", get_light_amount_at_point},
};
// Packed at compile time, with the size computed from the same table, so there is no length to
// update when a row is added.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject this if it would need code at startup, so other files'
// static initializers can read the names whatever order they run in.
constinit const CommandNames NVSE_JIP12_NAMES = PACKED.names();

// Views the static table, so the span stays valid for the whole run of the program.
std::span<const ModuleCommand> nvse_jip12_command_list() { return COMMANDS; }

CommandResult nvse_jip12_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
