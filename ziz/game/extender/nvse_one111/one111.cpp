/*
 * Carries out the module's script commands. The dispatcher at the end looks a name up in the
 * command table and, when it is not there, tries to decode it as a condition-list name. The
 * handlers share one module state, which holds the weapon vectors, the damage calculation under
 * way, the ammo of projectiles and the armor factors; record changes go to the game's field edits
 * instead. Bad or missing arguments do not raise errors: each command has a fixed answer for them,
 * such as 0, -1, the missing number or the null reference, and scripts can see which.
 */
#include "ziz/game/extender/nvse_one111/one111.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/nvse_one111/weapon_spread.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/nvse_one111/condition_lists.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

// For code that writes to the state. Code that only looks goes through state_if, which can return
// null and must be checked.
One111State& one111_state(Game& game) { return game.modules.get<One111State>(); }

namespace {

using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// The lowest 32-bit signed integer, -2^31, which a double holds exactly. It marks a missing number
// where 0 or -1 could be a real one.
constexpr double NO_NUMBER = -2147483648.0;
// Values no further apart than this count as the same entry of a weapon vector.
constexpr double VECTOR_TOLERANCE = 1e-6;

using answers::number, answers::reference;

using readers::number_arg, readers::integer_arg;
// The finite test is needed because trunc leaves an infinity unchanged, so infinity would
// otherwise pass as a whole number.
bool whole(double x) { return std::isfinite(x) && std::trunc(x) == x; }

const One111State* state_if(const Game& game) { return game.modules.find<One111State>(); }

bool is_type(const Game& game, FormId form, std::string_view type) { return has_record_type(game.data, form, type); }

// The weapon of a command: argument 0 as a form, a reference's base, then
// the form a clone was made from.
std::optional<FormId> arg_source_base_form(const Game& game, Args args) {
  // An id that does not resolve is used as it is. Since the last step goes to the clone's source,
  // a weapon and its clones share one set of vectors and weapon field edits.
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return std::nullopt;
  return clone_source(game, resolve_form_id(game, *form).value_or(*form));
}

const WeaponVector* vector_of(const Game& game, FormId weapon, std::int64_t index) {
  const One111State* s = state_if(game);
  // The range is checked before the cast below, which would otherwise turn index 256 into 0 and
  // find another vector.
  if (s == nullptr || index < 0 || index > 255) return nullptr;
  auto it = s->weapon_vectors.find({weapon, static_cast<std::uint8_t>(index)});
  return it == s->weapon_vectors.end() ? nullptr : &it->second;
}

// False when either side is NaN, so a NaN never matches an entry.
bool near(double a, double b) { return std::fabs(a - b) <= VECTOR_TOLERANCE; }

// The first pair that can lie within the tolerance of a value: a little
// below it, so that rounding never skips one.
WeaponVector::const_iterator near_from(const WeaponVector& v, double value) {
  return v.lower_bound(value - 2 * VECTOR_TOLERANCE);
}
// Ends a forward scan that near_from started. The test is negated so that a NaN value counts as
// past and stops the scan at once.
bool past_near(double x, double value) { return !(x <= value + 2 * VECTOR_TOLERANCE); }

// ---- the damage-calculation record ------------------------------------------------

// The damage calculation under way, if any.
const DamageCalcRecord* damage_calc_record(const Game& game) {
  const One111State* s = state_if(game);
  return s != nullptr && s->damage_calc ? &*s->damage_calc : nullptr;
}

// Slots 0 to 3. Outside a damage calculation, and for a slot with nothing in it, the answer is the
// null reference.
CommandResult damage_calc_ref(Game& game, const DispatchCall& call) {
  const DamageCalcRecord* rec = damage_calc_record(game);
  const std::optional<std::int64_t> slot = integer_arg(call.args, 0);
  if (!slot || *slot < 0 || *slot > 3 || rec == nullptr) return reference(0);
  return reference(rec->references[static_cast<std::size_t>(*slot)].value_or(0));
}

// Slots 0 to 9. No calculation, a bad slot and an unfilled slot all give the missing number, so a
// script can tell them from a stored 0.
CommandResult damage_calc_number(Game& game, const DispatchCall& call) {
  const DamageCalcRecord* rec = damage_calc_record(game);
  const std::optional<std::int64_t> slot = integer_arg(call.args, 0);
  if (!slot || *slot < 0 || *slot > 9 || rec == nullptr) return number(NO_NUMBER);
  return number(rec->numbers[static_cast<std::size_t>(*slot)].value_or(NO_NUMBER));
}

// An absent record answers 0, not the missing-slot number.
CommandResult damage_calc_additional_number(Game& game, const DispatchCall& call) {
  const DamageCalcRecord* rec = damage_calc_record(game);
  if (rec == nullptr) return number(0);
  // A missing slot argument becomes -1 and so fails the range check below.
  const std::int64_t slot = integer_arg(call.args, 0).value_or(-1);
  if (slot < 0 || slot > 5) return number(NO_NUMBER);
  return number(rec->additional_numbers[static_cast<std::size_t>(slot)].value_or(NO_NUMBER));
}

// -1 means that no damage calculation is under way.
CommandResult damage_calc_flag(Game& game, const DispatchCall&) {
  const DamageCalcRecord* rec = damage_calc_record(game);
  return number(rec == nullptr ? -1 : static_cast<double>(rec->flag));
}

// Writes only while a damage calculation is under way, and only to the numbers; a 0 answer means
// nothing was changed.
CommandResult set_damage_calc_number(Game& game, Args args) {
  if (args.empty()) return number(0);
  const std::int64_t slot = integer_arg(args, 0).value_or(-1);
  One111State* s = game.modules.find<One111State>();
  if (slot < 0 || slot > 9 || s == nullptr || !s->damage_calc) return number(0);
  // A missing or unreadable value is stored as 0, which differs from an unfilled slot: the getter
  // then answers 0 and not the missing number.
  s->damage_calc->numbers[static_cast<std::size_t>(slot)] = number_arg(args, 1).value_or(0);
  return number(1);
}

// ---- weapon vectors ---------------------------------------------------------------

CommandResult set_vector_value(Game& game, Args args) {
  // Sets one pair of a weapon's vector: argument 1 picks the vector, 2 is the value it is sorted
  // by and 3 the scale stored with it.
  if (args.size() < 4 || !args[1].is_num() || !args[2].is_num() || !args[3].is_num()) return number(0);
  const std::optional<FormId> weapon = arg_source_base_form(game, args);
  if (!weapon || !is_type(game, *weapon, "WEAP")) return number(0);
  const double index = args[1].as_num()->value;
  const double value = args[2].as_num()->value;
  const double scale = args[3].as_num()->value;
  // Only vectors 0 to 6 can be filled here. The readers take any index that fits the key and
  // answer the rest as not found.
  if (!whole(index) || index < 0 || index > 6) return number(0);
  // Written as a negated range so that NaN is refused too.
  if (!(value >= 0 && value <= 1)) return number(0);
  if (!std::isfinite(scale) || scale < 0) return number(0);
  // This lookup creates the vector if it is missing, so it comes after all the checks: a refused
  // call leaves no empty vector behind.
  WeaponVector& v = one111_state(game).weapon_vectors[{*weapon, saturate_cast<std::uint8_t>(index)}];
  // The values within the tolerance form one run of the sorted vector: it is
  // replaced in log time, whatever order a script fills the vector in.
  auto run = near_from(v, value);
  while (run != v.end() && run->first < value && !near(run->first, value)) ++run;
  // The run now starts at the first entry within the tolerance, or where the new one belongs if
  // there is none. With 0.5 stored, setting 0.5000005 finds 0.5 in the run and replaces it, key
  // and scale.
  auto run_end = run;
  while (run_end != v.end() && near(run_end->first, value)) ++run_end;
  const auto at = v.erase(run, run_end);
  // The iterator returned by the erase is the place right after the new pair, which makes it an
  // exact hint. A scale of negative zero passes the check above and is stored as plain 0.
  v.emplace_hint(at, value, scale == 0 ? 0.0 : scale);
  return number(1);
}

// Answers the scale stored at a value, with no interpolation between neighbours; get_vector_scale
// does that.
CommandResult get_vector_value(const Game& game, Args args) {
  const std::optional<FormId> weapon = arg_source_base_form(game, args);
  if (!weapon) return number(-1);
  const WeaponVector* v = vector_of(game, *weapon, integer_arg(args, 1).value_or(-1));
  if (v == nullptr) return number(-1);
  // A missing value becomes -1, below the 0 to 1 that set_vector_value stores, so it finds
  // nothing.
  const double value = number_arg(args, 2).value_or(-1);
  for (auto it = near_from(*v, value); it != v->end() && !past_near(it->first, value); ++it)
    if (near(it->first, value)) return number(it->second);
  return number(-1);
}

CommandResult get_vector_scale(const Game& game, Args args) {
  if (args.size() < 2) return number(-1);
  const std::optional<FormId> weapon = arg_source_base_form(game, args);
  const std::int64_t index = integer_arg(args, 1).value_or(-1);
  if (!weapon || index < 0 || index > 255) return number(-1);
  // A missing third argument asks for the scale at 0. The index was checked above, so the cast
  // cannot change it.
  return number(weapon_vector_scale(game, *weapon, static_cast<std::uint8_t>(index), number_arg(args, 2).value_or(0))
                    .value_or(-1));
}

// Removes the pairs within the tolerance of the value and answers 1 if there were any. The vector
// itself stays in the state when it runs empty, and the readers treat it like a missing one.
CommandResult delete_vector_value(Game& game, Args args) {
  const std::optional<FormId> weapon = arg_source_base_form(game, args);
  const std::int64_t index = integer_arg(args, 1).value_or(-1);
  if (!weapon || vector_of(game, *weapon, index) == nullptr) return number(0);
  // The check above found this key, so at() cannot throw; the second lookup is there to get a
  // vector that can be changed.
  WeaponVector& v = one111_state(game).weapon_vectors.at({*weapon, static_cast<std::uint8_t>(index)});
  const double value = number_arg(args, 2).value_or(-1);
  bool removed = false;
  for (auto it = near_from(v, value); it != v.end() && !past_near(it->first, value);) {
    if (near(it->first, value)) {
      // Erasing ends the validity of the iterator, so the loop goes on from the one returned and
      // steps forward by itself only in the other branch.
      it = v.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return number(removed ? 1 : 0);
}

// Lists the values in ascending order without their scales; a script gets those by asking for each
// value. Array 0 stands for no vector or an empty one.
CommandResult vector_array(Game& game, Args args) {
  const std::optional<FormId> weapon = arg_source_base_form(game, args);
  if (!weapon) return CommandResult{ScriptValue::array(0)};
  const WeaponVector* v = vector_of(game, *weapon, integer_arg(args, 1).value_or(-1));
  if (v == nullptr || v->empty()) return CommandResult{ScriptValue::array(0)};
  std::vector<ScriptValue> values;
  values.reserve(v->size());
  for (const auto& [x, scale] : *v) values.push_back(ScriptValue::num(x));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

// ---- record-field edits -----------------------------------------------------------

CommandResult set_weapon_mod_field(Game& game, Args args, bool effect) {
  if (args.size() < 3 || !args[1].is_num() || !args[2].is_num()) return number(0);
  const std::optional<FormId> weapon = arg_source_base_form(game, args);
  if (!weapon || !is_type(game, *weapon, "WEAP")) return number(0);
  const double slot = args[1].as_num()->value;
  const double value = args[2].as_num()->value;
  // Comparing with the three slots directly also refuses fractions and NaN.
  if (!(slot == 1 || slot == 2 || slot == 3)) return number(0);
  if (effect && (!whole(value) || value < 0 || value > 26)) return number(0);
  // Slot 2 gives "DNAM/effect_mod2" for an effect and "DNAM/value_b_mod2" for a value.
  const std::string key = std::string(effect ? "DNAM/effect_mod" : "DNAM/value_b_mod") +
                          std::to_string(saturate_cast<int>(slot));
  set_form_field(game.field_edits, *weapon, key, ScriptValue::num(value));
  return number(1);
}

CommandResult set_scope_shader(Game& game, Args args) {
  const std::optional<FormId> weapon = arg_source_base_form(game, args);
  const std::optional<FormId> shader = arg_form_id(args, 1);
  if (!weapon || !shader || !is_type(game, *weapon, "WEAP") || !is_type(game, clone_source(game, *shader), "EFSH"))
    return number(0);
  // The shader's type was checked on its source, but the id is stored as given, so a cloned shader
  // stays the clone.
  set_form_field(game.field_edits, *weapon, "EFSD/", ScriptValue::ref(*shader));
  return number(1);
}

CommandResult get_scope_shader(const Game& game, Args args) {
  const std::optional<FormId> weapon = arg_source_base_form(game, args);
  if (!weapon) return reference(0);
  const std::optional<ScriptValue> v = get_form_field(game, *weapon, "EFSD", "");
  // A stored value that is not a reference is answered like a missing one.
  if (v && v->is_ref()) return CommandResult{*v};
  return reference(0);
}

CommandResult set_ammo_effect_trait(Game& game, Args args) {
  if (args.size() < 3 || !args[2].is_num()) return number(0);
  const std::optional<FormId> effect = arg_form_id(args, 0);
  if (!effect || !is_type(game, clone_source(game, *effect), "AMEF")) return number(0);
  // A missing trait is read as 0, the type. Each trait has its own limits for the value, checked
  // before the edit is made.
  const std::int64_t trait = integer_arg(args, 1).value_or(0);
  const double value = args[2].as_num()->value;
  std::string_view field;
  switch (trait) {
    case 0:
      if (!whole(value) || value < 0 || value > 9) return number(0);
      field = "DATA/type";
      break;
    case 1:
      if (!whole(value) || value < 0 || value > 2) return number(0);
      field = "DATA/operation";
      break;
    case 2:
      if (!std::isfinite(value)) return number(0);
      field = "DATA/value";
      break;
    default: return number(0);
  }
  // The edit is kept under the effect as given, so a cloned ammo effect is changed apart from its
  // source, unlike the weapon edits above.
  set_form_field(game.field_edits, *effect, field, ScriptValue::num(value));
  return number(1);
}

// ---- derived values ---------------------------------------------------------------

CommandResult apply_ammo_effects_command(const Game& game, Args args) {
  if (args.size() < 2) return number(0);
  // Read first because it is the fallback answer: an unusable ammo or type hands the value back
  // unchanged. Only a call with fewer than two arguments answers 0.
  const double value = number_arg(args, 2).value_or(0);
  const std::optional<FormId> ammo = arg_form_id(args, 0);
  if (!args[1].is_num() || !ammo) return number(value);
  const double type = args[1].as_num()->value;
  if (!whole(type) || type < 0 || type > 255) return number(value);
  return number(apply_ammo_effects(game, *ammo, saturate_cast<std::uint8_t>(type), value));
}

// Adds up one DNAM field, "dr" or "dt", over the armor in the receiver's inventory, each item
// reduced by its wear. No receiver, a deleted one or one without an inventory gives 0.
CommandResult total_armor(Game& game, std::optional<FormId> receiver, std::string_view field) {
  if (!receiver) return number(0);
  auto ref = sim::ref_mut(game.sim, *receiver);
  if (!ref || (*ref)->deleted || !(*ref)->inventory) return number(0);
  const One111State* s = state_if(game);
  // An override, when set, takes the place of the normal factor. Without module state the factor
  // is 0, and condition then has no effect on the sum.
  const double factor = s == nullptr ? 0 : s->armor_condition_factor_override.value_or(s->armor_condition_factor);
  // The inventory is copied out: the field reads below go through the game.
  std::vector<std::pair<FormId, double>> items;
  const sim::Inventory& inventory = *(*ref)->inventory;
  for (const auto& entry : inventory.items)
    items.emplace_back(entry.first, sim::equipped_condition(inventory, entry.first).value_or(1.0f));
  // Every item form is read: the run pays for the whole inventory.
  if (!charge_work(game, items.size())) return number(0);
  double sum = 0;
  for (const auto& [item, c] : items) {
    // The type comes from the clone's source, but the field below is read from the item itself, so
    // a clone's own value counts.
    if (!is_type(game, clone_source(game, item), "ARMO")) continue;
    const std::optional<ScriptValue> v = get_form_field(game, item, "DNAM", field);
    const double dr = v && v->is_num() ? v->as_num()->value : 0;
    // fmax and fmin: a NaN condition or factor counts as 0.
    const double worn = std::fmax(0.0, 0.5 - std::fmin(1.0, std::fmax(0.0, c)));
    // Wear starts below half condition and grows to 0.5 at condition 0. With a rating of 20,
    // condition 0.25 and factor 1, worn is 0.25 and the item adds 20 x 0.75 = 15; at 0.5 or better
    // it adds all 20. The outer fmax keeps a large factor from making the share negative.
    sum += dr * std::fmax(0.0, 1 - std::fmax(0.0, factor) * worn);
  }
  return number(sum);
}

// The receiver is the projectile's reference. An entry may exist without an ammo, which answers
// the null reference just like no entry.
CommandResult projectile_ammo(const Game& game, std::optional<FormId> receiver) {
  const One111State* s = state_if(game);
  if (!receiver || s == nullptr) return reference(0);
  auto it = s->projectile_ammo.find(*receiver);
  return reference(it == s->projectile_ammo.end() ? 0 : it->second.value_or(0));
}

}  // namespace

// Interpolates linearly between the two pairs around x and holds the end scales outside them. The
// weapon is looked up as given, so a caller with a reference or a clone must resolve it first, as
// get_vector_scale does.
std::optional<double> weapon_vector_scale(const Game& game, FormId weapon, std::uint8_t index, double x) {
  const WeaponVector* v = vector_of(game, weapon, index);
  if (v == nullptr || v->empty()) return std::nullopt;
  if (x <= v->begin()->first) return v->begin()->second;
  if (x >= v->rbegin()->first) return v->rbegin()->second;
  // Past the two end checks an ordinary x lies strictly between the first and last values, so the
  // pair found has one before it.
  const auto at = v->lower_bound(x);
  if (at == v->end() || at == v->begin()) return v->rbegin()->second;  // NaN compares with nothing
  const auto [va, sa] = *std::prev(at);
  const auto [vb, sb] = *at;
  // Two values this close would make the division below meaningless, so the upper pair's scale is
  // taken.
  if (std::fabs(vb - va) < 2.220446049250313e-16) return sb;
  // With pairs (0.2, 1) and (0.6, 3), x = 0.3 gives 1 + 2 x 0.1 / 0.4 = 1.5.
  return sa + (sb - sa) * (x - va) / (vb - va);
}

namespace {

// This wrapper and those below give the handlers the one signature the command table needs, and
// pick the arguments or the receiver out of the call.
CommandResult set_damage_calc_number_command(Game& game, const DispatchCall& call) {
  return set_damage_calc_number(game, call.args);
}
CommandResult set_vector_value_command(Game& game, const DispatchCall& call) {
  return set_vector_value(game, call.args);
}
CommandResult get_vector_value_command(Game& game, const DispatchCall& call) {
  return get_vector_value(game, call.args);
}
CommandResult get_vector_scale_command(Game& game, const DispatchCall& call) {
  return get_vector_scale(game, call.args);
}
CommandResult delete_vector_value_command(Game& game, const DispatchCall& call) {
  return delete_vector_value(game, call.args);
}
CommandResult vector_array_command(Game& game, const DispatchCall& call) { return vector_array(game, call.args); }
CommandResult weapon_additional_flag(Game&, const DispatchCall&) { return number(-1); }
CommandResult set_weapon_mod_value(Game& game, const DispatchCall& call) {
  return set_weapon_mod_field(game, call.args, false);
}
CommandResult set_weapon_mod_effect(Game& game, const DispatchCall& call) {
  return set_weapon_mod_field(game, call.args, true);
}
CommandResult set_scope_shader_command(Game& game, const DispatchCall& call) {
  return set_scope_shader(game, call.args);
}
CommandResult set_ammo_effect_trait_command(Game& game, const DispatchCall& call) {
  return set_ammo_effect_trait(game, call.args);
}
CommandResult get_scope_shader_command(Game& game, const DispatchCall& call) {
  return get_scope_shader(game, call.args);
}
// Shares its name with the four-argument function that does the calculation; the parameter types
// keep the two apart, and the table below takes this one.
CommandResult apply_ammo_effects(Game& game, const DispatchCall& call) {
  return apply_ammo_effects_command(game, call.args);
}
CommandResult total_armor_dr(Game& game, const DispatchCall& call) { return total_armor(game, call.receiver, "dr"); }
CommandResult total_armor_dt(Game& game, const DispatchCall& call) { return total_armor(game, call.receiver, "dt"); }
CommandResult projectile_ref_ammo(Game& game, const DispatchCall& call) {
  return projectile_ammo(game, call.receiver);
}
CommandResult calculated_spread_alt(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  const auto [spread, min_spread] = weapon_spread(game, *call.receiver);
  // Mode 1 answers the spread, 2 the minimum spread, and any other or missing mode their sum.
  const std::int64_t mode = integer_arg(call.args, 0).value_or(0);
  return number(mode == 1 ? spread : mode == 2 ? min_spread : spread + min_spread);
}

// The one list of the module's fixed names: the packed name table is made from it at compile time,
// so a new command needs only an entry here. Condition-list names do not belong in it.
constexpr ModuleCommand COMMANDS[] = {
    {"getondamagecalcref", damage_calc_ref},
    {"getondamagecalcnumb", damage_calc_number},
    {"setondamagecalcnumb", set_damage_calc_number_command},
    {"getondamagecalcadditionalnumb", damage_calc_additional_number},
    {"getondamagecalcflag", damage_calc_flag},
    {"setweapadditionalvectorvalue", set_vector_value_command},
    {"getweapadditionalvectorvalue", get_vector_value_command},
    {"getweapadditionalvectorvaluescale", get_vector_scale_command},
    {"deleteweapadditionalvectorvalue", delete_vector_value_command},
    {"getweapadditionalvectorarray", vector_array_command},
    {"getweapadditionalflag", weapon_additional_flag},
    {"setweaponitemmodvalue2", set_weapon_mod_value},
    {"setweaponitemmodeffectalt", set_weapon_mod_effect},
    {"setweaponscopeeffectshader", set_scope_shader_command},
    {"setammoeffecttraitnumericalt", set_ammo_effect_trait_command},
    {"getweaponscopeeffectshader", get_scope_shader_command},
    {"applyammoeffects", apply_ammo_effects},
    {"getactortotalarmordr", total_armor_dr},
    {"getactortotalarmordt", total_armor_dt},
    {"getprojectilerefammo", projectile_ref_ammo},
    {"getcalculatedspreadalt", calculated_spread_alt},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit guarantees that the table is ready before any dynamic initialisation runs, so start-up
// code elsewhere can read it.
constinit const CommandNames ONE111_NAMES = PACKED.names();

// The span refers to a static array and stays valid for the whole run.
std::span<const ModuleCommand> nvse_one111_command_list() { return COMMANDS; }

// A condition-list name, of the module's second table, is composed of an
// operation, a list kind and a value suffix: it is decoded, not looked up.
CommandResult nvse_one111_commands(Game& game, const DispatchCall& call) {
  // The fixed names go first. Their answer is kept, because its NotMine is also the final answer
  // when the name does not decode either.
  CommandResult listed = run_listed_command(COMMANDS, game, call);
  if (!std::holds_alternative<CommandResult::NotMine>(listed.v)) return listed;
  if (const std::optional<ComposedConditionName> composed = decode_condition_name(call.name))
    return condition_list_command(game, *composed, call.args);
  return listed;
}

}  // namespace ziz::game
