/*
 * Reads and edits cells, water, magic effects, weapons, body parts, idles and actor bases for
 * script commands. A call enters at nvse_jip8_commands and reaches the function paired with its
 * name in COMMANDS, which does the work itself or passes the arguments to a shared helper.
 * Arguments are checked before anything is written, and setters answer 0 whether or not they
 * wrote, so a script learns the outcome by reading back. Record fields are written through store;
 * base effect flags and scripts, spell lists, water effects and excluded combat actions live in
 * separate tables reached from the game.
 */
#include "ziz/game/extender/nvse_jip8/nvse_jip8.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/jip_record_edits.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/jip_shared/body_parts.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/extender/jip_shared/weapon_mods.hpp"
#include "ziz/game/rules/magic_item_flags.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// The largest finite 32-bit float, written as a double.
constexpr double FLOAT_MAX = 3.4028234663852886e38;
// Bit in the ACBS flags saying that the raw level field holds a multiplier times 1000 instead of a
// level. leveling_field and set_leveling_data must both test it, or a value would not read back as
// it was set.
constexpr std::uint32_t PC_LEVEL_MULT = 0x80;

using answers::number, answers::text, answers::reference;

using readers::number_arg, readers::finite_arg, readers::integer_arg, readers::nonzero, readers::text_arg;
// A bit index is a whole number in range.
std::optional<std::uint32_t> bit_arg(Args args, std::size_t i, std::uint32_t last) {
  const std::optional<double> n = number_arg(args, i);
  // NaN is refused by the first comparison, since it never equals itself, and infinity by the
  // range test. That leaves the conversion below with a whole number from 0 to last.
  if (!n || std::trunc(*n) != *n || *n < 0 || *n > last) return std::nullopt;
  return saturate_cast<std::uint32_t>(*n);
}
// Keeps a finite double within what a float can hold: 1e39 becomes FLOAT_MAX. NaN would pass
// through unchanged, so callers hand in values that came from finite_arg.
double clamp_float(double x) { return std::clamp(x, -FLOAT_MAX, FLOAT_MAX); }

// Reads argument i as a form and tests its record type in one step. Callers look at the result's
// is before they rely on its id.
FormTest typed(const Game& game, Args args, std::size_t i, std::string_view type) {
  return form_has_type_resolved(game, arg_form_id(args, i), type);
}

// The one route by which this code writes a record field; the tag names the subrecord and the path
// a field within it. An empty path is used for tags handled as a single value, such as MODL or
// VNAM.
void store(Game& game, FormId form, std::string_view tag, std::string_view path, ScriptValue v) {
  set_form_field_text(game, form, tag, path, std::move(v));
}
void store_number(Game& game, FormId form, std::string_view tag, std::string_view path, double x) {
  store(game, form, tag, path, ScriptValue::num(x));
}
double field(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  return form_field_as_number(game, form, tag, path);
}
// Changes one bit and keeps the others: bit 1 on turns 5 into 7, bit 0 off turns 7 into 6. The bit
// must be below 64, which holds because callers limit it to 31 or less through bit_arg.
std::uint64_t with_bit(std::uint64_t word, std::uint32_t bit, bool on) {
  return on ? word | (std::uint64_t{1} << bit) : word & ~(std::uint64_t{1} << bit);
}

// ---- cells and water ----

// Codes 2 to 50 are DNAM fields; 9 and 15 name none.
constexpr std::array<std::string_view, WATER_TRAIT_COUNT> WATER_TRAITS{
    "opacity", "flags", "unknown_0", "unknown_1", "unknown_2", "unknown_3", "sun_power", "reflectivity_amount",
    "fresnel_amount", "", "above_fog_near", "above_fog_far", "shallow_color", "deep_color", "reflection_color", "",
    "rain_force", "rain_velocity", "rain_falloff", "rain_dampner", "displacement_starting_size",
    "displacement_force", "displacement_velocity", "displacement_falloff", "displacement_dampner",
    "rain_starting_size", "noise_normals_scale", "noise_layer1_wind_direction", "noise_layer2_wind_direction",
    "noise_layer3_wind_direction", "noise_layer1_wind_speed", "noise_layer2_wind_speed", "noise_layer3_wind_speed",
    "noise_depth_falloff_start", "noise_depth_falloff_end", "above_fog_amount", "noise_normals_uv_scale",
    "under_fog_amount", "under_fog_near", "under_fog_far", "distortion_amount", "shininess",
    "reflection_hdr_multiplier", "light_radius", "light_brightness", "noise_layer1_uv_scale",
    "noise_layer2_uv_scale", "noise_layer3_uv_scale", "noise_layer1_amplitude", "noise_layer2_amplitude",
    "noise_layer3_amplitude"};

// Turns argument 1 into an index that is valid for WATER_TRAITS. Codes outside the table and the
// two unnamed entries give nothing, so callers may index with the result unchecked.
std::optional<std::size_t> water_code(Args args) {
  const std::optional<std::int64_t> code = integer_arg(args, 1);
  if (!code || *code < 0 || *code >= static_cast<std::int64_t>(WATER_TRAIT_COUNT)) return std::nullopt;
  if (WATER_TRAITS[static_cast<std::size_t>(*code)].empty()) return std::nullopt;
  return static_cast<std::size_t>(*code);
}
// Goes by the name's ending, which picks out codes 12, 13 and 14. A new table entry ending in
// _color would be packed and unpacked as three components too.
bool is_color(std::string_view name) { return name.ends_with("_color"); }

// Serves both the getter and the setter so that they agree on where a trait is kept. A form that
// isn't water or a code without a trait answers 0 in either direction.
CommandResult water_trait(Game& game, Args args, bool set) {
  const FormTest water = typed(game, args, 0, "WATR");
  const std::optional<std::size_t> code = water_code(args);
  if (!water.is || !code) return number(0);
  const std::string_view name = WATER_TRAITS[*code];
  // Opacity and flags are whole subrecords of their own, hence the empty path; the other codes are
  // named fields inside DNAM.
  const std::string_view tag = *code == 0 ? "ANAM" : *code == 1 ? "FNAM" : "DNAM";
  const std::string_view path = *code <= 1 ? "" : name;
  const std::string red = fmt::format("{}.red", name), green = fmt::format("{}.green", name),
                    blue = fmt::format("{}.blue", name);
  if (!set) {
    if (!is_color(name)) return number(field(game, water.id, tag, path));
    auto byte = [&](std::string_view c) {
      return static_cast<double>(flags_u64(color_component(game, water.id, name, c)) & 0xFF);
    };
    // A colour is one decimal number with three digits for each component: red 12, green 34 and
    // blue 56 give 12034056. The mask above keeps each component below 256, so none spills into
    // its neighbour.
    return number(byte("red") * 1000000 + byte("green") * 1000 + byte("blue"));
  }
  const std::optional<double> v = finite_arg(args, 2);
  if (!v) return number(0);
  if (*code <= 1) {
    // The fraction is dropped before the range test, so 255.9 is stored as 255, while 256 leaves
    // the field as it was.
    const double whole = std::trunc(*v);
    if (whole >= 0 && whole <= 255) store_number(game, water.id, tag, path, whole);
  } else if (is_color(name)) {
    // Checked before the conversion to an unsigned number, since a negative value has no place
    // there.
    if (*v < 0 || *v > 255255255) return number(0);
    const auto packed = saturate_cast<std::uint64_t>(*v);
    // Undoes the getter's packing: 12034056 splits into 12, 34 and 56. Three digits can hold up to
    // 999, so the remainder by 256 brings each part into a byte; a green of 300 is stored as 44.
    store_number(game, water.id, tag, red, static_cast<double>(packed / 1000000 % 256));
    store_number(game, water.id, tag, green, static_cast<double>(packed / 1000 % 1000 % 256));
    store_number(game, water.id, tag, blue, static_cast<double>(packed % 1000 % 256));
  } else {
    store_number(game, water.id, tag, path, clamp_float(*v));
  }
  return number(0);
}

// Reads the whole flag word, changes one bit and writes the word back, so the cell's other flags
// survive.
CommandResult set_cell_flag(Game& game, Args args) {
  const FormTest cell = typed(game, args, 0, "CELL");
  const std::optional<std::uint32_t> flag = bit_arg(args, 1, 16);
  if (!cell.is || !flag) return number(0);
  // Flags 8 on are the lighting-template flags.
  const std::string_view tag = *flag <= 7 ? "DATA" : "LNAM";
  // The second word starts again at bit 0: flag 10 is bit 2 of LNAM, and the highest flag, 16, is
  // bit 8.
  const std::uint32_t bit = *flag <= 7 ? *flag : *flag - 8;
  const std::uint64_t word = with_bit(flags_u64(field(game, cell.id, tag, "")), bit, nonzero(args, 2));
  store_number(game, cell.id, tag, "", static_cast<double>(word));
  return number(0);
}

// ---- magic items and base effects ----

CommandResult set_effect_flag(Game& game, Args args) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, 7);
  if (!item || !bit) return number(0);
  const bool spell = form_has_type_resolved(game, item, "SPEL").is;
  if (!spell && !is_ingestible_form(item, game).is && !form_has_type_resolved(game, item, "ENCH").is)
    return number(0);
  const std::uint64_t flags = with_bit(magic_item_flags(game, *item), *bit, nonzero(args, 2));
  // Spells keep their flags in SPIT, the other two kinds in ENIT. Writing to the wrong tag would
  // put the edit in a field that kind of item doesn't use.
  store_number(game, *item, spell ? "SPIT" : "ENIT", "flags", static_cast<double>(flags));
  return number(0);
}

// Unlike set_effect_flag, this keeps the result in effect_flag_overrides as a complete 32-bit
// word. Starting from base_effect_flags lets a second call build on the first where that word
// already reflects an override.
CommandResult set_base_effect_flag(Game& game, Args args) {
  const FormTest effect = is_base_effect_form(arg_form_id(args, 0), game);
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, 31);
  if (!effect.is || !bit) return number(0);
  const auto flags = static_cast<std::uint32_t>(with_bit(base_effect_flags(game, effect.id), *bit, nonzero(args, 2)));
  game.effect_flag_overrides.insert_or_assign(effect.id, flags);
  return number(0);
}

// Takes a copy of the base's current spell list, edits it and stores the entire list as that
// base's override. Argument 0 is the spell; the actor base comes from argument 1 or the reference
// the script named.
CommandResult actor_effect_list_edit(Game& game, Args args, std::optional<FormId> explicit_receiver, bool add) {
  const FormTest effect = typed(game, args, 0, "SPEL");
  const ActorBaseArg base = arg_actor_base(args, explicit_receiver, game, 1);
  if (!effect.is || !base.pass) return number(0);
  std::vector<FormId> list = spell_list_ids(game, base.base);
  if (add) {
    // Adding a spell that is already listed ends here, so the list gains no duplicate and no
    // override is made for a change that did nothing.
    if (std::ranges::find(list, effect.id) != list.end()) return number(0);
    list.push_back(effect.id);
  } else if (std::erase(list, effect.id) == 0) {
    // Nothing was erased, so the spell wasn't on the list and the base is left without a new
    // override. When it is present, std::erase drops all its occurrences.
    return number(0);
  }
  game.spell_list_overrides.insert_or_assign(base.base, std::move(list));
  return number(0);
}

// ---- weapons ----

CommandResult set_weapon_clamped(Game& game, Args args, std::size_t value_index, std::string_view tag,
                                 std::string_view path, double high) {
  // Shared by the weapon setters whose value is a small whole number from 0 to high; they differ
  // in tag, path and limit.
  const FormTest weapon = typed(game, args, 0, "WEAP");
  const std::optional<double> v = finite_arg(args, value_index);
  // Out-of-range values are held to the nearest end instead of being refused, and a fraction is
  // dropped: with a limit of 3, 7 stores 3, 1.9 stores 1 and -4 stores 0.
  if (weapon.is && v) store_number(game, weapon.id, tag, path, std::trunc(std::clamp(*v, 0.0, high)));
  return number(0);
}

// Mod slots count from 1 to 3, matching the digit in the field names that weapon_mod_edit builds.
std::optional<std::uint32_t> mod_slot(Args args) {
  const std::optional<std::int64_t> slot = integer_arg(args, 1);
  if (!slot || *slot < 1 || *slot > 3) return std::nullopt;
  return static_cast<std::uint32_t>(*slot);
}

// Edits one mod slot of a weapon; which picks the property: 0 the mod item, 1 its value, anything
// else its effect. The slot number becomes part of the tag or path, so slot 2 writes WMI2,
// value_a_mod2 or effect_mod2.
CommandResult weapon_mod_edit(Game& game, Args args, std::size_t which) {
  const FormTest weapon = typed(game, args, 0, "WEAP");
  const std::optional<std::uint32_t> slot = mod_slot(args);
  if (!weapon.is || !slot) return number(0);
  if (which == 0) {
    const FormTest mod = is_item_mod_form(arg_form_id(args, 2), game);
    // A form that is no item mod, or none at all, stores the null form, which empties the slot.
    // The value and effect branches instead leave the field alone when their argument is unusable.
    store(game, weapon.id, fmt::format("WMI{}", *slot), "", ScriptValue::ref(mod.is ? mod.id : 0));
  } else if (which == 1) {
    if (const std::optional<double> v = finite_arg(args, 2))
      store_number(game, weapon.id, "DNAM", fmt::format("value_a_mod{}", *slot), clamp_float(*v));
  } else {
    const std::optional<std::int64_t> kind = integer_arg(args, 2);
    // An effect kind outside 1 to 16 is ignored, not clamped, because the nearest kind would be a
    // different effect.
    if (kind && *kind >= 1 && *kind <= 16)
      store_number(game, weapon.id, "DNAM", fmt::format("effect_mod{}", *slot), static_cast<double>(*kind));
  }
  return number(0);
}

// Asks about the weapon form and answers with the number of the slot that has the mod type, or 0.
// A script can use the answer as a truth value or as a slot.
CommandResult weapon_has_mod(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  const std::optional<double> type = number_arg(args, 1);
  // Written as a negated comparison so that NaN is refused as well; testing for less than 1 would
  // let it through.
  if (!form || !type || !(*type >= 1)) return number(0);
  // A form that doesn't resolve is tried as it stands, and the type test on the next line has the
  // last word.
  const FormId weapon = resolve_form_id(game, *form).value_or(*form);
  if (!form_has_type_resolved(game, weapon, "WEAP").is) return number(0);
  const ModSlot slot = weapon_has_mod_type(game, *type, weapon);
  return number(slot.found ? slot.slot : 0);
}

// Looks at the weapon the receiver has equipped and at the mods fitted to that very stack, where
// weapon_has_mod asks about the form alone. The answer is just 1 or 0, not a slot.
CommandResult equipped_weapon_has_mod(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<double> type = number_arg(args, 0);
  if (!receiver || !type || !(*type >= 1)) return number(0);
  const std::optional<FormId> weapon = has_equipped_weapon(game, *receiver);
  if (!weapon) return number(0);
  // The mod flags belong to the equipped stack in the actor's inventory, since two copies of one
  // weapon can carry different mods.
  const std::uint8_t installed = equipped_stack_mod_flags(sim::inventory_mut(game.sim, *receiver), *weapon);
  return number(installed_mod_has_type(installed, game, *weapon, *type, 1, 3) ? 1 : 0);
}

// ---- body parts, idles, actor bases ----

CommandResult body_part_text(Game& game, Args args, std::string_view tag, std::size_t text_index, bool set) {
  // Reads or writes one text field of a body part; tag picks the field and set the direction.
  // text_index matters to the setter alone.
  const FormTest data = typed(game, args, 0, "BPTD");
  const std::optional<std::int64_t> part = integer_arg(args, 1);
  if (!set) {
    // The getter's failure value is empty text, so a script that expects a string gets one even
    // for a bad part number.
    if (!data.is || !part) return text("");
    return text(body_part_field(game, data.id, *part, tag).value_or(""));
  }
  const std::optional<std::string> value = text_arg(args, text_index);
  // The part must exist before it can be edited. It is looked up on the form a clone was made
  // from, while the edit below is stored under the clone's own id and so doesn't touch its source.
  if (!data.is || !part || !value || !body_part_fields(game.data, clone_source(game, data.id), *part)) return number(0);
  // The part number goes into the tag to keep the edits of different parts apart: part 3 is stored
  // under BPTD#3.
  store(game, data.id, fmt::format("BPTD#{}", *part), tag, ScriptValue::str(*value));
  return number(0);
}

// Code 0 is the level, 1 the lowest and 2 the highest calculated level; other codes answer 0. With
// the multiplier flag set, a raw 1500 reads as 1.5, without it as 1500.
double leveling_field(const Game& game, FormId base, std::int64_t code) {
  if (code == 0) {
    const double raw = field(game, base, "ACBS", "level_or_level_mult_raw");
    return (flags_u64(field(game, base, "ACBS", "flags")) & PC_LEVEL_MULT) != 0 ? raw / 1000 : raw;
  }
  if (code == 1) return field(game, base, "ACBS", "calc_min");
  if (code == 2) return field(game, base, "ACBS", "calc_max");
  return 0;
}

// The counterpart of leveling_field. The value is argument 1, which moves the optional actor base
// to argument 2.
CommandResult set_leveling_data(Game& game, Args args, std::optional<FormId> explicit_receiver) {
  const std::optional<std::int64_t> code = integer_arg(args, 0);
  const std::optional<double> value = finite_arg(args, 1);
  const ActorBaseArg base = arg_actor_base(args, explicit_receiver, game, 2);
  if (!code || *code < 0 || *code > 2 || !value || !base.pass) return number(0);
  double v = *value;
  // Scaled before rounding, so that the thousandths of a multiplier survive: 1.25 becomes 1250
  // instead of 1.
  if (*code == 0 && (flags_u64(field(game, base.base, "ACBS", "flags")) & PC_LEVEL_MULT) != 0) v *= 1000;
  // Each of the three fields is held to 0..65535, so a multiplier of 70 is stored as 65535 and
  // reads back as 65.535.
  v = std::clamp(std::round(v), 0.0, 65535.0);
  // The highest level may not fall below the stored lowest: with calc_min at 10, a request for 5
  // stores 10.
  if (*code == 2) v = std::max(v, field(game, base.base, "ACBS", "calc_min"));
  // Indexed by the code, which the check above has already limited to 0, 1 or 2.
  static constexpr std::array<std::string_view, 3> PATHS{"level_or_level_mult_raw", "calc_min", "calc_max"};
  store_number(game, base.base, "ACBS", PATHS[static_cast<std::size_t>(*code)], v);
  return number(0);
}

// Answers the rank a base holds in a faction, taking a rank set by script before the one in the
// game data. A base outside the faction gives -1, while unusable arguments give 0.
CommandResult base_faction_rank(Game& game, Args args, std::optional<FormId> explicit_receiver) {
  const std::optional<FormId> faction = arg_form_id(args, 0);
  const ActorBaseArg base = arg_actor_base(args, explicit_receiver, game, 1);
  if (!faction || !base.pass) return number(0);
  // SetBaseFactionRank keeps the rank on the base the factions come from.
  const FormId source = template_base(game.data, base.base, TemplateAspect::Factions);
  // An override ends the search, so the record isn't consulted even if it lists the same faction
  // with another rank.
  if (const std::optional<std::int8_t> set = faction_rank_override(game, source, *faction)) return number(*set);
  auto record = game.data.actor_bases.find(source);
  if (record == game.data.actor_bases.end()) return number(-1);
  // The first entry for the faction decides. The rank is read as a signed byte, so a stored 255
  // comes out as -1.
  for (const snap::FactionRank& r : record->second.factions)
    if (r.faction == *faction) return number(static_cast<std::int8_t>(r.rank));
  return number(-1);
}

// Sets the model path of a creature or an NPC; type decides which of the two is accepted and
// whether a missing path has a default.
CommandResult set_skeleton(Game& game, Args args, std::string_view type) {
  const FormTest base = typed(game, args, 0, type);
  if (!base.is) return number(0);
  std::optional<std::string> path = text_arg(args, 1);
  // An NPC without a path argument goes back to the standard body for its sex, taken from a game
  // setting; bit 0 of the ACBS flags marks a female. For a creature the path stays unset and
  // nothing is written.
  if (!path && type == "NPC_") {
    const bool female = (flags_u64(field(game, base.id, "ACBS", "flags")) & 1) != 0;
    const snap::Setting* s = sim::game_setting(game.sim, female ? "sNPCModelFemale" : "sNPCModelMale");
    const std::string* setting = s != nullptr ? std::get_if<std::string>(s) : nullptr;
    // If the setting is missing or isn't text, an empty path is used, and it is still stored
    // below.
    path = setting != nullptr ? *setting : std::string();
  }
  if (path) store(game, base.id, "MODL", "", ScriptValue::str(*path));
  return number(0);
}

// The reference the script wrote before the command, if it wrote one.
std::optional<FormId> named_receiver(const DispatchCall& call) {
  // Commands on actor bases and get_in_faction_list take their actor from here; the
  // equipped-weapon and combat-action commands use call.receiver instead.
  return call.explicit_receiver ? std::optional<FormId>(call.explicit_ref) : std::nullopt;
}

// Small adapters like this one give the helpers the single signature that the command table
// requires.
CommandResult set_cell_flag_command(Game& game, const DispatchCall& call) {
  return set_cell_flag(game, call.args);
}

CommandResult set_cell_water_form(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest cell = typed(game, args, 0, "CELL");
  const FormTest water = typed(game, args, 1, "WATR");
  // A second argument that isn't water leaves the cell unchanged. Leaving the argument out
  // altogether is allowed and still reaches the store.
  if (cell.is && (water.is || args.size() < 2)) store(game, cell.id, "XCWT", "", ScriptValue::ref(water.id));
  return number(0);
}

CommandResult get_water_trait(Game& game, const DispatchCall& call) {
  return water_trait(game, call.args, false);
}

CommandResult set_water_trait(Game& game, const DispatchCall& call) {
  return water_trait(game, call.args, true);
}

// Giving an effect records it for this water form, replacing an earlier one; giving none drops the
// override.
CommandResult set_water_form_effect(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest water = typed(game, args, 0, "WATR");
  if (!water.is) return number(0);
  if (const std::optional<FormId> effect = arg_form_id(args, 1))
    game.water_effect_overrides.insert_or_assign(water.id, *effect);
  else
    game.water_effect_overrides.erase(water.id);
  return number(0);
}

CommandResult set_effect_flag_command(Game& game, const DispatchCall& call) {
  return set_effect_flag(game, call.args);
}

CommandResult set_base_effect_flag_command(Game& game, const DispatchCall& call) {
  return set_base_effect_flag(game, call.args);
}

CommandResult get_base_effect_script(Game& game, const DispatchCall& call) {
  const FormTest effect = is_base_effect_form(arg_form_id(call.args, 0), game);
  return reference(effect.is ? base_effect_script(game, effect.id).value_or(0) : 0);
}

// Stricter than the getter above, which reads the script of any base effect: this one accepts a
// script effect alone and needs a script argument, so leaving it out doesn't clear the script.
CommandResult set_base_effect_script(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest effect = is_script_effect_form(arg_form_id(args, 0), game);
  const std::optional<FormId> script = arg_form_id(args, 1);
  if (effect.is && script) game.effect_script_overrides.insert_or_assign(effect.id, *script);
  return number(0);
}

CommandResult add_base_effect_list_effect(Game& game, const DispatchCall& call) {
  return actor_effect_list_edit(game, call.args, named_receiver(call), true);
}

CommandResult remove_base_effect_list_effect(Game& game, const DispatchCall& call) {
  return actor_effect_list_edit(game, call.args, named_receiver(call), false);
}

// Ingestible data is looked up just for an ALCH form; another form, or one without such data,
// answers 0.
CommandResult get_addiction_chance(Game& game, const DispatchCall& call) {
  const FormTest item = typed(game, call.args, 0, "ALCH");
  const std::optional<snap::IngestibleData> data = item.is ? ingestible_data(game, item.id) : std::nullopt;
  return number(data ? canonical_float(data->addiction_chance) : 0);
}

CommandResult set_addiction_chance(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest item = typed(game, args, 0, "ALCH");
  const std::optional<double> chance = finite_arg(args, 1);
  if (item.is && chance) store_number(game, item.id, "ENIT", "addiction_chance", clamp_float(*chance));
  return number(0);
}

CommandResult get_addiction_effect(Game& game, const DispatchCall& call) {
  const FormTest item = typed(game, call.args, 0, "ALCH");
  const std::optional<snap::IngestibleData> data = item.is ? ingestible_data(game, item.id) : std::nullopt;
  return reference(data ? data->withdrawal_effect.value_or(0) : 0);
}

// An effect has to be given; without one the stored withdrawal effect stays as it is.
CommandResult set_addiction_effect(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest item = typed(game, args, 0, "ALCH");
  const std::optional<FormId> effect = arg_form_id(args, 1);
  if (item.is && effect) store(game, item.id, "ENIT", "withdrawal_effect", ScriptValue::ref(*effect));
  return number(0);
}

CommandResult set_weapon_model(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest weapon = typed(game, args, 0, "WEAP");
  const std::optional<std::int64_t> index = integer_arg(args, 1);
  const std::optional<std::string> path = text_arg(args, 2);
  // Eight models can be set: index 0 is the weapon's own in MODL, and 1 to 7 go to MWD1 to MWD7,
  // so index 3 writes MWD3.
  if (!weapon.is || !index || *index < 0 || *index > 7 || !path) return number(0);
  store(game, weapon.id, *index == 0 ? std::string("MODL") : fmt::format("MWD{}", *index), "",
        ScriptValue::str(*path));
  return number(0);
}

CommandResult set_weapon_item_mod(Game& game, const DispatchCall& call) {
  return weapon_mod_edit(game, call.args, 0);
}

CommandResult set_weapon_item_mod_value(Game& game, const DispatchCall& call) {
  return weapon_mod_edit(game, call.args, 1);
}

CommandResult set_weapon_item_mod_effect(Game& game, const DispatchCall& call) {
  return weapon_mod_edit(game, call.args, 2);
}

CommandResult weapon_has_mod_type_command(Game& game, const DispatchCall& call) {
  return weapon_has_mod(game, call.args);
}

CommandResult equipped_weapon_has_mod_type(Game& game, const DispatchCall& call) {
  return equipped_weapon_has_mod(game, call.args, call.receiver);
}

CommandResult get_weapon_mod_reload_anim(Game& game, const DispatchCall& call) {
  const FormTest weapon = typed(game, call.args, 0, "WEAP");
  return number(weapon.is ? field(game, weapon.id, "DNAM", "reload_animation_mod") : 0);
}

CommandResult set_weapon_mod_reload_anim(Game& game, const DispatchCall& call) {
  return set_weapon_clamped(game, call.args, 1, "DNAM", "reload_animation_mod", 22);
}

CommandResult set_weapon_on_hit_setting(Game& game, const DispatchCall& call) {
  return set_weapon_clamped(game, call.args, 1, "DNAM", "on_hit", 3);
}

CommandResult set_weapon_semi_auto_fire_delay(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest weapon = typed(game, args, 0, "WEAP");
  const std::optional<double> delay = finite_arg(args, 2);
  if (weapon.is && delay)
    store_number(game, weapon.id, "DNAM",
                 nonzero(args, 1) ? "semi_automatic_fire_delay_max" : "semi_automatic_fire_delay_min",
                 clamp_float(*delay));
  return number(0);
}

CommandResult set_embedded_weapon_node(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest weapon = typed(game, args, 0, "WEAP");
  const std::optional<std::string> node = text_arg(args, 1);
  if (weapon.is && node) store(game, weapon.id, "NNAM", "", ScriptValue::str(*node));
  return number(0);
}

// The actor value is turned into its numeric code first, and one that can't be read leaves the
// weapon unchanged.
CommandResult set_embedded_weapon_av(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest weapon = typed(game, args, 0, "WEAP");
  const std::optional<std::uint16_t> code = actor_value_code_arg(game, args, 1);
  if (weapon.is && code) store_number(game, weapon.id, "DNAM", "embedded_weapon_actor_value", *code);
  return number(0);
}

CommandResult get_weapon_detection_sound_level(Game& game, const DispatchCall& call) {
  const FormTest weapon = typed(game, call.args, 0, "WEAP");
  return number(weapon.is ? field(game, weapon.id, "VNAM", "") : 0);
}

CommandResult set_weapon_detection_sound_level(Game& game, const DispatchCall& call) {
  return set_weapon_clamped(game, call.args, 1, "VNAM", "", 2);
}

// Links a creature to a set of body parts through PNAM. Both forms must have the right type, so a
// wrong second argument can't clear the existing link.
CommandResult set_body_part_data(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest creature = typed(game, args, 0, "CREA");
  const FormTest data = typed(game, args, 1, "BPTD");
  if (creature.is && data.is) store(game, creature.id, "PNAM", "", ScriptValue::ref(data.id));
  return number(0);
}

CommandResult set_body_part_name(Game& game, const DispatchCall& call) {
  return body_part_text(game, call.args, "BPTN", 2, true);
}

CommandResult get_body_part_replacement_model(Game& game, const DispatchCall& call) {
  return body_part_text(game, call.args, "NAM1", 2, false);
}

CommandResult set_body_part_replacement_model(Game& game, const DispatchCall& call) {
  return body_part_text(game, call.args, "NAM1", 2, true);
}

CommandResult get_idle_loop_times(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest idle = typed(game, args, 0, "IDLE");
  const std::optional<double> which = number_arg(args, 1);
  // Leaving out the selector or passing 0 asks for the shorter time. Any other selector, including
  // one that can't be read as a number, asks for loop_max.
  const bool min = args.size() < 2 || (which && *which == 0);
  return number(idle.is ? field(game, idle.id, "DATA", min ? "loop_min" : "loop_max") : 0);
}

CommandResult set_idle_loop_times(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest idle = typed(game, args, 0, "IDLE");
  if (!idle.is) return number(0);
  // The two times are handled independently: a missing or unusable one is skipped, and the other
  // is still written.
  if (const std::optional<double> v = finite_arg(args, 1)) store_number(game, idle.id, "DATA", "loop_min", *v);
  if (const std::optional<double> v = finite_arg(args, 2)) store_number(game, idle.id, "DATA", "loop_max", *v);
  return number(0);
}

// The actor base's template, else its death item.
template <bool Template>
CommandResult get_actor_template_or_death_item(Game& game, const DispatchCall& call) {
  // The template flag picks the lookup at compile time, giving one function per command. An actor
  // without a template answers the null form and doesn't fall back to its death item.
  const ActorBaseArg base = arg_actor_base(call.args, named_receiver(call), game, 0);
  if (!base.pass) return reference(0);
  const std::optional<FormId> form =
      Template ? actor_template_of(game, base.base) : death_item_of(game, base.base);
  return reference(form.value_or(0));
}

CommandResult set_death_item(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const ActorBaseArg base = arg_actor_base(args, named_receiver(call), game, 1);
  // A missing or unreadable item stores the null form, which removes the death item; only an
  // unusable actor base leaves it alone.
  if (base.pass) store(game, base.base, "INAM", "", ScriptValue::ref(arg_form_id(args, 0).value_or(0)));
  return number(0);
}

CommandResult get_actor_leveling_data(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::int64_t> code = integer_arg(args, 0);
  const ActorBaseArg base = arg_actor_base(args, named_receiver(call), game, 1);
  return number(code && base.pass ? leveling_field(game, base.base, *code) : 0);
}

CommandResult set_actor_leveling_data(Game& game, const DispatchCall& call) {
  return set_leveling_data(game, call.args, named_receiver(call));
}

CommandResult get_base_faction_rank(Game& game, const DispatchCall& call) {
  return base_faction_rank(game, call.args, named_receiver(call));
}

// Answers 1 as soon as the actor holds a rank of 0 or more in one faction of the list. The script
// must have written the reference explicitly; otherwise the answer is 0.
CommandResult get_in_faction_list(Game& game, const DispatchCall& call) {
  const std::optional<FormId> explicit_receiver = named_receiver(call);
  const std::optional<FormId> list = arg_form_id(call.args, 0);
  if (!list || !explicit_receiver) return number(0);
  // The cost of walking the list is charged before the walk starts. When the budget refuses it,
  // the answer is 0, the same as for an actor in none of the factions.
  if (!charge_work(game, form_list_work(game, *list))) return number(0);
  for (const FormId faction : form_list_members(game, *list))
    if (faction_rank_of(game, *explicit_receiver, faction) >= 0) return number(1);
  return number(0);
}

// A base that can't be used is passed on as no base at all, leaving spell_list_count to settle the
// answer.
CommandResult get_num_actor_effects(Game& game, const DispatchCall& call) {
  const ActorBaseArg base = arg_actor_base(call.args, named_receiver(call), game, 0);
  return number(static_cast<double>(
      spell_list_count(base.pass ? std::optional<FormId>(base.base) : std::nullopt, game)));
}

// Counts from 0 and answers the null form past the end: in a list of three, 2 is the last valid
// index. It reads through spell_list_ids, the same source that the add and remove commands edit
// from.
CommandResult get_nth_actor_effect(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const ActorBaseArg base = arg_actor_base(args, named_receiver(call), game, 0);
  const std::optional<std::int64_t> n = integer_arg(args, 1);
  if (!base.pass || !n || *n < 0) return reference(0);
  const std::vector<FormId> list = spell_list_ids(game, base.base);
  // The index was found not negative above, so the unsigned comparison can't turn a negative
  // number into a huge one.
  return reference(static_cast<std::uint64_t>(*n) < list.size() ? list[static_cast<std::size_t>(*n)] : 0);
}

CommandResult set_cre_skeleton_model(Game& game, const DispatchCall& call) {
  return set_skeleton(game, call.args, "CREA");
}

CommandResult set_npc_skeleton_model(Game& game, const DispatchCall& call) {
  return set_skeleton(game, call.args, "NPC_");
}

// Looks the module state up with find and answers 0 when there is none, as it does for an actor
// without an entry.
CommandResult get_excluded_combat_actions(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  const JipRecordEdits* state = game.modules.find<JipRecordEdits>();
  if (!receiver || state == nullptr) return number(0);
  auto it = state->excluded_combat_actions.find(*receiver);
  return number(it == state->excluded_combat_actions.end() ? 0 : it->second);
}

CommandResult set_excluded_combat_actions(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  const std::optional<double> flags = finite_arg(call.args, 0);
  if (!receiver || !flags) return number(0);
  // Keeps the low 27 bits; higher ones are dropped without refusing the call.
  const auto bits = saturate_cast<std::uint32_t>(*flags) & 0x7FFFFFF;
  auto& table = jip_record_edits(game).excluded_combat_actions;
  // Zero is stored as no entry, which the getter also reports as 0, so the table holds just the
  // actors that have something excluded.
  if (bits == 0) table.erase(*receiver);
  else table.insert_or_assign(*receiver, bits);
  return number(0);
}

// Pairs each command name with its function. The packed names, the command list and the dispatcher
// are all taken from this table, so a new command needs one row here and nothing else in step with
// it.
constexpr ModuleCommand COMMANDS[] = {
    {"setcellflag", set_cell_flag_command},
    {"setcellwaterform", set_cell_water_form},
    {"getwatertrait", get_water_trait},
    {"setwatertrait", set_water_trait},
    {"setwaterformeffect", set_water_form_effect},
    {"seteffectflag", set_effect_flag_command},
    {"setbaseeffectflag", set_base_effect_flag_command},
    {"getbaseeffectscript", get_base_effect_script},
    {"setbaseeffectscript", set_base_effect_script},
    {"addbaseeffectlisteffect", add_base_effect_list_effect},
    {"removebaseeffectlisteffect", remove_base_effect_list_effect},
    {"getaddictionchance", get_addiction_chance},
    {"setaddictionchance", set_addiction_chance},
    {"getaddictioneffect", get_addiction_effect},
    {"setaddictioneffect", set_addiction_effect},
    {"setweaponmodel", set_weapon_model},
    {"setweaponitemmod", set_weapon_item_mod},
    {"setweaponitemmodvalue", set_weapon_item_mod_value},
    {"setweaponitemmodeffect", set_weapon_item_mod_effect},
    {"weaponhasmodtype", weapon_has_mod_type_command},
    {"equippedweaponhasmodtype", equipped_weapon_has_mod_type},
    {"getweaponmodreloadanim", get_weapon_mod_reload_anim},
    {"setweaponmodreloadanim", set_weapon_mod_reload_anim},
    {"setweapononhitsetting", set_weapon_on_hit_setting},
    {"setweaponsemiautofiredelay", set_weapon_semi_auto_fire_delay},
    {"setembeddedweaponnode", set_embedded_weapon_node},
    {"setembeddedweaponav", set_embedded_weapon_av},
    {"getweapondetectionsoundlevel", get_weapon_detection_sound_level},
    {"setweapondetectionsoundlevel", set_weapon_detection_sound_level},
    {"setbodypartdata", set_body_part_data},
    {"setbodypartname", set_body_part_name},
    {"getbodypartreplacementmodel", get_body_part_replacement_model},
    {"setbodypartreplacementmodel", set_body_part_replacement_model},
    {"getidlelooptimes", get_idle_loop_times},
    {"setidlelooptimes", set_idle_loop_times},
    {"getactortemplate", get_actor_template_or_death_item<true>},
    {"getdeathitem", get_actor_template_or_death_item<false>},
    {"setdeathitem", set_death_item},
    {"getactorlevelingdata", get_actor_leveling_data},
    {"setactorlevelingdata", set_actor_leveling_data},
    {"getbasefactionrank", get_base_faction_rank},
    {"getinfactionlist", get_in_faction_list},
    {"getnumactoreffects", get_num_actor_effects},
    {"getnthactoreffect", get_nth_actor_effect},
    {"setcreskeletonmodel", set_cre_skeleton_model},
    {"setnpcskeletonmodel", set_npc_skeleton_model},
    {"getexcludedcombatactions", get_excluded_combat_actions},
    {"setexcludedcombatactions", set_excluded_combat_actions},
};
// Packed at compile time, with the size worked out from the same table, so it follows when rows
// are added or removed.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);


}  // namespace

// constinit makes the compiler reject any start-up code here, so other static objects can use the
// names however their own initialisation is ordered.
constinit const CommandNames NVSE_JIP8_NAMES = PACKED.names();

// The span points at a constant with static storage, so it stays valid for the whole run of the
// program.
std::span<const ModuleCommand> nvse_jip8_command_list() { return COMMANDS; }

CommandResult nvse_jip8_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
