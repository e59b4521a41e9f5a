/*
 * Runs a table of script commands that read and change records, form lists, actor flags, sounds,
 * recipes and per-game settings. Most handlers wrap the dispatch call in a PluginCall, which reads
 * arguments without failing, and then pick a default or refuse with a neutral answer such as 0, -1
 * or the null reference. Record changes go into the edit overlay in game.field_edits or into other
 * state on Game, and later reads look there through the shared field helpers. Commands whose cost
 * grows with a list charge the run's work budget before doing the work, and stop if it is refused.
 */
#include "ziz/game/extender/nvse_plugins/nvse_plugins_commands.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/easing.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/nvse_lutana/recipes.hpp"
#include "ziz/game/extender/nvse_plugins/plugin_actor_commands.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;
using answers::reference;

// Used when a command that asks about an equipped weapon has no receiver.
constexpr FormId PLAYER = 0x14;
constexpr double DEFAULT_MESSAGE_SECONDS = 2.0;

// Entries must be lower case, because dll_loaded lowers the script's text and then compares
// exactly. An entry with a capital would never match.
constexpr std::string_view LOADED_PLUGINS[] = {
    "mcm", "knvse", "jip_nvse", "nvse_1_4", "showoffnvse", "johnnyguitar", "nvse_steam_loader",
};

// A view of one command's arguments. It borrows the game and the argument span, so it must not
// outlive the dispatch call it was made from. A missing argument and one of the wrong type look
// the same to its readers, so handlers that must tell them apart check the argument count
// themselves.
struct PluginCall {
  Game& game;
  std::optional<FormId> receiver;
  std::span<const ScriptValue> args;

  const ScriptValue* arg(std::size_t i) const { return i < args.size() ? &args[i] : nullptr; }
  std::optional<FormId> form(std::size_t i) const { return arg_form_id(args, i); }
  std::optional<double> number(std::size_t i) const {
    const ScriptValue* a = arg(i);
    if (a == nullptr || !a->is_num()) return std::nullopt;
    return a->as_num()->value;
  }
  // The cast saturates, so a huge script number becomes the nearest 64-bit limit instead of
  // overflowing.
  std::optional<std::int64_t> whole(std::size_t i) const {
    const std::optional<double> x = number(i);
    if (!x) return std::nullopt;
    return saturate_cast<std::int64_t>(*x);
  }
  std::string text(std::size_t i) const {
    const ScriptValue* a = arg(i);
    return a != nullptr && a->is_str() ? a->as_str()->text : std::string();
  }
  // An id the resolver has no answer for is returned unchanged, so callers always have an id to
  // work with.
  FormId resolved(FormId id) const { return resolve_form_id(game, id).value_or(id); }
};

// A reference stored in a record field, else the null reference.
CommandResult field_ref(const Game& game, std::optional<FormId> form, std::string_view tag) {
  // No form, no such field and a field that holds something other than a reference all give the
  // null reference, so a script cannot tell these cases apart.
  if (!form) return reference(0);
  const std::optional<ScriptValue> v = get_form_field(game, *form, tag, "");
  return reference(v && v->is_ref() ? v->as_ref()->id : 0);
}

// The slash with nothing after it names the field with an empty name, which is how field_ref and
// npc_height ask for it. Nothing is validated here, so callers check the form and value first.
void set_field(Game& game, FormId form, std::string_view tag, ScriptValue value) {
  set_form_field(game.field_edits, form, fmt::format("{}/", tag), std::move(value));
}

// The first-person model slot's tag: WNAM, then WNM1 to WNM7.
std::optional<std::string> model_slot_tag(std::optional<std::int64_t> index) {
  // Callers treat the empty result as a refusal, which keeps an index such as 8 from building a
  // tag that is not a slot.
  if (!index || *index < 0 || *index > 7) return std::nullopt;
  return *index == 0 ? std::string("WNAM") : fmt::format("WNM{}", *index);
}

// A height that is absent, not a number, zero or negative reads as 1. A script that stores 0
// through setnpcheight therefore reads back 1.
double npc_height(const Game& game, std::optional<FormId> target) {
  if (!target) return 1.0;
  const std::optional<ScriptValue> v = get_form_field(game, *target, "NAM6", "");
  const std::optional<double> x = v ? value_as_number(*v) : std::nullopt;
  return x && *x > 0 ? *x : 1.0;
}

// The pointer is null when the value is not an array or its id has no entry, and callers then go
// on with no elements.
const script::ArrayEntry* held_array(const Game& game, const ScriptValue* value) {
  if (value == nullptr || !value->is_array()) return nullptr;
  return script::array_get(game.arrays, value->as_array()->id);
}

// Shared end of listaddarray and listaddlist. The ids come by value, so a list added to itself is
// inserted from a separate copy. The answer is 1 when the write happened, even with no ids to add,
// and 0 when it was refused.
CommandResult add_to_list(const PluginCall& call, std::vector<FormId> ids) {
  const std::optional<FormId> list = call.form(0);
  if (!list) return number(0);
  // The charge covers the existing members plus the new ones and comes before the list is copied,
  // so a refused charge leaves the list untouched.
  if (!charge_work(call.game, form_list_work(call.game, *list) + ids.size())) return number(0);
  std::vector<FormId> members = form_list_members(call.game, *list);
  std::int64_t index = call.whole(2).value_or(0);
  // An index of -2 means the end, and a missing index means the front. For a list of three, -2
  // becomes 3, while -1 and 4 are refused by the next check.
  if (index == -2) index = static_cast<std::int64_t>(members.size());
  if (index < 0 || static_cast<std::uint64_t>(index) > members.size()) return number(0);
  // A list added to itself doubles: past what one array may hold (what the
  // list's members become when a script asks for them) nothing is added.
  if (members.size() + ids.size() > script::ARRAY_ELEMENT_CAP) return number(0);
  // The ids go in as one block in their own order: X, Y at index 1 of A, B, C gives A, X, Y, B, C.
  members.insert(members.begin() + index, ids.begin(), ids.end());
  form_list_mut(call.game, *list) = std::move(members);
  return number(1);
}


CommandResult idle_anim_path(const PluginCall& call) {
  const std::optional<FormId> idle = call.form(0);
  if (!idle) return CommandResult{ScriptValue::str("")};
  // An idle with a record of its own takes its path from that record. Other forms fall through to
  // the MODL field in the overlay.
  if (idle_record(call.game, *idle) != nullptr)
    return CommandResult{ScriptValue::str(idle_model_path(call.game, *idle).value_or(""))};
  const std::optional<ScriptValue> v = get_form_field(call.game, *idle, "MODL", "");
  return CommandResult{ScriptValue::str(v && v->is_str() ? v->as_str()->text : std::string())};
}

// Weapons keep their sounds by slot, a placed weapon its base's, as the
// pick-up sound getter reads them; any other item in its YNAM and ZNAM.
CommandResult put_down_sound(const PluginCall& call) {
  const std::optional<FormId> item = call.form(0);
  if (!item) return reference(0);
  // The test must match the one in set_item_sound, or a sound would be written in one place and
  // read from another.
  if (has_sound_slots(call.game, *item))
    return reference(weapon_sound(call.game, *item, PUTDOWN_SOUND_SLOT).value_or(0));
  return field_ref(call.game, item, "ZNAM");
}

CommandResult set_item_sound(const PluginCall& call, bool pickup) {
  const std::optional<FormId> item = call.form(0);
  const std::optional<FormId> sound = call.form(1);
  // The second form must be a sound. Every path answers 0, so the script gets no sign of a
  // refusal.
  if (!item || !sound || !is_sound_id(call.game, *sound)) return number(0);
  if (has_sound_slots(call.game, *item))
    set_weapon_sound(call.game, *item, pickup ? PICKUP_SOUND_SLOT : PUTDOWN_SOUND_SLOT, *sound);
  else
    set_field(call.game, *item, pickup ? "YNAM" : "ZNAM", ScriptValue::ref(*sound));
  return number(0);
}

// The melee-weapons and unarmed skills.
constexpr std::int64_t MELEE_SKILL = 38, UNARMED_SKILL = 45;

CommandResult is_weapon_ranged(const PluginCall& call) {
  std::optional<FormId> weapon = call.form(0);
  // Without a weapon argument, the question is about what the receiver has equipped.
  if (!weapon && call.receiver) weapon = has_equipped_weapon(call.game, *call.receiver);
  if (!weapon) return number(0);
  const std::optional<std::int64_t> skill = weapon_skill_code(call.game, *weapon);
  // A weapon without a skill code answers 0, the same as a melee weapon.
  if (!skill) return number(0);
  return number(*skill != MELEE_SKILL && *skill != UNARMED_SKILL ? 1 : 0);
}

CommandResult actor_has_base_flag(const PluginCall& call) {
  // The default of -1 makes a missing bit number fail the range check below, rather than being
  // taken as bit 0.
  const double bit = call.number(0).value_or(-1);
  const FormId subject = call.form(1).value_or(call.receiver.value_or(0));
  FormId base = call.resolved(subject);
  // An actor whose base data comes from a template is judged by the template's flags. The lookup
  // needs both the resolved base and the original subject.
  if (const FormId templated = template_source(call.game, base, subject, TemplateAspect::BaseData).base)
    base = templated;
  // Written as a negated range so that NaN is refused too. The limit of 32 keeps the shift below
  // within the width of the flags.
  if (!(bit >= 0 && bit < 32)) return number(0);
  // Shifts the wanted bit down to the lowest place: flags 0x12 with bit 4 give 1, and with bit 2
  // give 0.
  return number((actor_base_flags(call.game, base) >> saturate_cast<unsigned>(bit)) & 1);
}

// getactorbaseflagslow, setactorbaseflagslow: the low half of the flags.
CommandResult actor_base_flags_low(const PluginCall& call, bool set) {
  // The setter's first argument is the new value, so its actor moves to the second place.
  const std::optional<FormId> subject = set ? call.form(1) : call.form(0);
  const std::optional<FormId> chosen = subject ? subject : call.receiver;
  if (!chosen) return number(0);
  const FormId base = base_form_of_ref(call.game, *chosen);
  const std::uint32_t flags = actor_base_flags(call.game, base);
  // The getter leaves out the high half, and the setter below keeps it, so a script can write back
  // what it read without disturbing the upper flags.
  if (!set) return number(flags & 0xFFFF);
  const double x = call.number(0).value_or(0);
  // The whole number first, then its low half: 1e10 keeps 0xE400.
  const std::uint64_t value = saturate_cast<std::uint64_t>(std::isnan(x) ? 0.0 : std::max(x, 0.0));
  // With flags 0x00120034 and a value of 0x1FFFF, the low half is 0xFFFF and the stored word is
  // 0x0012FFFF.
  const std::uint32_t word = (flags & 0xFFFF0000u) | static_cast<std::uint32_t>(value & 0xFFFFu);
  // The whole word goes both to the flags override and to the ACBS field edit. Writing only one
  // would leave the two stores holding different flags for the same base.
  call.game.base_flags_overrides.insert_or_assign(base, word);
  set_form_field(call.game.field_edits, base, "ACBS/flags", ScriptValue::num(word));
  return number(0);
}

// Gives the plugin's position in the load order, ignoring case. There is none when no module state
// exists, when no own plugin is set, or when its name is not among the loaded ones.
std::optional<std::size_t> own_plugin_position(const Game& game) {
  const ExtenderModuleState* side = module_state_if(game);
  if (side == nullptr || side->own_plugin.empty()) return std::nullopt;
  const std::vector<std::string>& plugins = game.data.plugin_names;
  for (std::size_t i = 0; i < plugins.size(); ++i)
    if (iequals(plugins[i], side->own_plugin)) return i;
  return std::nullopt;
}

// The form named first, else the receiver.
std::optional<FormId> form_or_receiver(const PluginCall& call) { return call.form(0) ? call.form(0) : call.receiver; }

// The order of the tests matters: the data's own override index first, then run-time forms, then
// placed references. A form that none of them knows answers 0, which is also the index of the
// first plugin.
CommandResult form_override_index_of(const PluginCall& call) {
  const std::optional<FormId> form = form_or_receiver(call);
  if (!form) return number(0);
  if (const std::optional<std::uint8_t> index = form_override_index(call.game.data, *form)) return number(*index);
  // Run-time forms belong to no plugin.
  if (*form >= 0xFE000000u) return number(255);
  // The world data may be absent, so it is tested before it is used. For a placed reference the
  // top byte is the answer: 0x0A001234 gives 10.
  if (call.game.sim.world_data != nullptr && sim::placed_ref(*call.game.sim.world_data, *form) != nullptr)
    return number(*form >> 24);
  return number(0);
}

// Copies the receiver, but only borrows the arguments from the dispatch call.
PluginCall plugin_call(Game& game, const DispatchCall& call) { return PluginCall{game, call.receiver, call.args}; }

// ---- recipes, idles, sounds, flags and the load order ----

// The category commands and their subcategory twins.
template <bool Sub>
CommandResult recipe_category_get(Game& game, const DispatchCall& call) {
  // A missing recipe is looked up as form 0 instead of being refused first.
  const FormId recipe = plugin_call(game, call).form(0).value_or(0);
  return reference(recipe_category_of(game, recipe, Sub).value_or(0));
}

template <bool Sub>
CommandResult recipe_category_set(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<FormId> recipe = c.form(0), category = c.form(1);
  // The key pairs the recipe with 0 for the category or 1 for the subcategory, so setting one
  // leaves the other alone. Both forms must be given, or nothing is stored.
  if (recipe && category) module_state(game).recipe_categories.insert_or_assign({*recipe, Sub ? 1 : 0}, *category);
  return number(0);
}

CommandResult recipe_input_forms(Game& game, const DispatchCall& call) {
  const std::optional<FormId> recipe = plugin_call(game, call).form(0);
  const snap::RecipeData* record = recipe ? form_info_entry(game, *recipe) : nullptr;
  std::vector<ScriptValue> inputs;
  // A form without a recipe record still answers an array, an empty one, so a script can loop over
  // the result without a test.
  if (record != nullptr)
    for (const auto& input : record->pairs_a) inputs.push_back(ScriptValue::ref(input.id));
  return CommandResult{new_array_from_values_alt(game, std::move(inputs))};
}

CommandResult idle_anim_path_get(Game& game, const DispatchCall& call) {
  return idle_anim_path(plugin_call(game, call));
}

CommandResult idle_anim_path_set(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  // A missing or non-text second argument is stored as an empty path, because the text reader
  // returns an empty string for it.
  if (const std::optional<FormId> idle = c.form(0)) set_field(game, *idle, "MODL", ScriptValue::str(c.text(1)));
  return number(0);
}

CommandResult put_down_sound_get(Game& game, const DispatchCall& call) {
  return put_down_sound(plugin_call(game, call));
}

CommandResult pick_up_sound_set(Game& game, const DispatchCall& call) {
  return set_item_sound(plugin_call(game, call), true);
}

CommandResult put_down_sound_set(Game& game, const DispatchCall& call) {
  return set_item_sound(plugin_call(game, call), false);
}

CommandResult weapon_ranged(Game& game, const DispatchCall& call) { return is_weapon_ranged(plugin_call(game, call)); }

CommandResult ingestible_flag(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<FormId> item = c.form(0);
  const std::optional<double> mask = c.number(1);
  const std::optional<snap::IngestibleData> data = item ? ingestible_data(game, *item) : std::nullopt;
  // The mask must be a whole number from 1 to 4294967295. The range is tested first and in a form
  // that NaN fails, and a fraction such as 2.5 is refused by the truncation test.
  if (!data || !mask || !(*mask > 0 && *mask <= 4294967295.0) || std::trunc(*mask) != *mask) return number(0);
  // One shared bit is enough: flags 6 and mask 5 have bit 4 in common and answer 1, while flags 6
  // and mask 1 answer 0.
  return number((data->flags & saturate_cast<std::uint32_t>(*mask)) != 0 ? 1 : 0);
}

CommandResult has_base_flag(Game& game, const DispatchCall& call) {
  return actor_has_base_flag(plugin_call(game, call));
}

template <bool Set>
CommandResult base_flags_low(Game& game, const DispatchCall& call) {
  return actor_base_flags_low(plugin_call(game, call), Set);
}

CommandResult override_index(Game& game, const DispatchCall& call) {
  return form_override_index_of(plugin_call(game, call));
}

CommandResult form_overridden(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(plugin_call(game, call));
  if (!form) return number(0);
  // The comparison needs the own plugin's name from the module state, so without that state the
  // answer is 0.
  const ExtenderModuleState* side = module_state_if(game);
  return number(side != nullptr && is_form_overridden(game.data, *form, side->own_plugin) ? 1 : 0);
}

CommandResult self_mod_index(Game& game, const DispatchCall&) {
  // An unknown own plugin answers 0, the same number as a plugin in the first place of the load
  // order.
  return number(static_cast<double>(own_plugin_position(game).value_or(0)));
}

// ---- plugins, unique items, quests and arithmetic ----

CommandResult dll_loaded(Game& game, const DispatchCall& call) {
  // Lowered first so that the script may write the name in any case. A missing name becomes empty
  // text and matches no entry.
  const std::string plugin = ascii_lowercase(plugin_call(game, call).text(0));
  return number(std::find(std::begin(LOADED_PLUGINS), std::end(LOADED_PLUGINS), plugin) != std::end(LOADED_PLUGINS));
}

CommandResult item_unique(Game& game, const DispatchCall& call) {
  const std::optional<FormId> item = plugin_call(game, call).form(0);
  return number(item && is_item_unique(game, *item) ? 1 : 0);
}

CommandResult toggle_item_unique(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<FormId> form = c.form(0);
  if (!form) return number(0);
  // A missing or non-numeric second argument counts as off, so the command with just an item
  // removes the mark.
  const bool on = c.number(1).value_or(0) != 0;
  const FormId resolved = c.resolved(*form);
  std::vector<FormId> candidates;
  // A form list stands for its members, and any other form stands for itself. Members that are
  // lists themselves are not opened, and the type check below then skips them.
  if (is_form_list_form(resolved, game).is) {
    // Every member is marked: the run pays for the list, or nothing changes.
    if (!charge_work(game, form_list_work(game, resolved))) return number(0);
    for (const FormId member : form_list_members(game, resolved)) candidates.push_back(c.resolved(member));
  } else {
    candidates.push_back(resolved);
  }
  for (const FormId candidate : candidates) {
    // A clone is typed by the record it was made from. The mark still goes on the clone's own id,
    // so its source is not affected.
    const std::optional<std::string> type = record_type(game.data, clone_source(game, candidate));
    if (type != "WEAP" && type != "ARMO") continue;
    if (on) game.unique_items.insert(candidate);
    else game.unique_items.erase(candidate);
  }
  return number(0);
}

CommandResult quest_failed_of(Game& game, const DispatchCall& call) {
  const std::optional<FormId> quest = plugin_call(game, call).form(0);
  return number(quest && quest_failed(game, *quest) ? 1 : 0);
}

CommandResult nth_perk_entry_value2(Game&, const DispatchCall&) { return number(-1); }

CommandResult remap(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const double x = c.number(0).value_or(0), a = c.number(1).value_or(0), b = c.number(2).value_or(1),
               lo = c.number(3).value_or(0), hi = c.number(4).value_or(1);
  // Equal ends of the input range would divide by zero, so the low end of the output range is the
  // answer.
  if (b == a) return number(lo);
  // Maps a..b onto lo..hi in a straight line: 5 in 0..10 onto 100..200 gives 150. The input is not
  // clamped, so 15 gives 250.
  return number((hi - lo) * (x - a) / (b - a) + lo);
}

CommandResult vector3d_distance(Game&, const DispatchCall& call) {
  // The six numbers are two points, each as x, y, z. From 1, 2, 3 to 4, 6, 3 the differences are
  // 3, 4 and 0, and the distance is 5.
  const std::vector<double> v = numeric_args(call.args, 0, 6);
  const double dx = v[3] - v[0], dy = v[4] - v[1], dz = v[5] - v[2];
  return number(std::sqrt(dx * dx + dy * dy + dz * dz));
}

CommandResult apply_easing_command(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const double given = c.number(0).value_or(0);
  const double t = std::isnan(given) ? 0.0 : std::clamp(given, 0.0, 1.0);  // NaN is no point of the curve
  const std::string curve = c.text(1);
  // Without a curve name there is nothing to apply, and -1 tells the script so.
  if (curve.empty()) return number(-1);
  return number(apply_easing(t, curve, c.whole(2).value_or(0)));
}

// ---- record fields through the edit overlay ----

CommandResult biped_model_list_get(Game& game, const DispatchCall& call) {
  return field_ref(game, plugin_call(game, call).form(0), "BIPL");
}

CommandResult biped_model_list_set(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const FormTest armor = is_armor_form(c.form(0), game);
  if (!armor.is) return number(0);
  // The argument count, not the form, decides whether to clear. With the armour alone the list is
  // set to the null reference, while a second argument that is not a form list changes nothing.
  if (call.args.size() < 2) {
    set_field(game, armor.id, "BIPL", ScriptValue::ref(0));
  } else if (const FormTest list = is_form_list_form(c.form(1), game); list.is) {
    set_field(game, armor.id, "BIPL", ScriptValue::ref(list.id));
  }
  return number(0);
}

CommandResult activator_sound_activate(Game& game, const DispatchCall& call) {
  return field_ref(game, plugin_call(game, call).form(0), "VNAM");
}

CommandResult activator_sound_looping(Game& game, const DispatchCall& call) {
  return field_ref(game, plugin_call(game, call).form(0), "SNAM");
}

CommandResult activator_water_type_get(Game& game, const DispatchCall& call) {
  return field_ref(game, plugin_call(game, call).form(0), "WNAM");
}

CommandResult activator_water_type_set(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<FormId> activator = c.form(0), water = c.form(1);
  // Both forms are needed. Unlike the biped model list, leaving out the second one does not clear
  // the field.
  if (activator && water) set_field(game, *activator, "WNAM", ScriptValue::ref(*water));
  return number(0);
}

CommandResult weapon_first_person_model_get(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  // A slot index is required here, so leaving it out does not default to slot 0.
  if (call.args.size() < 2) return reference(0);
  const std::optional<std::string> tag = model_slot_tag(c.whole(1));
  if (!tag) return reference(0);
  return field_ref(game, c.form(0).value_or(0), *tag);
}

CommandResult weapon_first_person_model_set(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const FormTest weapon = is_weapon_form(c.form(0), game);
  const std::optional<std::string> tag = model_slot_tag(c.whole(1));
  if (!weapon.is || !tag) return number(0);
  // A weapon and slot alone clear the slot. A third argument must be a static form, and anything
  // else leaves the slot as it was.
  if (call.args.size() == 2) {
    set_field(game, weapon.id, *tag, ScriptValue::ref(0));
  } else if (const FormTest model = is_static_form(c.form(2), game); model.is) {
    set_field(game, weapon.id, *tag, ScriptValue::ref(model.id));
  }
  return number(0);
}

CommandResult repair_list_set(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<FormId> list = c.form(0);
  std::optional<FormId> item = c.form(1);
  // The list comes first and the item second, so the receiver can stand in for the item. It is
  // resolved here.
  if (!item && call.receiver) item = resolve_form_id(game, *call.receiver);
  if (list && item) set_field(game, *item, "REPL", ScriptValue::ref(*list));
  return number(0);
}

// getnpcheight, setnpcheight: both answer the height before the call.
template <bool Set>
CommandResult npc_height_command(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  // The setter's first argument is the height, which moves its actor to the second place.
  std::optional<FormId> target = c.form(Set ? 1 : 0);
  if (!target) target = call.receiver;
  if (target) target = c.resolved(*target);
  // Must be read before the store below, since a read afterwards would answer the new height.
  const double before = npc_height(game, target);
  // A missing or non-numeric height stores 1, the default scale.
  if (Set && target) set_field(game, *target, "NAM6", ScriptValue::num(c.number(0).value_or(1.0)));
  return number(before);
}

CommandResult clear_armor_alt_texture(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<double> slot = c.number(1);
  const bool valid = c.form(0) && slot && *slot >= 1 && *slot <= 4 && c.number(2) == -1.0;
  return number(valid ? 1 : 0);
}

// setequipmentslotsmask, setequipmentbipedmask: the biped mask is the
// armour's general flags, the slots mask its biped flags.
template <bool Biped>
CommandResult equipment_mask_set(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  std::optional<FormId> target = c.form(1);
  if (!target && call.receiver) target = resolve_form_id(game, *call.receiver);
  if (!target) return number(0);
  const std::optional<double> x = c.number(0);
  // A negative mask becomes 0, a missing one counts as 0, and one too large for 32 bits saturates.
  const std::uint32_t mask = x ? saturate_cast<std::uint32_t>(std::max(*x, 0.0)) : 0;
  // Forms with an armour record go through the armour setters. Others get the matching BMDT field
  // in the overlay instead, so the command still stores the mask for them.
  if (is_armor_record(game, *target)) {
    if (Biped) set_armor_general_flags(game, *target, mask);
    else set_armor_biped_flags(game, *target, mask);
  } else {
    set_form_field(game.field_edits, *target, Biped ? "BMDT/general_flags" : "BMDT/biped_flags",
                   ScriptValue::num(mask));
  }
  return number(0);
}

CommandResult race_flag(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<ScriptValue> v = get_form_field(game, c.form(0).value_or(0), "DATA", "flags");
  const std::optional<double> x = v ? value_as_number(*v) : std::nullopt;
  const std::uint64_t flags = x ? flags_u64(*x) : 0;
  const std::optional<double> bit = c.number(1);
  // Refuses a missing bit number, NaN and anything outside 0 to 31 before the shift.
  if (!bit || !(*bit >= 0 && *bit < 32)) return number(0);
  // Answers the value of the bit, not 1: flags 6 with bit 2 give 4, and with bit 0 give 0. The
  // shift is done in 64 bits, so bit 31 stays positive.
  return number(static_cast<double>(flags & (std::uint64_t{1} << saturate_cast<unsigned>(*bit))));
}

CommandResult default_message_time(Game& game, const DispatchCall&) {
  // The game's own setting wins when there is one. Otherwise the answer is the default of two
  // seconds.
  return number(game.default_message_time.value_or(DEFAULT_MESSAGE_SECONDS));
}

CommandResult equipped_weapon_type(Game& game, const DispatchCall& call) {
  // Without a receiver the question is about the player. An empty hand answers 0, as does a weapon
  // whose animation type cannot be read as a number.
  const std::optional<FormId> weapon = has_equipped_weapon(game, call.receiver.value_or(PLAYER));
  if (!weapon) return number(0);
  const std::optional<ScriptValue> v = get_form_field(game, *weapon, "DNAM", "animation_type");
  const std::optional<double> x = v ? value_as_number(*v) : std::nullopt;
  return number(x.value_or(0));
}

// ---- form lists ----

CommandResult list_add_array(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  std::vector<FormId> ids;
  // Anything but a held array leaves the ids empty. The call still goes on to add_to_list, which
  // answers 1 if the list and index are valid.
  if (const script::ArrayEntry* array = held_array(game, c.arg(1))) ids = array_form_ids(array->entries);
  return add_to_list(c, std::move(ids));
}

CommandResult list_add_list(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<FormId> source = c.form(1);
  // Copying the source costs work of its own, so it is paid for before the members are read.
  // add_to_list then charges again for the target list and the number of ids added.
  if (source && !charge_work(game, form_list_work(game, *source))) return number(0);
  return add_to_list(c, source ? form_list_members(game, *source) : std::vector<FormId>{});
}

CommandResult remove_form_from_form_list(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const std::optional<FormId> list = c.form(0), form = c.form(1);
  // The value -1 stands for every refusal, since 0 is a real position in the list.
  if (!list || !form) return number(-1);
  if (!charge_work(game, form_list_work(game, *list))) return number(-1);
  std::vector<FormId> members = form_list_members(game, *list);
  const auto at = std::find(members.begin(), members.end(), *form);
  if (at == members.end()) return number(-1);
  // Taken before the erase, which invalidates the iterator. The answer is the position the form
  // had: removing B from A, B, C gives 1.
  const auto position = at - members.begin();
  members.erase(at);
  if (auto added = game.form_lists.find(*list); added != game.form_lists.end()) std::erase(added->second, *form);
  form_list_mut(game, *list) = std::move(members);
  return number(static_cast<double>(position));
}

CommandResult sort_forms_by_type(Game& game, const DispatchCall& call) {
  const PluginCall c = plugin_call(game, call);
  const ScriptValue* forms = c.arg(0);
  const ScriptValue* types = c.arg(1);
  // Two arrays are required, and otherwise the answer is the number 0 and not an array. An array
  // without elements passes and gives an array result.
  if (forms == nullptr || types == nullptr || !forms->is_array() || !types->is_array()) return number(0);
  std::vector<FormId> ids;
  if (const script::ArrayEntry* a = held_array(game, forms)) ids = array_form_ids(a->entries);
  std::vector<std::int32_t> wanted;
  if (const script::ArrayEntry* a = held_array(game, types)) wanted = array_int_values(a->entries);
  // Each form is matched against each type given, at the run's cost.
  if (!charge_work(game, ids.size() * (wanted.size() + 1))) return number(0);
  std::vector<ScriptValue> out;
  // One pass for each type groups the result in the order the types were given. The forms of other
  // types follow at the end, so none is dropped for lacking a listed type.
  for (const std::int32_t type : wanted) collect_forms_of_type(game, ids, type, out);
  collect_forms_of_other_types(game, ids, wanted, out);
  return CommandResult{new_array_from_values(game, std::move(out))};
}

// The one place that ties a script name to its handler. Names are written in lower case. Getter
// and setter pairs that share a template differ only in its argument, so a swapped true and false
// would exchange the two commands without a compile error.
constexpr ModuleCommand COMMANDS[] = {
    {"isdllloaded", dll_loaded},
    {"isitemunique", item_unique},
    {"toggleitemunique", toggle_item_unique},
    {"getquestfailed", quest_failed_of},
    {"getnthperkentryvalue2", nth_perk_entry_value2},
    {"setnthperkentryvalue2", nth_perk_entry_value2},
    {"remap", remap},
    {"getvector3ddistance", vector3d_distance},
    {"applyeasing", apply_easing_command},
    {"getbipedmodellist", biped_model_list_get},
    {"setbipedmodellist", biped_model_list_set},
    {"getactivatorsoundactivate", activator_sound_activate},
    {"getactivatorsoundlooping", activator_sound_looping},
    {"getactivatorwatertype", activator_water_type_get},
    {"setactivatorwatertype", activator_water_type_set},
    {"getweapon1stpersonmodel", weapon_first_person_model_get},
    {"setweapon1stpersonmodel", weapon_first_person_model_set},
    {"setrepairlist", repair_list_set},
    {"getnpcheight", npc_height_command<false>},
    {"setnpcheight", npc_height_command<true>},
    {"cleararmoralttexture", clear_armor_alt_texture},
    {"setequipmentslotsmask", equipment_mask_set<false>},
    {"setequipmentbipedmask", equipment_mask_set<true>},
    {"getraceflag", race_flag},
    {"getdefaultmessagetime", default_message_time},
    {"listaddarray", list_add_array},
    {"listaddlist", list_add_list},
    {"removeformfromformlist", remove_form_from_form_list},
    {"sortformsbytype", sort_forms_by_type},
    {"getequippedweapontype", equipped_weapon_type},
    {"getrecipecategory", recipe_category_get<false>},
    {"getrecipesubcategory", recipe_category_get<true>},
    {"setrecipecategory", recipe_category_set<false>},
    {"setrecipesubcategory", recipe_category_set<true>},
    {"getrecipeinputforms", recipe_input_forms},
    {"getidleanimpath", idle_anim_path_get},
    {"setidleanimpath", idle_anim_path_set},
    {"getputdownsound", put_down_sound_get},
    {"setpickupsound", pick_up_sound_set},
    {"setputdownsound", put_down_sound_set},
    {"isweaponranged", weapon_ranged},
    {"getingestibleflag", ingestible_flag},
    {"actorhasbaseflag", has_base_flag},
    {"getactorbaseflagslow", base_flags_low<false>},
    {"setactorbaseflagslow", base_flags_low<true>},
    {"getformoverrideindex", override_index},
    {"isformoverridden", form_overridden},
    {"getselfmodindex", self_mod_index},
    {"stopidle", plugin_actor::stop_idle},
    {"forcestopidle", plugin_actor::force_stop_idle},
    {"forceplayidle", plugin_actor::force_play_idle},
    {"getplayedidle", plugin_actor::played_idle},
    {"isanimplayingex", plugin_actor::anim_playing_ex},
    {"isaiming", plugin_actor::aiming},
    {"isblockingoraiming", plugin_actor::aiming},
    {"setalwaysrun", plugin_actor::always_run_set},
    {"getalwaysrun", plugin_actor::always_run_get},
    {"rewardxpexact", plugin_actor::reward_xp_exact},
    {"hasperkrank", plugin_actor::perk_rank},
    {"getisplayeroverencumbered", plugin_actor::player_over_encumbered},
    {"getactorvaluealt", plugin_actor::actor_value_alt},
    {"getthresholdedactorvalue", plugin_actor::thresholded_actor_value},
    {"basegetitemcount", plugin_actor::base_get_item_count},
    {"getequippeddata", plugin_actor::equipped_data_of},
    {"getnounequip", plugin_actor::no_unequip_of},
    {"getmapmarkername", plugin_actor::map_marker_name_get},
    {"setmapmarkername", plugin_actor::map_marker_name_set},
    {"getmapmarkerrep", plugin_actor::map_marker_rep_get},
    {"setmapmarkerrep", plugin_actor::map_marker_rep_set},
    {"setjohnnyonstartquesteventhandler", plugin_actor::start_quest_handler},
    {"setjohnnyonstopquesteventhandler", plugin_actor::stop_quest_handler},
    {"setonactorvaluechangeeventhandler", plugin_actor::actor_value_change_handler},
};
// Packed at compile time from the same table, so the published names follow any change to the
// entries above.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// The initializer must be a constant expression, or this does not compile. The names are therefore
// ready before any code that runs at start-up.
constinit const CommandNames NVSE_PLUGINS_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_plugins_command_list() { return COMMANDS; }

CommandResult nvse_plugins_commands(Game& game, const DispatchCall& call) {
  // Runs the same table that the name list and nvse_plugins_command_list expose, so a new entry in
  // it reaches all three.
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
