/*
 * Runs script commands that read or change actor values, limbs, creature, ammunition and
 * ingestible fields, zones, numeric settings and a debug flag. A call enters through the dispatch
 * function at the end, is matched by name in the COMMANDS table and reaches a small handler, which
 * hands its arguments and receiver to a shared helper. Most helpers settle which form is meant,
 * test its record type and then read a field or write an edit. Edits go to game.field_edits, and
 * later reads through get_form_field see them. Bad input yields a fixed answer such as 0, -1, a
 * null reference or empty text.
 */
#include "ziz/game/extender/showoff_actor/showoff_actor_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/base/numeric.hpp"

#include "ziz/base/actor_values.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/functions/console/commands.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/nvse_misc/nvse_misc_commands.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/showoff_menu_vats/showoff_rules.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data_lookups.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

// What the crippled-limb commands answer.
enum class LimbQuery { IsCrippled, Count, Bitmask };

// Stands in for the equipped weapon when there is no receiver or the receiver has no weapon
// equipped.
constexpr FormId UNARMED = 0x1F4;

using answers::number, answers::reference;

// A code, or a name the game knows; anything else names no actor value.
std::optional<std::uint16_t> arg_actor_value(Game& game, std::span<const ScriptValue> args) {
  // Text goes through the name parser, and a parse failure becomes no value. A number is saturated
  // instead of refused, so -3 and NaN both give code 0, and 77 passes through although it has no
  // name. A reference matches neither branch.
  if (args.empty()) return std::nullopt;
  if (const ScriptValue::Str* s = args[0].as_str()) {
    const Result<std::uint16_t> code = parse_paid_actor_value(game, s->text);
    return code ? std::optional<std::uint16_t>(*code) : std::nullopt;
  }
  if (const ScriptValue::Num* n = args[0].as_num())
    return saturate_cast<std::uint16_t>(n->value);
  return std::nullopt;
}

// The first argument as a form, else the receiver, taken to what it stands for.
std::optional<FormId> fallback_form(const Game& game, std::span<const ScriptValue> args,
                                    std::optional<FormId> receiver, std::size_t index) {
  // The argument wins over the receiver, which steps in when arg_form_id yields nothing at this
  // index. A form that resolves to nothing else is kept as it is, so callers must still test its
  // type.
  std::optional<FormId> form = arg_form_id(args, index);
  if (!form) form = receiver;
  if (!form) return std::nullopt;
  return resolve_form_id(game, *form).value_or(*form);
}

// The form's own record type: a clone is in no form-type map, so it is of no
// type here; the ammunition and consume-sound commands ask the clone's source.
bool has_type(const Game& game, std::optional<FormId> form, std::initializer_list<std::string_view> types) {
  if (!form) return false;
  const std::optional<std::string> type = record_type(game.data, *form);
  return type && std::find(types.begin(), types.end(), *type) != types.end();
}

// A weapon without a numeric animation type counts as melee.
bool weapon_is_melee(const Game& game, FormId weapon) {
  // Callers pass a weapon already chosen from the equipped slot, so no record type is tested here.
  // An absent or non-numeric field gives true, 2 gives true and 3 gives false.
  const std::optional<ScriptValue> type = get_form_field(game, weapon, "DNAM", "animation_type");
  const ScriptValue::Num* n = type ? type->as_num() : nullptr;
  return !n || n->value <= 2;
}

// Two failures stay apart: -1 means the form is not a creature, while 0 means a creature whose
// field is absent or not numeric.
CommandResult creature_field(const Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver,
                             std::string_view tag) {
  const std::optional<FormId> creature = fallback_form(game, args, receiver, 0);
  if (!has_type(game, creature, {"CREA"})) return number(-1);
  const std::optional<ScriptValue> v = get_form_field(game, *creature, tag, "");
  const ScriptValue::Num* n = v ? v->as_num() : nullptr;
  return number(n ? n->value : 0);
}

// The value comes first and the form second, so the form fallback looks at index 1. A missing or
// non-numeric value becomes -1, which the range test below then refuses.
CommandResult set_creature_field(Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver,
                                 std::string_view tag) {
  const ScriptValue::Num* n = args.empty() ? nullptr : args[0].as_num();
  double value = n ? n->value : -1;
  const std::optional<FormId> creature = fallback_form(game, args, receiver, 1);
  // Written as !(value >= 0) and not value < 0, so that NaN is refused along with negative
  // numbers.
  if (!has_type(game, creature, {"CREA"}) || !(value >= 0)) return number(0);
  // This tag holds whole numbers: 12.9 is stored as 12. The other tags keep their fraction, so 3.5
  // stays 3.5.
  if (tag == "RNAM") value = std::trunc(value);
  // The overlay key is tag, slash, field. These records have no named field, so the key ends at
  // the slash, and that matches a read with an empty field name.
  set_form_field(game.field_edits, *creature, std::string(tag) + "/", ScriptValue::num(value));
  return number(1);
}

// Needs both a valid code and a receiver; without either the damage is 0.
double actor_value_damage(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<std::uint16_t> code = arg_actor_value(game, args);
  if (!code || !receiver) return 0;
  const double damage = damage_of(game, *receiver, *code);
  // The damage never counts for more than the value it takes from.
  const Result<BaseParts> parts = base_actor_value_opt(game, *receiver, *code);
  // With a base of 90 and a permanent part of 10, damage of 130 is reported as 100. The floor of 0
  // keeps a negative sum from producing a negative answer. If the parts can't be read, the damage
  // is its own limit and passes unchanged.
  const double most = parts ? std::max(parts->base + parts->permanent, 0.0) : damage;
  return std::min(damage, most);
}

// One routine serves all three queries, so they agree on what counts as crippled. Without a
// receiver each of them answers 0.
CommandResult limbs(Game& game, LimbQuery which, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!receiver) return number(0);
  // IsCrippled takes the limb first and the threshold second; the other two queries take the
  // threshold first. An absent or non-numeric threshold is 0.
  const std::size_t threshold_at = which == LimbQuery::IsCrippled ? 1 : 0;
  const ScriptValue::Num* t = threshold_at < args.size() ? args[threshold_at].as_num() : nullptr;
  const std::array<bool, 7> crippled = crippled_limbs(game, *receiver, t ? t->value : 0);
  const bool any = std::ranges::find(crippled, true) != crippled.end();
  if (which == LimbQuery::Count) return number(static_cast<double>(std::ranges::count(crippled, true)));
  if (which == LimbQuery::Bitmask) {
    std::uint32_t mask = 0;
    // Limb i sets bit i, so limb 4 alone gives 16 and limbs 0 and 4 together give 17.
    for (std::size_t i = 0; i < crippled.size(); ++i) mask |= (crippled[i] ? 1u : 0u) << i;
    return number(mask);
  }
  if (args.empty()) return number(any ? 1 : 0);
  const ScriptValue::Num* n = args[0].as_num();
  // The cast drops the fraction, so -1.7 becomes -1. That value asks for any limb, and an argument
  // that is not a number is treated the same way.
  const std::int64_t limb = n ? saturate_cast<std::int64_t>(n->value) : -1;
  if (limb == -1) return number(any ? 1 : 0);
  // The range test must come before the index, because the array has seven entries. Limbs such as
  // 7 or -2 answer 0.
  return number(limb >= 0 && limb < 7 && crippled[static_cast<std::size_t>(limb)] ? 1 : 0);
}

// A base form as scripts mean it: no placed or inventory reference, and a
// form made at run time only when it is a clone.
bool is_base_form(const Game& game, std::span<const ScriptValue> args) {
  // The receiver is not consulted: without a form argument the answer is false, even when the
  // command is called on a base form.
  const std::optional<FormId> given = arg_form_id(args, 0);
  if (!given) return false;
  const FormId id = *given;
  if (game.sim.world_data->placed_ref(id)) return false;
  if (temp_inventory_pair(game, id)) return false;
  const FormId source = clone_source(game, id);
  // clone_source hands back the same id for a form that is not a clone. An id in the run-time
  // range that is its own source was therefore made in some other way and is refused.
  if (id >= 0xFF000000u && source == id) return false;
  // The type is asked of the source, since a clone has no record type of its own. For an ordinary
  // form the source is the form itself.
  const std::optional<std::string> type = record_type(game.data, source);
  if (!type) return false;
  // These are the record types of placed references, refused here even if the placed_ref lookup
  // above did not find the id.
  for (std::string_view ref_type : {"ACHR", "ACRE", "PGRE", "PMIS", "REFR"})
    if (*type == ref_type) return false;
  return true;
}

// Kind 1 picks ONAM and kind 2 picks QNAM. Everything else, including a missing argument, text or
// 5, falls back to FULL.
std::string_view ammo_name_tag(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  const std::int64_t kind = n ? saturate_cast<std::int64_t>(n->value) : 0;
  return kind == 1 ? "ONAM" : kind == 2 ? "QNAM" : "FULL";
}

// The type test looks at the clone's source, but the id returned is the clone's own. Returning the
// source would make a rename of the clone change the original too.
std::optional<FormId> ammo_of(const Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver,
                              std::size_t i) {
  std::optional<FormId> form = arg_form_id(args, i);
  if (!form) form = receiver;
  if (!form) return std::nullopt;
  // A clone is ammunition as its source is, and keeps its names apart: its
  // own edit first, then its source's.
  const FormId ammo = resolve_form_id(game, *form).value_or(*form);
  return has_type(game, clone_source(game, ammo), {"AMMO"}) ? std::optional<FormId>(ammo) : std::nullopt;
}

// Empty text can mean that the form is not ammunition, or that its name was set to empty. The
// placeholder is given when no name is found at all.
std::string ammo_name(const Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  const std::string_view tag = ammo_name_tag(args, 0);
  const std::optional<FormId> ammo = ammo_of(game, args, receiver, 1);
  if (!ammo) return "";
  const std::optional<ScriptValue> v = get_form_field(game, *ammo, tag, "");
  // Stored text is returned even when empty, so a name cleared by the setter does not fall through
  // to the display name.
  if (const ScriptValue::Str* text = v ? v->as_str() : nullptr) return text->text;
  // The display name is a substitute for the full name only; ONAM and QNAM go straight to the
  // placeholder.
  if (tag == "FULL")
    if (std::string name = form_display_name(game, *ammo); !name.empty()) return name;
  return "<no name>";
}

CommandResult consume_sound(const Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  const std::optional<FormId> ingestible = fallback_form(game, args, receiver, 0);
  if (!ingestible) return reference(0);
  // No type test is made here: a form without ingestible data, or with data that names no sound,
  // answers the null reference.
  const std::optional<snap::IngestibleData> data = ingestible_data(game, *ingestible);
  return reference(data && data->sound_consume ? *data->sound_consume : 0);
}

CommandResult set_consume_sound(Game& game, std::span<const ScriptValue> args, std::optional<FormId> receiver) {
  const std::optional<FormId> sound = arg_form_id(args, 0);
  const std::optional<FormId> ingestible = fallback_form(game, args, receiver, 1);
  // Both types are asked of the clone sources, so a cloned sound can be put on a cloned
  // ingestible. A failure on either side writes nothing.
  if (!sound || !ingestible || !has_type(game, clone_source(game, *ingestible), {"ALCH"}) ||
      !has_type(game, clone_source(game, *sound), {"SOUN"}))
    return number(0);
  // The edit is stored under the ingestible's own id, so setting a clone's sound leaves its source
  // as it was. The sound is stored as the id the script gave.
  set_form_field(game.field_edits, *ingestible, "ENIT/sound_consume", ScriptValue::ref(*sound));
  return number(1);
}

// Adds the amount through the console's SetGameSetting, so the setting keeps
// its own kind.
bool mod_numeric_game_setting(Game& game, std::span<const ScriptValue> args) {
  const std::string name = setting_name_arg(game, args);
  // The current value is read first because the console command sets and does not add. A setting
  // that yields no number ends the call before anything is written.
  const std::optional<float> current = sim::game_setting_f32(game.sim, name);
  if (!current) return false;
  // A missing or non-numeric amount counts as 0: the setting is written back with its own value
  // and the call still succeeds.
  const ScriptValue::Num* amount = args.size() >= 2 ? args[1].as_num() : nullptr;
  const double value = static_cast<double>(*current) + (amount ? amount->value : 0);
  const std::optional<ConsoleHandler> set = console_command_by_name("SetGameSetting");
  if (!set) return false;
  // The console handler takes words, so the sum travels as text. A setting of 2.5 raised by 0.5 is
  // passed on as 3.
  const std::array<std::string, 2> words{name, shortest_text(value)};
  return (*set)(game, ConsoleCall{}, words).has_value();
}

}  // namespace

// The alias table is searched first, so an alias wins over the display name and is returned as
// written. Otherwise the spaces are removed, which would turn "Action Points" into "ActionPoints".
std::string av_script_name(std::uint16_t code) {
  for (const ActorValueAlias& a : ACTOR_VALUE_ALIASES)
    if (a.code == code) return std::string(a.name);
  std::string name(actor_value_name(code));
  std::erase(name, ' ');
  return name;
}

namespace {

using Call = const DispatchCall&;

// An argument that names no actor value and a code without a name both give empty text.
CommandResult get_av_name(Game& game, Call call) {
  const std::optional<std::uint16_t> code = arg_actor_value(game, call.args);
  return CommandResult{ScriptValue::str(code ? av_script_name(*code) : "")};
}
CommandResult get_av_damage(Game& game, Call call) {
  return number(actor_value_damage(game, call.receiver, call.args));
}
CommandResult is_limb_crippled(Game& game, Call call) {
  return limbs(game, LimbQuery::IsCrippled, call.receiver, call.args);
}
CommandResult get_num_crippled_limbs(Game& game, Call call) {
  return limbs(game, LimbQuery::Count, call.receiver, call.args);
}
CommandResult get_crippled_limbs_as_bitmask(Game& game, Call call) {
  return limbs(game, LimbQuery::Bitmask, call.receiver, call.args);
}
// Unlike the equipped-weapon commands, a weapon without an animation type answers 0 here. Keep
// this test apart from weapon_is_melee, since the two differ on exactly that case.
CommandResult is_weapon_melee(Game& game, Call call) {
  const std::optional<FormId> weapon = fallback_form(game, call.args, call.receiver, 0);
  if (!has_type(game, weapon, {"WEAP"})) return number(0);
  const std::optional<double> type = weapon_animation_type(game, *weapon);
  return number(type && *type <= 2 ? 1 : 0);
}
CommandResult is_base_form_command(Game& game, Call call) { return number(is_base_form(game, call.args) ? 1 : 0); }
CommandResult get_ammo_name(Game& game, Call call) {
  return CommandResult{ScriptValue::str(ammo_name(game, call.args, call.receiver))};
}
// The arguments are text, kind, form, each one place later than in the getter. The answer is 0
// whether or not a name was written, so a script can't tell success from it.
CommandResult set_ammo_name(Game& game, Call call) {
  const std::span<const ScriptValue> args = call.args;
  if (const std::optional<FormId> ammo = ammo_of(game, args, call.receiver, 2)) {
    // A missing or non-text first argument stores an empty name; it does not leave the old one.
    const ScriptValue::Str* text = args.empty() ? nullptr : args[0].as_str();
    set_form_field(game.field_edits, *ammo, std::string(ammo_name_tag(args, 1)) + "/",
                   ScriptValue::str(text ? text->text : ""));
  }
  return number(0);
}
CommandResult get_consume_sound(Game& game, Call call) { return consume_sound(game, call.args, call.receiver); }
CommandResult set_consume_sound_command(Game& game, Call call) {
  return set_consume_sound(game, call.args, call.receiver);
}
CommandResult mod_numeric_game_setting_command(Game& game, Call call) {
  return number(mod_numeric_game_setting(game, call.args) ? 1 : 0);
}
CommandResult is_actor_alt(Game& game, Call call) {
  return number(has_type(game, fallback_form(game, call.args, call.receiver, 0), {"NPC_", "CREA"}) ? 1 : 0);
}
// Looks only at the receiver's id range, not at whether a clone is recorded for it, and ignores
// the arguments.
CommandResult is_reference_cloned(Game&, Call call) {
  return number(call.receiver && *call.receiver >= 0xFF000000u ? 1 : 0);
}
CommandResult get_item_can_have_health(Game& game, Call call) {
  return number(has_type(game, fallback_form(game, call.args, call.receiver, 0), {"WEAP", "ARMO"}) ? 1 : 0);
}
// Falls back to UNARMED twice, for no receiver and for no equipped weapon, so the melee test has a
// form to work on in each case.
bool equipped_weapon_melee(Game& game, Call call) {
  const FormId weapon = call.receiver ? has_equipped_weapon(game, *call.receiver).value_or(UNARMED) : UNARMED;
  return weapon_is_melee(game, weapon);
}
CommandResult is_equipped_weapon_melee(Game& game, Call call) {
  return number(equipped_weapon_melee(game, call) ? 1 : 0);
}
// The exact opposite of the melee command, so for the same receiver one of the two answers 1 and
// the other 0.
CommandResult is_equipped_weapon_ranged(Game& game, Call call) {
  return number(equipped_weapon_melee(game, call) ? 0 : 1);
}
CommandResult get_equipped_weapon(Game& game, Call call) {
  return reference(call.receiver ? has_equipped_weapon(game, *call.receiver).value_or(UNARMED) : UNARMED);
}
CommandResult get_creature_foot_weight(Game& game, Call call) {
  return creature_field(game, call.args, call.receiver, "WNAM");
}
CommandResult get_creature_turning_speed(Game& game, Call call) {
  return creature_field(game, call.args, call.receiver, "TNAM");
}
CommandResult set_creature_reach(Game& game, Call call) {
  return set_creature_field(game, call.args, call.receiver, "RNAM");
}
CommandResult set_creature_base_scale(Game& game, Call call) {
  return set_creature_field(game, call.args, call.receiver, "BNAM");
}
CommandResult set_creature_foot_weight(Game& game, Call call) {
  return set_creature_field(game, call.args, call.receiver, "WNAM");
}
CommandResult set_creature_turning_speed(Game& game, Call call) {
  return set_creature_field(game, call.args, call.receiver, "TNAM");
}
// The null reference covers both a missing cell argument and a cell without a zone.
CommandResult get_cell_zone(Game& game, Call call) {
  const std::optional<FormId> cell = arg_form_id(call.args, 0);
  return reference(cell ? sim::zone_of(game.sim, *cell).value_or(0) : 0);
}
// A form without a zone record answers 0, the same as a zone that never resets.
CommandResult get_zone_respawns(Game& game, Call call) {
  const std::optional<FormId> zone = arg_form_id(call.args, 0);
  const std::optional<snap::EncounterZone> record = zone ? encounter_zone_record(game, *zone) : std::nullopt;
  return number(record && !record->never_resets ? 1 : 0);
}
CommandResult get_debug_mode(Game& game, Call) { return number(static_cast<std::int8_t>(game.showoff_debug_mode)); }
// Any non-zero number switches the flag on, NaN included, because NaN != 0 is true. No argument,
// or one that is not a number, switches it off. The answer is 0 in both cases.
CommandResult set_debug_mode(Game& game, Call call) {
  const ScriptValue::Num* n = call.args.empty() ? nullptr : call.args[0].as_num();
  game.showoff_debug_mode = n && n->value != 0 ? 1 : 0;
  return number(0);
}

// The game's opcode list spells two of these IsLimbCrippled and
// IsWeaponMelee; the dispatcher lower-cases every name it looks up.
constexpr ModuleCommand COMMANDS[] = {
    {"getavname", get_av_name},
    {"getactorvaluename", get_av_name},
    {"getavdamage", get_av_damage},
    {"getactorvaluedamage", get_av_damage},
    {"islimbcrippled", is_limb_crippled},
    {"getnumcrippledlimbs", get_num_crippled_limbs},
    {"getcrippledlimbsasbitmask", get_crippled_limbs_as_bitmask},
    {"isactoralt", is_actor_alt},
    {"isbaseform", is_base_form_command},
    {"isreferencecloned", is_reference_cloned},
    {"getitemcanhavehealth", get_item_can_have_health},
    {"isweaponmelee", is_weapon_melee},
    {"isequippedweaponmelee", is_equipped_weapon_melee},
    {"isequippedweaponranged", is_equipped_weapon_ranged},
    {"getequippedweapon", get_equipped_weapon},
    {"getammoname", get_ammo_name},
    {"setammoname", set_ammo_name},
    {"getcreaturefootweight", get_creature_foot_weight},
    {"getcreatureturningspeed", get_creature_turning_speed},
    {"setcreaturereach", set_creature_reach},
    {"setcreaturebasescale", set_creature_base_scale},
    {"setcreaturefootweight", set_creature_foot_weight},
    {"setcreatureturningspeed", set_creature_turning_speed},
    {"getingestibleconsumesound", get_consume_sound},
    {"setingestibleconsumesound", set_consume_sound_command},
    {"getcellzone", get_cell_zone},
    {"getcellencounterzone", get_cell_zone},
    {"getzonerespawns", get_zone_respawns},
    {"modnumericgamesetting", mod_numeric_game_setting_command},
    {"getshowoffdebugmode", get_debug_mode},
    {"setshowoffdebugmode", set_debug_mode},
};
// The names are packed at compile time from the same table that dispatch uses, so a new row
// reaches both without a second list to keep in step.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// The header's extern declaration gives this const object external linkage. With constinit it is
// ready before any dynamic initialisation runs, so other static objects may read it.
constinit const CommandNames SHOWOFF_ACTOR_NAMES = PACKED.names();

// The span points into a constexpr table with static lifetime, so callers may keep it.
std::span<const ModuleCommand> showoff_actor_data_command_list() { return COMMANDS; }

CommandResult showoff_actor_data_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
