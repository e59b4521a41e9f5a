/*
 * Answers script commands about forms, inventories, form lists, game settings, doors, actors and
 * font files, and carries out the edits some of them ask for. A call arrives with its name,
 * receiver and arguments, and is matched against the COMMANDS table, whose rows pair a lower case
 * name with a handler. Several handlers serve more than one name and branch on the name in the
 * call. They keep no state of their own: reads and edits go through the Game passed in. Bad or
 * missing input mostly gives a neutral answer such as 0, -1, a null reference or empty text, while
 * setclass reports a failure for a form that is not a class.
 */
#include "ziz/game/extender/nvse_misc/nvse_misc_commands.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/actor_values.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/ini_setting_commands.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/game_data_lookups.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;
using answers::reference;
using answers::text;

// Null means the argument is absent or not a number, which lets callers tell a missing index from
// index 0. The pointer leads into the argument itself, so it must not outlive args.
const double* number_at(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_num() ? &args[i].as_num()->value : nullptr;
}
// An id that does not resolve stands for itself, so callers can pass a reference or a base form
// alike.
FormId base_of(const Game& game, FormId form) { return resolve_form_id(game, form).value_or(form); }

// The sources are tried in order: an item held in a container, the live state, then the placed
// record. Live state comes before the record so that a count changed in play is the one reported.
double ref_count(const Game& game, std::optional<FormId> receiver) {
  const FormId r = receiver.value_or(0);
  if (const auto held = temp_inventory_pair(game, r)) {
    const auto [container, item] = *held;
    // A temporary reference without a container stands for a single item, as there is no inventory
    // to count in.
    if (container == 0) return 1;
    const sim::RefState* live = game.sim.live_ref(container);
    return live != nullptr && live->inventory ? sim::item_units(*live->inventory, item) : 0;
  }
  if (const sim::RefState* live = game.sim.live_ref(r)) return live->count;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(r)) return placed->count_or_default();
  return 0;
}

}  // namespace

// Accepts the setting's name as a string or a GMST form, which is turned into its editor id. Other
// input gives an empty name. It stands outside the unnamed namespaces, so it has external linkage,
// unlike the helpers around it.
std::string setting_name_arg(const Game& game, std::span<const ScriptValue> args) {
  if (args.empty()) return {};
  if (const auto* s = args[0].as_str()) return s->text;
  if (const auto* r = args[0].as_ref(); r != nullptr && record_type(game.data, r->id) == "GMST")
    return snap::editor_id_of(game.data, r->id).value_or("");
  return {};
}

namespace {

CommandResult numeric_setting(const Game& game, std::span<const ScriptValue> args) {
  // An integer setting reads back exactly what SetNumericGameSetting stored.
  return number(sim::game_setting_value(game.sim, setting_name_arg(game, args)).value_or(0));
}

CommandResult set_numeric_setting(Game& game, std::span<const ScriptValue> args) {
  const std::string name = setting_name_arg(game, args);
  const double* v = number_at(args, 1);
  const double value = v != nullptr ? *v : 0;
  // The first letter of the name, in either case, picks the stored type: "i" makes a 32-bit
  // integer, anything else a float. The integer is clamped, so 3000000000 is stored as 2147483647.
  // A missing or non-numeric value has already become 0.
  snap::Setting setting = ascii_lowercase(name).starts_with("i") ? snap::Setting{saturate_cast<std::int32_t>(value)}
                                                                 : snap::Setting{static_cast<float>(value)};
  return number(sim::set_game_setting(game.sim, name, std::move(setting)) ? 1 : 0);
}

// Picks a random item that the receiver carries and the form list names. The receiver needs a live
// inventory; one without it answers the null reference, as does an inventory sharing nothing with
// the list.
CommandResult pick_one_of(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  std::optional<FormId> list;
  if (!args.empty() && args[0].as_ref()) list = args[0].as_ref()->id;
  else list = arg_form_id(args, 0);
  if (!receiver || !list) return reference(0);
  const sim::RefState* live = game.sim.live_ref(*receiver);
  if (live == nullptr || !live->inventory) return reference(0);
  // The work is charged before the members are copied, so a list too costly for the budget is
  // refused without being read.
  if (!charge_work(game, form_list_work(game, *list))) return reference(0);
  const std::vector<FormId> members = form_list_members(game, *list);
  // A set of the members, so that a long list and a full inventory cost
  // their sum, not their product.
  const HashSet<FormId> listed(members.begin(), members.end());
  // Each inventory entry goes in once, whatever its quantity, so 100 of one item and 1 of another
  // have equal chances. Listing a form twice does not raise its chance either, since the set drops
  // duplicates.
  std::vector<FormId> candidates;
  for (const auto& [item, stacks] : live->inventory->items)
    if (sim::item_units(*live->inventory, item) > 0 && listed.contains(item))
      candidates.push_back(item);
  // Besides answering null, this keeps the remainder below from dividing by zero, and no random
  // number is drawn when there is nothing to choose.
  if (candidates.empty()) return reference(0);
  return reference(candidates[game.rng.next_u32() % candidates.size()]);
}

// Adds the receiver to the list given first, at the index given second or at the end. A true third
// argument refuses a receiver that is already a member. Refusals answer -1.
CommandResult list_add_reference(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> list = arg_form_id(args, 0);
  // A temporary clone of a form list is a list, as the one it copies.
  if (!receiver || !is_form_list_form(list, game).is) return number(-1);
  std::vector<FormId>& members = form_list_mut(game, *list);
  if (args.size() >= 3 && value_truthy(args[2]) && std::ranges::find(members, *receiver) != members.end())
    return number(-1);
  const double* index = number_at(args, 1);
  if (index == nullptr) {
    // The answer is the length before the append less one, as scripts
    // written against it expect.
    const std::size_t before = members.size();
    members.push_back(*receiver);
    // With 3 members the new one lands at index 3 and the answer is 2; starting lengths 0 and 1
    // both answer 0. The empty case is apart because before is unsigned and subtracting 1 from 0
    // would wrap.
    return number(before == 0 ? 0 : static_cast<double>(before - 1));
  }
  const std::int64_t i = saturate_cast<std::int64_t>(*index);
  // An empty list takes index 0 here, since the range check below would refuse it. For other lists
  // an index equal to the length is refused: with 3 members, 2 is the highest index accepted.
  if (members.empty() && i == 0) {
    members.push_back(*receiver);
    return number(0);
  }
  if (i < 0 || static_cast<std::uint64_t>(i) >= members.size()) return number(-1);
  // The receiver goes in before the member now at i, and that member and those after it move up by
  // one.
  members.insert(members.begin() + i, *receiver);
  return number(static_cast<double>(i));
}

// The form argument, else the receiver.
std::optional<FormId> form_or_receiver(std::span<const ScriptValue> args, std::size_t i, std::optional<FormId> receiver) {
  if (const auto f = arg_form_id(args, i)) return f;
  return receiver;
}

// The name is taken from the base form, so a placed reference compares by what it is a copy of. A
// missing form and a nameless one both give empty text and so compare as equal.
std::string folded_name(const Game& game, std::optional<FormId> form) {
  if (!form) return {};
  return unicode_lowercase(form_full_name(game, base_of(game, *form)).value_or(std::string{}));
}

// Serves three names from one teleport lookup; a name other than the first two falls through to
// the cell answer. A receiver that is no load door gives 0 or the null reference.
CommandResult door_query(const Game& game, std::string_view name, std::optional<FormId> receiver) {
  const std::optional<DoorDestination> teleport = receiver ? door_teleport(game, *receiver) : std::nullopt;
  if (name == "isloaddoor") return number(teleport ? 1 : 0);
  if (name == "getlinkeddoor") return reference(teleport ? teleport->door : 0);
  // getteleportcell: only an interior is a cell of its own to name
  const std::optional<FormId> cell = teleport ? reference_cell(game, teleport->door) : std::nullopt;
  return reference(cell && !sim::cell_worldspace(*game.sim.world_data, *cell) ? *cell : 0);
}

// The class is checked before the receiver, so a wrong form fails the command even when there is
// nobody to apply it to. A missing receiver alone is not a failure and answers 0.
CommandResult set_class(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> cls = arg_form_id(args, 0);
  if (!cls || record_type(game.data, *cls) != "CLAS")
    return CommandResult{CommandResult::Failed{"setclass requires a CLAS form"}};
  if (!receiver) return number(0);
  const FormId base = base_of(game, *receiver);
  // Only an actor base whose traits some record supplies has a class to replace.
  if (template_source(game, base, *receiver, TemplateAspect::Traits).record != nullptr)
    game.forms.classes.insert_or_assign(base, *cls);
  return number(0);
}

// The actor value's info record ("AV" and the name the records use) gives
// the display name.
std::string actor_value_text(Game& game, std::span<const ScriptValue> args) {
  std::optional<std::uint16_t> code;
  if (args.empty()) return {};
  if (const auto* s = args[0].as_str()) {
    const Result<std::uint16_t> parsed = parse_paid_actor_value(game, s->text);
    if (!parsed) return {};
    code = *parsed;
  } else if (const auto* v = args[0].as_num()) {
    const std::int64_t whole = saturate_cast<std::int64_t>(v->value);
    // The range is checked on the wide integer before narrowing to 16 bits; otherwise 65536 would
    // turn into code 0 and name the wrong value.
    if (whole < 0 || whole >= static_cast<std::int64_t>(ACTOR_VALUE_COUNT)) return {};
    code = static_cast<std::uint16_t>(whole);
  }
  // Covers an argument that is neither string nor number, which leaves code empty, and a parsed
  // code beyond the table.
  if (!code || *code >= ACTOR_VALUE_COUNT) return {};
  const std::string_view shown = actor_value_name(*code);
  // Two shown names differ from those in the records: Survival is looked up as avThrowing and Guns
  // as avSmallGuns. Spaces are removed next, so a shown name of two words becomes one, as an
  // editor id needs.
  std::string record = shown == "Survival" ? "Throwing" : shown == "Guns" ? "SmallGuns" : std::string(shown);
  std::erase(record, ' ');
  const std::optional<FormId> form = form_by_editor_id(game.data, "av" + record);
  if (!form) return {};
  return form_full_name(game, *form).value_or(std::string{});
}

// Looks for the file in three places, the first hit winning: what a script set, the ini setting,
// then the built-in table. Numbers 1 to 8 have a built-in file; 10 to 89 are accepted but have
// none, so they can end in empty text. Number 9 and those outside both ranges answer empty text at
// once.
CommandResult font_file(Game& game, std::span<const ScriptValue> args) {
  const double* n_arg = number_at(args, 0);
  const std::int64_t n = n_arg != nullptr ? saturate_cast<std::int64_t>(*n_arg) : 0;
  const bool builtin = n >= 1 && n <= 8;
  if (!builtin && !(n >= 10 && n <= 89)) return text({});
  // A font file a script set (SetFontFile) comes first.
  if (const JipModuleState* state = game.modules.find<JipModuleState>())
    if (auto it = state->font_files.find(n); it != state->font_files.end()) return text(it->second);
  // Font 10 gives the key "sFontFile_10:Fonts", the setting name before the colon and the section
  // after it.
  const ScriptValue key = ScriptValue::str(fmt::format("sFontFile_{}:Fonts", n));
  const CommandResult ini = ini_setting_commands(game, "getstringinisetting", std::span<const ScriptValue>(&key, 1));
  // A failed lookup, a value that is not a string and an empty string all count as unset and fall
  // through to the built-in file.
  if (const auto* v = std::get_if<ScriptValue>(&ini.v); v != nullptr && v->as_str() && !v->as_str()->text.empty())
    return text(v->as_str()->text);
  // Font numbers start at 1 and the table at 0, so font 8 reads entry 7.
  return text(builtin ? std::string(BUILTIN_FONT_FILES[n - 1]) : std::string{});
}

}  // namespace

namespace {

CommandResult get_base_form(Game& game, const DispatchCall& call) {
  return reference(call.receiver ? base_of(game, *call.receiver) : 0);
}

CommandResult get_ref_count(Game& game, const DispatchCall& call) { return number(ref_count(game, call.receiver)); }

CommandResult get_current_quest(Game& game, const DispatchCall&) { return reference(game.active_quest.value_or(0)); }

// A refused work charge gives an empty array, which a script cannot tell from a list with no
// members.
CommandResult get_list_forms(Game& game, const DispatchCall& call) {
  const FormId list = arg_form_id(call.args, 0).value_or(0);
  if (!charge_work(game, form_list_work(game, list))) return CommandResult{new_array_from_values(game, {})};
  std::vector<ScriptValue> forms;
  for (FormId f : form_list_members(game, list)) forms.push_back(ScriptValue::ref(f));
  return CommandResult{new_array_from_values(game, std::move(forms))};
}

// Answers the position of the first match, counted from 0, or -1. A refused work charge also
// answers -1.
CommandResult is_ref_in_list(Game& game, const DispatchCall& call) {
  const FormId list = arg_form_id(call.args, 0).value_or(0);
  if (!charge_work(game, form_list_work(game, list))) return number(-1);
  const std::vector<FormId> members = form_list_members(game, list);
  const FormId form = arg_form_id(call.args, 1).value_or(0);
  auto it = std::ranges::find(members, form);
  // The form itself is searched first and its base second, so a placed reference is found in a
  // list of base forms. An exact match wins even when the base stands earlier in the list.
  if (it == members.end()) it = std::ranges::find(members, base_of(game, form));
  return number(it == members.end() ? -1 : static_cast<double>(it - members.begin()));
}

CommandResult pick_one_of_command(Game& game, const DispatchCall& call) {
  return pick_one_of(game, call.receiver, call.args);
}

CommandResult list_add_reference_command(Game& game, const DispatchCall& call) {
  return list_add_reference(game, call.receiver, call.args);
}

// The arguments are the list, the replacement, then the old form for listreplaceform or an index
// for listreplacenthform. The first name answers the position changed, or -1; the other answers
// the form that was replaced, or the null reference.
CommandResult list_replace_form(Game& game, const DispatchCall& call) {
  const std::optional<FormId> list = arg_form_id(call.args, 0), replacement = arg_form_id(call.args, 1);
  std::vector<FormId>* members = list ? &form_list_mut(game, *list) : nullptr;
  if (call.name == "listreplaceform") {
    const std::optional<FormId> old = arg_form_id(call.args, 2);
    if (members == nullptr || !old || !replacement) return number(-1);
    // Just the first occurrence is replaced; later duplicates of the old form stay.
    const auto it = std::ranges::find(*members, *old);
    if (it == members->end()) return number(-1);
    *it = *replacement;
    return number(static_cast<double>(it - members->begin()));
  }
  if (members == nullptr || !replacement) return reference(0);
  const double* index = number_at(call.args, 2);
  // Without an index the last member is replaced. On an empty list that gives 0 - 1 = -1, computed
  // in a signed type so that the range check below refuses it.
  const std::int64_t i = index != nullptr ? saturate_cast<std::int64_t>(*index)
                                          : static_cast<std::int64_t>(members->size()) - 1;
  if (i < 0 || static_cast<std::uint64_t>(i) >= members->size()) return reference(0);
  // std::exchange stores the replacement and hands back the former member in one step, as the old
  // id is needed for the answer.
  return reference(std::exchange((*members)[i], *replacement));
}

// Gives eight upper case hex digits padded with zeros, so 255 reads "000000FF". A plain number is
// clamped to 32 bits without sign, which makes a negative one 0; an argument of another type also
// prints as zeros.
CommandResult get_raw_form_id_string(Game&, const DispatchCall& call) {
  FormId id = 0;
  if (!call.args.empty() && call.args[0].as_ref()) id = call.args[0].as_ref()->id;
  else if (const double* v = number_at(call.args, 0)) id = saturate_cast<std::uint32_t>(*v);
  return text(fmt::format("{:08X}", id));
}

// A setting that exists but holds a number answers empty text; it is not converted.
CommandResult get_string_game_setting(Game& game, const DispatchCall& call) {
  const snap::Setting* setting = sim::game_setting(game.sim, setting_name_arg(game, call.args));
  const auto* s = setting != nullptr ? std::get_if<std::string>(setting) : nullptr;
  return text(s != nullptr ? *s : std::string{});
}

CommandResult get_numeric_game_setting(Game& game, const DispatchCall& call) {
  return numeric_setting(game, call.args);
}

CommandResult set_numeric_game_setting(Game& game, const DispatchCall& call) {
  return set_numeric_setting(game, call.args);
}

// The whole plugin name has to match, with ASCII letter case ignored on both sides; part of a name
// is not enough.
CommandResult is_mod_loaded(Game& game, const DispatchCall& call) {
  const std::string wanted = !call.args.empty() && call.args[0].as_str() ? ascii_lowercase(call.args[0].as_str()->text) : "";
  for (const std::string& plugin : game.data.plugin_names)
    if (ascii_lowercase(plugin) == wanted) return number(1);
  return number(0);
}

CommandResult is_load_door(Game& game, const DispatchCall& call) { return door_query(game, call.name, call.receiver); }

CommandResult get_class(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  return reference(form ? actor_class(game, *form).value_or(0) : 0);
}

CommandResult set_class_command(Game& game, const DispatchCall& call) {
  return set_class(game, call.receiver, call.args);
}

CommandResult is_quest_item_command(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  return number(form && sim::is_quest_item(game.sim, base_of(game, *form)) ? 1 : 0);
}

CommandResult is_power_armor(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  if (!form) return number(0);
  const FormId base = base_of(game, *form);
  // Either source is enough: the base being in the game's power_armor set, or its base flag.
  return number(game.power_armor.contains(base) || sim::base_flag(game.sim, base) ? 1 : 0);
}

CommandResult actor_value_to_string(Game& game, const DispatchCall& call) {
  return text(actor_value_text(game, call.args));
}

CommandResult is_playable(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  return number(form && weapon_is_playable(game, base_of(game, *form)) ? 1 : 0);
}

// The first argument is the name compared against, and the second, else the receiver, is the one
// judged. -1 means the latter sorts first. The order is by character and not by numeric value, so
// "10mm" comes before "9mm".
CommandResult compare_names(Game& game, const DispatchCall& call) {
  const std::string self = folded_name(game, form_or_receiver(call.args, 1, call.receiver));
  const std::string other = folded_name(game, arg_form_id(call.args, 0));
  const int c = self.compare(other);
  // compare promises just the sign of its result, so it is reduced to -1, 0 or 1 for scripts.
  return number(c < 0 ? -1 : c > 0 ? 1 : 0);
}

CommandResult get_font_file(Game& game, const DispatchCall& call) { return font_file(game, call.args); }

// Names are lower case here and in the handlers' own comparisons, so a new row must be too. When
// adding an alias for a handler that branches on the name, check which branch it reaches:
// list_replace_form treats a name other than listreplaceform as the index form.
constexpr ModuleCommand COMMANDS[] = {
    {"getbaseform", get_base_form},
    {"getrefcount", get_ref_count},
    {"getcurrentquest", get_current_quest},
    {"getlistforms", get_list_forms},
    {"isrefinlist", is_ref_in_list},
    {"pickoneof", pick_one_of_command},
    {"listaddreference", list_add_reference_command},
    {"listreplaceform", list_replace_form},
    {"listreplacenthform", list_replace_form},
    {"getrawformidstring", get_raw_form_id_string},
    {"getstringgamesetting", get_string_game_setting},
    {"getnumericgamesetting", get_numeric_game_setting},
    {"setnumericgamesetting", set_numeric_game_setting},
    {"ismodloaded", is_mod_loaded},
    {"getfontfile", get_font_file},
    {"isloaddoor", is_load_door},
    {"getlinkeddoor", is_load_door},
    {"getteleportcell", is_load_door},
    {"isplayable", is_playable},
    {"comparenames", compare_names},
    {"getclass", get_class},
    {"setclass", set_class_command},
    {"isquestitem", is_quest_item_command},
    {"ispowerarmor", is_power_armor},
    {"actorvaluetostring", actor_value_to_string},
    {"actorvaluetostringc", actor_value_to_string},
};
// Built from the table at compile time, size included, so a new row needs no second list of names.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject an initialiser that would have to run at startup, so the
// names are ready before dynamic initialisation in other files.
constinit const CommandNames NVSE_MISC_NAMES = PACKED.names();

// The span views the static table, so it stays valid for the whole run and copies nothing.
std::span<const ModuleCommand> nvse_misc_command_list() { return COMMANDS; }

CommandResult nvse_misc_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
