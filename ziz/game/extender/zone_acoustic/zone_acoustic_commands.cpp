/*
 * Answers the script commands for zones, acoustic spaces, VATS traits, interior lighting, the
 * animatable flag and message icons. run_listed_command looks a call up in COMMANDS and runs its
 * handler, which takes the form from the arguments or the receiver and checks its record type
 * where the field belongs to one type. Record fields are read through get_form_field and written
 * as edits into game.field_edits, while zones go into the two override maps of game.sim. A call
 * that fails its checks writes nothing and gets a zero, null or empty answer. Some handlers serve
 * both the get and the set name and tell them apart by the first letter of call.name.
 */
#include "ziz/game/extender/zone_acoustic/zone_acoustic_commands.hpp"

#include <array>
#include <map>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::reference;
using answers::text;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;


// Null stands both for a missing argument and for one that is not a number, so callers need a
// single test.
const ScriptValue::Num* num_at(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }

// The position is the script's trait code less one: code 3 reads "ap". Reordering the entries
// would change what scripts address.
constexpr std::array<std::string_view, 5> VATS_TRAITS{"skill", "dam_mult", "ap", "silent", "mod_required"};
// Here codes count from 0, so code 9 is "fog_color.red". A dot steps into a nested object of the
// field, and the colour endings also decide which values are masked on a set.
constexpr std::array<std::string_view, 16> INTERIOR_LIGHTING_TRAITS{
    "ambient_color.red",       "ambient_color.green",   "ambient_color.blue", "directional_color.red",
    "directional_color.green", "directional_color.blue", "directional_rotation_xy", "directional_rotation_z",
    "directional_fade",        "fog_color.red",          "fog_color.green",         "fog_color.blue",
    "fog_near",                "fog_far",                "fog_power",               "fog_clip_dist"};

// Argument 1 as a trait code; none when it is no number.
std::optional<std::int64_t> trait_code(Args args) {
  const auto* n = num_at(args, 1);
  if (n == nullptr) return std::nullopt;
  // The fraction is dropped, so 2.9 is code 2, and a number too large for the integer stays large
  // and fails the callers' range checks.
  return saturate_cast<std::int64_t>(n->value);
}
std::optional<std::string_view> vats_trait(Args args) {
  const std::optional<std::int64_t> code = trait_code(args);
  // Code 0 has to be refused before the subtraction below, which would turn it into a huge index.
  if (!code || *code < 1 || *code > 5) return std::nullopt;
  return VATS_TRAITS[static_cast<std::size_t>(*code - 1)];
}
std::optional<std::string_view> lighting_trait(Args args) {
  const std::optional<std::int64_t> code = trait_code(args);
  if (!code || *code < 0 || *code > 15) return std::nullopt;
  return INTERIOR_LIGHTING_TRAITS[static_cast<std::size_t>(*code)];
}

// The message icon is MIC2 only for an armour's female icon.
std::string icon_key(const Game& game, FormId form, Args args, std::size_t flag_at) {
  // Any value other than zero asks for the female icon, NaN included, since NaN compares unequal
  // to 0.
  const auto* female = num_at(args, flag_at);
  const bool mic2 = female != nullptr && female->value != 0 && record_type(game.data, form) == "ARMO";
  // The slash ends the field name with no subfield after it, the key form that edits are stored
  // under.
  return mic2 ? "MIC2/" : "MICO/";
}

// A given zone must be an encounter zone; no zone given leaves the key
// without one, which hides whatever zone the world gives it.
CommandResult set_zone(Game& game, std::map<FormId, std::optional<FormId>>& overrides, FormId key,
                       std::optional<FormId> zone) {
  // Refusing before the map is touched keeps an earlier override in force.
  if (zone && !game.sim.sim->encounter_zones.contains(*zone)) return number(0);
  // An entry holding no zone differs from a missing entry: the first hides the world's zone, the
  // second lets it through.
  overrides.insert_or_assign(key, zone);
  return number(1);
}

}  // namespace

std::optional<FormId> arg1_form_id(Args args) {
  if (args.size() < 2) return std::nullopt;
  return arg_form_id(args, 1);
}

double field_as_number(const std::optional<ScriptValue>& value) {
  if (!value) return 0;
  if (const auto* n = value->as_num()) return n->value;
  if (const auto* s = value->as_str()) {
    const std::string_view t = s->text;
    static constexpr std::string_view TRUE_TEXT = "true";
    // Checking the length first keeps the loop within the text and refuses longer ones such as
    // "true ".
    if (t.size() != 4) return 0;
    // Setting bit 0x20 folds an ASCII capital to lower case: 'T' is 0x54 and becomes 0x74, 't'.
    // Only the two cases of a letter can match it.
    for (std::size_t i = 0; i < 4; ++i)
      if ((t[i] | 0x20) != TRUE_TEXT[i]) return 0;
    return 1;
  }
  return 0;
}

namespace {

// The null reference is the answer for a form that is no cell, a cell without the field and a
// field that holds no reference.
CommandResult get_acoustic_space(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const FormTest cell = form_has_type(form, game.data, "CELL");

  if (!cell.is) return reference(0);
  const std::optional<ScriptValue> v = get_form_field(game, cell.id, "XCAS", "");
  const auto* r = v ? v->as_ref() : nullptr;
  return reference(r != nullptr ? r->id : 0);
}

CommandResult set_acoustic_space(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const FormTest cell = form_has_type(form, game.data, "CELL");

  // Without a usable second argument the null reference is stored, which hides the cell's own
  // acoustic space instead of bringing it back.
  if (cell.is) set_form_field(game.field_edits, cell.id, "XCAS/", ScriptValue::ref(arg1_form_id(call.args).value_or(0)));
  return number(0);
}

CommandResult get_ref_encounter_zone(Game& game, const DispatchCall& call) {
  if (!call.receiver) return reference(0);
  const auto& overrides = game.sim.ref_zone_overrides;
  // The override is asked first, and one that holds no zone answers 0 here without falling through
  // to the placed reference's own zone.
  if (auto it = overrides.find(*call.receiver); it != overrides.end()) return reference(it->second.value_or(0));
  const snap::PlacedRef* placed = sim::placed_ref(*game.sim.world_data, *call.receiver);
  return reference(placed != nullptr ? placed->extras->encounter_zone.value_or(0) : 0);
}

CommandResult set_ref_encounter_zone(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (!call.receiver) return number(0);
  // An argument that yields no form reaches set_zone as no zone, so it clears the reference's zone
  // and answers 1.
  return set_zone(game, game.sim.ref_zone_overrides, *call.receiver, form);
}

// The cell comes first and the zone second; with the zone left out, the cell is marked as having
// none.
CommandResult set_cell_encounter_zone(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const FormTest cell = form_has_type(form, game.data, "CELL");

  if (!cell.is) return number(0);
  return set_zone(game, game.sim.cell_zone_overrides, cell.id, arg1_form_id(call.args));
}

// Serves both the get and the set name. The type check and the trait code are shared, so a bad
// code answers 0 either way and a set with one stores nothing.
CommandResult get_weapon_vats_trait_numeric(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  const FormTest weapon = form_has_type(form, game.data, "WEAP");
  const std::optional<std::string_view> trait = vats_trait(call.args);
  if (!weapon.is || !trait) return number(0);
  if (call.name[0] == 'g') return number(field_as_number(get_form_field(game, weapon.id, "VATS", *trait)));
  // A missing or non-numeric value is stored as 0; it does not leave the trait as it was.
  const auto* value = num_at(call.args, 2);
  set_form_field(game.field_edits, weapon.id, field_key("VATS", *trait),
                 ScriptValue::num(value != nullptr ? value->value : 0));
  return number(0);
}

CommandResult get_imod_anim_a_table(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  const FormTest imod = form_has_type(form, game.data, "IMAD");
  if (!imod.is) return number(0);
  if (call.name[0] == 'g')
    return number(field_as_number(get_form_field(game, imod.id, "DNAM", "animatable")) != 0 ? 1 : 0);
  // Only a non-zero number sets the flag: -3 stores 1, while the text "1" stores 0.
  const auto* flag = num_at(call.args, 1);
  set_form_field(game.field_edits, imod.id, "DNAM/animatable",
                 ScriptValue::num(flag != nullptr && flag->value != 0 ? 1 : 0));
  return number(0);
}

CommandResult get_message_icon_path(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (!form) return text({});
  const std::string key = icon_key(game, *form, call.args, 1);
  // The lookup wants the bare field name, so "MICO/" is cut to "MICO".
  const std::optional<ScriptValue> v = get_form_field(game, *form, std::string_view(key).substr(0, 4), "");
  const auto* s = v ? v->as_str() : nullptr;
  return text(s != nullptr ? s->text : std::string());
}

// The path comes first, then the form and the female flag, so the flag sits at index 2 here and at
// 1 in the getter. Without a form the answer is empty text, not the number 0.
CommandResult set_message_icon_path(Game& game, const DispatchCall& call) {
  const std::optional<FormId> target = arg1_form_id(call.args);
  if (!target) return text({});
  const auto* path = !call.args.empty() ? call.args[0].as_str() : nullptr;
  set_form_field(game.field_edits, *target, icon_key(game, *target, call.args, 2),
                 ScriptValue::str(path != nullptr ? path->text : std::string()));
  return number(0);
}

CommandResult get_interior_lighting_trait_numeric(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const FormTest cell = form_has_type(form, game.data, "CELL");

  const std::optional<std::string_view> trait = lighting_trait(call.args);
  if (!cell.is || !trait) return number(0);
  if (call.name[0] == 'g') return number(field_as_number(get_form_field(game, cell.id, "XCLL", *trait)));
  const auto* given = num_at(call.args, 2);
  double value = given != nullptr ? given->value : 0;
  // Colour parts keep their low eight bits: 300 becomes 44, -1 becomes 255 and 12.7 becomes 12.
  // The signed step comes first because converting a negative double straight to unsigned is
  // undefined. Fog distances and the other traits keep sign and fraction.
  if (trait->ends_with(".red") || trait->ends_with(".green") || trait->ends_with(".blue"))
    value = static_cast<double>(static_cast<std::uint64_t>(saturate_cast<std::int64_t>(value)) & 0xFF);
  set_form_field(game.field_edits, cell.id, field_key("XCLL", *trait), ScriptValue::num(value));
  return number(0);
}

// Names are in lower case, and short forms share the handler of the long ones. Where a get and a
// set name share a handler, the get name must begin with 'g', or the handler would take it for a
// write.
constexpr ModuleCommand COMMANDS[] = {
    {"getacousticspace", get_acoustic_space},
    {"setacousticspace", set_acoustic_space},
    {"getrefencounterzone", get_ref_encounter_zone},
    {"getrefzone", get_ref_encounter_zone},
    {"setrefencounterzone", set_ref_encounter_zone},
    {"setrefzone", set_ref_encounter_zone},
    {"setcellencounterzone", set_cell_encounter_zone},
    {"setcellzone", set_cell_encounter_zone},
    {"getweaponvatstraitnumeric", get_weapon_vats_trait_numeric},
    {"setweaponvatstraitnumeric", get_weapon_vats_trait_numeric},
    {"getimodanimatable", get_imod_anim_a_table},
    {"setimodanimatable", get_imod_anim_a_table},
    {"getmessageiconpath", get_message_icon_path},
    {"setmessageiconpath", set_message_icon_path},
    {"getinteriorlightingtraitnumeric", get_interior_lighting_trait_numeric},
    {"setinteriorlightingtraitnumeric", get_interior_lighting_trait_numeric},
};
// Packing the names from COMMANDS at compile time keeps the name list and the handlers in step
// when an entry is added.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames ZONE_ACOUSTIC_NAMES = PACKED.names();

std::span<const ModuleCommand> zone_acoustic_command_list() { return COMMANDS; }

CommandResult zone_acoustic_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
