/*
 * Answers a table of script commands that read and change worldspaces, regions, item forms, camera
 * shots and alternate textures. A call comes in through jg_world_zone_commands, which looks it up
 * in COMMANDS; the handler there is mostly a thin wrapper that passes the arguments, the receiver
 * or a get/set switch to a shared body. Setters leave the loaded game data alone: they write field
 * edits, override maps on the game, or this module's own state, and the camera and texture readers
 * look in that state before the records. Unusable arguments mostly give a neutral answer such as
 * 0, empty text or an empty array, while two name getters fail the command instead. Scans whose
 * cost grows with the data are charged to the run before they start.
 */
#include "ziz/game/extender/jg_world_zone/jg_world_zone.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/form_arrays.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/jg_shared/jg_shared.hpp"
#include "ziz/game/extender/jip_shared/body_parts.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/extender/jip_shared/location_names.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/nvse_lutana/recipes.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/lazy_tables.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

JgWorldMenuState& jg_world_menu_state(Game& game) { return game.modules.get<JgWorldMenuState>(); }

namespace {

using answers::number;
using answers::reference;
using answers::text;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Wraps an array id as it stands. Several refusals pass id 0 here, whereas empty_array makes a new
// array with no elements, so the two are different answers to a script.
CommandResult array(std::uint32_t id) { return CommandResult{ScriptValue::array(id)}; }
CommandResult empty_array(Game& game) { return CommandResult{new_array_from_values(game, {})}; }

// Null covers both a missing argument and one that is not a number. The pointer leads into args
// and must not outlive it.
const double* num_arg(Args args, std::size_t i) {
  if (i >= args.size()) return nullptr;
  const auto* n = args[i].as_num();
  return n == nullptr ? nullptr : &n->value;
}

// A number equal to its truncation, saturated to 64 bits.
std::optional<std::int64_t> whole_arg(Args args, std::size_t i) {
  const double* x = num_arg(args, i);
  // NaN differs from itself and is refused here. An infinity equals its own truncation and passes
  // on saturated, so callers still need their range checks.
  if (x == nullptr || *x != std::trunc(*x)) return std::nullopt;
  return saturate_cast<std::int64_t>(*x);
}

const std::string* str_arg(Args args, std::size_t i) {
  if (i >= args.size()) return nullptr;
  const auto* s = args[i].as_str();
  return s == nullptr ? nullptr : &s->text;
}

// A number other than 0; NaN counts as set.
bool nonzero_arg(Args args, std::size_t i) {
  const double* x = num_arg(args, i);
  return x != nullptr && *x != 0;
}

bool has_type(const Game& game, std::optional<FormId> form, std::string_view type) {
  return form && has_record_type(game.data, *form, type);
}

// Unlike has_type, this also accepts a temporary clone by testing the record it was made from.
// Setters that use it still store under the clone's own id, so the source form is not edited.
bool clone_has_type(const Game& game, std::optional<FormId> form, std::string_view type) {
  return form && has_record_type(game.data, clone_source(game, *form), type);
}

// An id that does not resolve is used as it was given, so callers always have an id to test or
// store under.
FormId resolved(const Game& game, FormId id) { return resolve_form_id(game, id).value_or(id); }

// The key is a subrecord tag, a slash and a field path: "DATA/sound_1" names a field inside DATA,
// while "ETYP/" has an empty path. The result of the edit is dropped, so callers must check the
// form and value beforehand.
void store(Game& game, FormId form, std::string_view key, ScriptValue value) {
  (void)set_form_field(game.field_edits, form, key, std::move(value));
}

// Empty text stands for a missing field as well as for a field that does not hold text.
std::string field_text(const Game& game, FormId form, std::string_view tag) {
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, "");
  const auto* s = v ? v->as_str() : nullptr;
  return s == nullptr ? std::string{} : s->text;
}

JgWorldZoneState& own_state(Game& game) { return jg_world_menu_state(game).world_zone; }
// Looks without creating the state, which a const game could not do. Null means that nothing has
// asked for the state yet, so readers go straight to the record data.
const JgWorldZoneState* own_state_if(const Game& game) {
  const JgWorldMenuState* s = game.modules.find<JgWorldMenuState>();
  return s == nullptr ? nullptr : &s->world_zone;
}

// ---- colour, time ---------------------------------------------------------

CommandResult rgb_color(Args args) {
  std::int64_t packed = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const double* x = num_arg(args, i);
    // A missing or non-numeric component counts as 0. The range is tested after truncation, so
    // 255.9 is taken as 255 and -0.5 as 0.
    const double c = x == nullptr ? 0 : std::trunc(*x);
    // The test is negated so that NaN, which fails both comparisons, is refused too.
    if (!(c >= 0 && c <= 255)) return number(0);
    // The components are base-256 digits with the first one highest: 1, 2, 3 gives 1 * 65536 + 2 *
    // 256 + 3 = 66051.
    packed = packed * 256 + saturate_cast<std::int64_t>(c);
  }
  return number(static_cast<double>(packed));
}

// Measures real time on the steady clock, so changes to the system clock do not affect it. Unit 0
// is milliseconds, 1 seconds and 2 minutes: 90 seconds reads as 90000, 90 or 1.5. No argument
// means milliseconds; a unit outside these, or no recorded start instant, answers 0.
CommandResult time_played(Args args) {
  double divisor = 0.001;  // milliseconds
  if (!args.empty()) {
    const std::optional<std::int64_t> unit = whole_arg(args, 0);
    if (!unit || *unit < 0 || *unit > 2) return number(0);
    divisor = *unit == 0 ? 0.001 : *unit == 1 ? 1.0 : 60.0;
  }
  const auto start = creation_instant_if_taken();
  if (!start) return number(0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *start).count();
  return number(seconds / divisor);
}

// ---- worldspaces, regions, locations --------------------------------------

CommandResult world_zone(Game& game, Args args, bool set) {
  const std::optional<FormId> world = arg_form_id(args, 0);
  // The two modes refuse in different types: the setter answers the number 0, the getter the
  // reference 0.
  if (!has_type(game, world, "WRLD")) return set ? number(0) : reference(0);
  if (!set) return reference(sim::worldspace_zone(game.sim, *world).value_or(0));
  const std::optional<FormId> zone = arg_form_id(args, 1);
  // A zone that is given must be one the simulation knows, or the earlier override stays in place.
  if (zone && !game.sim.sim->encounter_zones.contains(*zone)) return number(0);
  // Without a zone argument an empty value is stored for the worldspace; the entry is not erased.
  game.sim.worldspace_zone_overrides[*world] = zone;
  return number(1);
}

// Three cases end in the same failure: no region argument, a form that is not a region, and a
// region without a map name. The caller passes the command name so that the message can carry it.
CommandResult region_map_name_of(const Game& game, std::string_view name, Args args) {
  const std::optional<FormId> region = arg_form_id(args, 0);
  if (has_type(game, region, "REGN"))
    if (std::optional<std::string> map_name = region_map_name(game, *region)) return text(std::move(*map_name));
  return CommandResult{CommandResult::Failed{no_reference_error(name)}};
}

// ---- forms ----------------------------------------------------------------

CommandResult set_equip_type(Game& game, std::optional<FormId> receiver, Args args) {
  // The receiver is used only when the first argument yields no form. The type is still read from
  // the second argument, so the position of the arguments does not shift.
  const std::optional<FormId> item = arg_form_id(args, 0).or_else([&] { return receiver; });
  const std::optional<std::int64_t> type = whole_arg(args, 1);
  if (!item || !type || *type < 0 || *type > 13) return number(0);
  store(game, resolved(game, *item), "ETYP/", ScriptValue::num(static_cast<double>(*type)));
  return number(1);
}

CommandResult form_recipes(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  // Every recipe of the game data is looked at, at the run's cost.
  if (!form || !charge_work(game, game.data.recipes.size())) return empty_array(game);
  std::vector<FormId> recipes;
  // The ids are sorted before filtering; erase_if keeps the order, so the answer does not depend
  // on how the recipe container is arranged.
  for (const auto& [id, record] : game.data.recipes) recipes.push_back(id);
  std::sort(recipes.begin(), recipes.end());
  // Keeps a recipe when at least one of its pairs_b entries names the form. A recipe for which
  // form_info_entry gives nothing is dropped as well.
  std::erase_if(recipes, [&](FormId recipe) {
    const snap::RecipeData* r = form_info_entry(game, recipe);
    return r == nullptr ||
           std::none_of(r->pairs_b.begin(), r->pairs_b.end(), [&](const auto& p) { return p.id == *form; });
  });
  return CommandResult{array_from_forms(game, std::move(recipes))};
}

CommandResult body_part_text(const Game& game, Args args) {
  static constexpr std::string_view TAGS[] = {"BPNN", "BPNT", "BPNI", "BPTN", "NAM4"};
  const std::optional<std::int64_t> trait = whole_arg(args, 2);
  // The trait is checked before it is turned into an index: trait 1 picks BPNN and trait 5 picks
  // NAM4, while 0 or 6 would read outside TAGS.
  if (!trait || *trait < 1 || *trait > 5) return text({});
  const std::optional<FormId> form = arg_form_id(args, 0);
  const std::optional<std::int64_t> part = whole_arg(args, 1);
  if (!has_type(game, form, "BPTD") || !part) return text({});
  // A part for which body_part_field has no value answers empty text, the same as a wrong form.
  return text(body_part_field(game, *form, *part, TAGS[*trait - 1]).value_or(std::string{}));
}

CommandResult set_explosion_sound(Game& game, Args args) {
  const std::optional<FormId> explosion = arg_form_id(args, 0);
  const std::optional<std::int64_t> which = whole_arg(args, 1);
  const std::optional<FormId> sound = arg_form_id(args, 2);
  // Everything is checked before the store, because the final answer is 0 whether or not a sound
  // was set. A script cannot learn from it that the call was refused.
  if (clone_has_type(game, explosion, "EXPL") && which && (*which == 1 || *which == 2) && sound &&
      is_sound_form(game, *sound))
    store(game, *explosion, *which == 1 ? "DATA/sound_1" : "DATA/sound_2", ScriptValue::ref(*sound));
  return number(0);
}

CommandResult set_projectile_sound(Game& game, Args args) {
  static constexpr std::string_view KEYS[] = {"DATA/sound", "DATA/sound_countdown", "DATA/sound_disable"};
  const FormTest projectile = is_projectile_form(arg_form_id(args, 0), game);
  const std::optional<std::int64_t> which = whole_arg(args, 1);
  const std::optional<FormId> sound = arg_form_id(args, 2);
  // The edit goes to the id that is_projectile_form reports, not to the raw argument. Sound 1
  // selects "DATA/sound", 2 the countdown key and 3 the disable key; as with explosions, the
  // answer is 0 in all cases.
  if (projectile.is && which && *which >= 1 && *which <= 3 && sound && is_sound_form(game, *sound))
    store(game, projectile.id, KEYS[*which - 1], ScriptValue::ref(*sound));
  return number(0);
}

CommandResult weapons_for_mod(Game& game, Args args) {
  const std::optional<FormId> mod = arg_form_id(args, 0);
  if (!has_type(game, mod, "IMOD")) return array(0);
  // Every form of the game data is looked at, at the run's cost.
  if (!charge_work(game, game.data.record_types.size())) return array(0);
  std::vector<FormId> weapons;
  for (const auto& [id, type] : game.data.record_types) {
    if (type != snap::Signature{'W', 'E', 'A', 'P'}) continue;
    // A weapon has three mod fields, and one match is enough. The break keeps a weapon that names
    // the mod in two of them from being listed twice.
    for (std::string_view tag : {"WMI1", "WMI2", "WMI3"}) {
      const std::optional<ScriptValue> v = get_form_field(game, id, tag, "");
      const auto* r = v ? v->as_ref() : nullptr;
      if (r != nullptr && r->id == *mod) {
        weapons.push_back(id);
        break;
      }
    }
  }
  // Sorting by id makes the answer independent of the iteration order of record_types.
  std::sort(weapons.begin(), weapons.end());
  return CommandResult{array_from_forms(game, std::move(weapons))};
}

CommandResult set_biped_icon_path(Game& game, std::optional<FormId> receiver, Args args) {
  const std::string* path = str_arg(args, 0);
  // The armour comes last in this command: path, icon choice, then form. With only a path given,
  // the receiver's "ICON/" field is the one changed.
  const std::optional<FormId> given = arg_form_id(args, 2).or_else([&] { return receiver; });
  if (path == nullptr || !given) return number(0);
  const FormId armor = resolved(game, *given);
  // The test runs on the resolved id, the same id the edit is stored under.
  if (!is_armor_form(armor, game).is) return number(0);
  store(game, armor, nonzero_arg(args, 1) ? "ICO2/" : "ICON/", ScriptValue::str(*path));
  return number(1);
}

// Reads or changes one bit of a flag field. The arguments are the armour, the bit number, the
// choice between MODD and MOSD, and for the setter the new value. The setter answers 0 even after
// a change; only the getter's answer carries information.
CommandResult facegen_model_flag(Game& game, std::optional<FormId> receiver, Args args, bool set) {
  const std::optional<FormId> given = arg_form_id(args, 0).or_else([&] { return receiver; });
  if (!given) return number(0);
  const FormId armor = resolved(game, *given);
  const std::optional<std::int64_t> flag = whole_arg(args, 1);
  // The limit of 0 to 3 also keeps the shift below defined, since a negative or very large shift
  // count would not be.
  if (!form_has_type_resolved(game, armor, "ARMO").is || !flag || *flag < 0 || *flag > 3) return number(0);
  const std::string_view tag = nonzero_arg(args, 2) ? "MOSD" : "MODD";
  const std::optional<ScriptValue> v = get_form_field(game, armor, tag, "");
  const auto* n = v ? v->as_num() : nullptr;
  // A field that is missing or not numeric counts as having no bits set, so a first set call
  // starts from 0.
  std::uint64_t bits = n == nullptr ? 0 : saturate_cast<std::uint64_t>(n->value);
  const std::uint64_t bit = std::uint64_t{1} << *flag;
  if (!set) return number((bits & bit) != 0 ? 1 : 0);
  // The other bits are carried over. From 5 (bits 0 and 2), setting flag 1 gives 7 and clearing
  // flag 2 gives 1. A missing fourth argument clears the bit.
  bits = nonzero_arg(args, 3) ? bits | bit : bits & ~bit;
  store(game, armor, field_key(tag, ""), ScriptValue::num(static_cast<double>(bits)));
  return number(0);
}

// ---- camera shots ---------------------------------------------------------

const snap::CameraShot* camera_shot(const Game& game, FormId shot) {
  // An edited copy hides the record's shot as a whole, so fields that were never changed are read
  // from the copy too.
  if (const JgWorldZoneState* s = own_state_if(game))
    if (auto it = s->camera_shot_edits.find(shot); it != s->camera_shot_edits.end()) return &it->second;
  auto it = game.data.shots.find(shot);
  return it == game.data.shots.end() ? nullptr : &it->second;
}

// Readers see a change because camera_shot looks in the same map. A shot that the game data lacks
// gives null and adds no entry. The pointer leads into camera_shot_edits, so use it before another
// shot is added there.
snap::CameraShot* camera_shot_mut(Game& game, FormId shot) {
  JgWorldZoneState& s = own_state(game);
  if (auto it = s.camera_shot_edits.find(shot); it != s.camera_shot_edits.end()) return &it->second;
  auto it = game.data.shots.find(shot);
  if (it == game.data.shots.end()) return nullptr;
  return &s.camera_shot_edits.emplace(shot, it->second).first->second;
}

CommandResult get_shot_trait(Game& game, Args args) {
  const std::optional<FormId> shot = arg_form_id(args, 0);
  const std::optional<std::int64_t> trait = whole_arg(args, 1);
  if (!shot || !trait) return number(0);
  // A value set earlier is answered as it was given, even if it never reached the shot: after
  // trait 0 is set to 9, this answers 9 while the shot keeps its old action.
  if (const JgWorldZoneState* s = own_state_if(game))
    if (auto it = s->camera_shot_trait_values.find({*shot, *trait}); it != s->camera_shot_trait_values.end())
      return number(static_cast<double>(it->second));
  const snap::CameraShot* data = camera_shot(game, *shot);
  if (data == nullptr) return number(0);
  switch (*trait) {
    // The low byte is read as signed, so a stored 255 answers -1.
    case 0: return number(static_cast<std::int8_t>(data->action));
    case 1: return number(static_cast<std::int8_t>(data->actor_1));
    case 2: return number(static_cast<std::int8_t>(data->actor_2));
    default:
      // Traits 3 to 8 are the entries 0 to 5 of numbers. The bounds check must come first, because
      // trait can be any 64-bit value here.
      if (*trait >= 3 && *trait <= 8) return number(canonical_float(data->numbers[*trait - 3]));
      return number(0);
  }
}

CommandResult set_shot_trait(Game& game, Args args) {
  const std::optional<FormId> shot = arg_form_id(args, 0);
  const std::optional<std::int64_t> trait = whole_arg(args, 1);
  const double* given = num_arg(args, 2);
  // A missing number becomes NaN, which both branches below refuse: it differs from its
  // truncation, and it is not finite.
  const double value = given == nullptr ? std::numeric_limits<double>::quiet_NaN() : *given;
  if (!shot) return number(0);
  snap::CameraShot* data = camera_shot_mut(game, *shot);
  if (data == nullptr || !trait || *trait < 0 || *trait > 8) return number(0);
  if (*trait <= 2) {
    if (value != std::trunc(value)) return number(0);
    const std::int64_t whole = saturate_cast<std::int64_t>(value);
    // Only values the shot can hold are written to it: 0 to 3 for the action, 0 to 2 for either
    // actor.
    if (*trait == 0 && whole >= 0 && whole < 4) data->action = static_cast<snap::ShotAction>(whole);
    if (*trait == 1 && whole >= 0 && whole < 3) data->actor_1 = static_cast<snap::ShotActor>(whole);
    if (*trait == 2 && whole >= 0 && whole < 3) data->actor_2 = static_cast<snap::ShotActor>(whole);
    // The value is recorded even when it was out of range above, and the call still answers 1.
    // get_shot_trait relies on this entry to give back what the script set.
    own_state(game).camera_shot_trait_values[{*shot, *trait}] = whole;
    return number(1);
  }
  if (!std::isfinite(value)) return number(0);
  constexpr double FLOAT_MAX = std::numeric_limits<float>::max();
  // The clamp comes before the narrowing, since converting a double beyond the float range is
  // undefined. A value of 1e300 is stored as the largest float.
  data->numbers[*trait - 3] = static_cast<float>(std::clamp(value, -FLOAT_MAX, FLOAT_MAX));
  return number(1);
}

CommandResult shot_flags(Game& game, Args args, bool set) {
  const std::optional<FormId> shot = arg_form_id(args, 0);
  if (!set) {
    const snap::CameraShot* data = shot ? camera_shot(game, *shot) : nullptr;
    return number(data == nullptr ? 0 : data->flags);
  }
  const double* flags = num_arg(args, 1);
  // NaN and infinities are refused here, while finite values outside the range are saturated
  // below: -1 becomes 0. The setter answers 0 whether or not the flags changed.
  if (!shot || flags == nullptr || !std::isfinite(*flags)) return number(0);
  if (snap::CameraShot* data = camera_shot_mut(game, *shot))
    data->flags = saturate_cast<std::uint32_t>(*flags);
  return number(0);
}

CommandResult shot_modifier(Game& game, Args args, bool set) {
  const std::optional<FormId> shot = arg_form_id(args, 0);
  if (!set) {
    const snap::CameraShot* data = shot ? camera_shot(game, *shot) : nullptr;
    return reference(data == nullptr ? 0 : data->link.value_or(0));
  }
  const std::optional<FormId> modifier = arg_form_id(args, 1);
  // A missing modifier is allowed and removes the link, but one that is given must be an IMAD
  // record.
  if (!shot || (modifier && !has_type(game, modifier, "IMAD"))) return number(0);
  if (snap::CameraShot* data = camera_shot_mut(game, *shot)) data->link = modifier;
  return number(0);
}

// ---- alternate textures ---------------------------------------------------

std::optional<AltTexture> read_alt_texture(const esm::Value& element) {
  // Reads one element of a record's list. The shape name may be missing, but an element without a
  // whole shape index or a readable texture set gives nothing, and alt_textures then leaves it
  // out.
  if (!element.is_object()) return std::nullopt;
  AltTexture t;
  if (auto it = element.find("shape_name"); it != element.end() && it->is_string()) t.shape_name = it->get<std::string>();
  auto index = element.find("shape_index");
  if (index == element.end()) return std::nullopt;
  if (index->is_number_integer()) {
    // Larger unsigned values are refused before the signed read below, which could not represent
    // them.
    if (index->is_number_unsigned() && index->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
    // Narrowing keeps the low 32 bits, so 4294967297 becomes 1.
    t.shape_index = static_cast<std::int32_t>(index->get<std::int64_t>());
  } else if (index->is_number_float()) {
    const double x = index->get<double>();
    // The truncation test refuses fractions and NaN, the bounds refuse infinities. The upper bound
    // is exclusive because 2^63 is exactly a double but does not fit in 64 signed bits.
    if (x != std::trunc(x) || !(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return std::nullopt;
    t.shape_index = static_cast<std::int32_t>(saturate_cast<std::int64_t>(x));  // its low 32 bits
  } else {
    return std::nullopt;
  }
  auto set = element.find("texture_set");
  if (set == element.end() || !set->is_string()) return std::nullopt;
  const std::optional<FormId> id = form_id_of_text(set->get_ref<const std::string&>());
  if (!id) return std::nullopt;
  t.texture_set = *id;
  return t;
}

// Gives the list to edit for one form and tag. The first edit starts from what alt_textures shows
// at that moment, so a clone begins with its source's list, edited or not, and goes its own way
// afterwards. The reference stays valid when other lists are added, since std::map does not move
// its entries.
std::vector<AltTexture>& alt_textures_mut(Game& game, FormId form, std::string_view tag) {
  const std::pair<FormId, std::string> key{form, std::string(tag)};
  auto& edits = own_state(game).alt_texture_edits;
  if (auto it = edits.find(key); it != edits.end()) return it->second;
  std::vector<AltTexture> list = alt_textures(game, form, tag);
  return own_state(game).alt_texture_edits.emplace(key, std::move(list)).first->second;
}

// Takes the list by value, so the caller's order is untouched. The sort is stable: entries that
// share an index keep their order in the list.
std::vector<AltTexture> by_shape_index(std::vector<AltTexture> list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const AltTexture& a, const AltTexture& b) { return a.shape_index < b.shape_index; });
  return list;
}

// A list is walked whole by each command that reads or changes it: the walk
// is charged to the run, so that a script's thousands of entries cannot make
// its calls cost the square of their number.
bool charge_list(Game& game, const std::vector<AltTexture>& list) { return charge_work(game, list.size()); }

CommandResult texture_set_list(Game& game, const std::vector<AltTexture>& list) {
  if (!charge_list(game, list)) return empty_array(game);
  std::vector<FormId> sets;
  // The answer holds texture sets alone, ordered by shape index: indexes 2, 0, 1 with sets A, B, C
  // give B, C, A. Repeated sets stay in.
  for (const AltTexture& t : by_shape_index(list)) sets.push_back(t.texture_set);
  return CommandResult{array_from_forms(game, std::move(sets))};
}

// The model type of the armour commands: the argument when it is whole.
std::optional<std::int64_t> model_type(Args args, std::size_t i, std::optional<std::int64_t> fallback) {
  // A fraction or a non-number falls back like a missing argument. A whole number out of range is
  // passed on, and the caller has to refuse it.
  if (const std::optional<std::int64_t> t = whole_arg(args, i)) return t;
  return fallback;
}

bool valid_armor_type(std::optional<std::int64_t> type) { return type && *type >= 1 && *type <= 4; }

CommandResult alt_textures_ex(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  // An omitted type means 3, which for armour is the MO2S list.
  const std::optional<std::int64_t> type = model_type(args, 1, 3);
  // Only armour is refused for a bad type; alt_texture_tag ignores the type for a weapon. A form
  // of another kind gets past this test, finds no tag and ends up with an empty map.
  if (form && clone_has_type(game, form, "ARMO") && !valid_armor_type(type)) return array(0);
  std::map<std::int32_t, FormId> by_index;
  if (form)
    if (const std::optional<std::string_view> tag = alt_texture_tag(game, *form, true, type)) {
      const std::vector<AltTexture> list = alt_textures(game, *form, *tag);
      if (!charge_list(game, list)) return array(0);
      // The last entry for an index wins, and std::map keeps the keys ascending: (2, A), (0, B),
      // (2, C) gives 0 -> B and 2 -> C.
      for (const AltTexture& t : list) by_index[t.shape_index] = t.texture_set;
    }
  std::vector<script::ArrayElement> elements;
  for (const auto& [index, set] : by_index) elements.emplace_back(static_cast<double>(index), ScriptValue::ref(set));
  return array(script::new_array(game.arrays, script::ArrayKind::Map, std::move(elements)));
}

CommandResult weapon_alt_textures(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!clone_has_type(game, form, "WEAP")) return empty_array(game);
  return texture_set_list(game, alt_textures(game, *form, "MODS"));
}

CommandResult armor_alt_textures(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!clone_has_type(game, form, "ARMO")) return empty_array(game);
  const std::optional<std::int64_t> type = whole_arg(args, 1);
  // There is no default type here, unlike in alt_textures_ex: leaving it out answers array 0.
  if (!valid_armor_type(type)) return array(0);
  // The tag can be dereferenced without a test only because the form is known to be armour and the
  // type to be 1 to 4, which alt_texture_tag maps to a tag in each case.
  return texture_set_list(game, alt_textures(game, *form, *alt_texture_tag(game, *form, true, type)));
}

CommandResult set_alt_texture(Game& game, Args args, bool armor) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!clone_has_type(game, form, armor ? "ARMO" : "WEAP")) return number(0);
  const std::optional<std::string_view> tag =
      alt_texture_tag(game, *form, armor, armor ? whole_arg(args, 1) : std::nullopt);
  // Armour takes a model type after the form, which moves the other arguments along by one: form,
  // index, set for a weapon; form, type, index, set for armour.
  const std::size_t at = armor ? 2 : 1;
  const std::optional<std::int64_t> index = whole_arg(args, at);
  const std::optional<FormId> set = arg_form_id(args, at + 1);
  // The index must fit in 32 bits, or the cast below would change it and hit another shape.
  if (!tag || !index || *index < INT32_MIN || *index > INT32_MAX || !has_type(game, set, "TXST")) return number(0);
  // The charge is made on a copy, before alt_textures_mut, so a refused call does not leave an
  // edited list behind.
  if (!charge_list(game, alt_textures(game, *form, *tag))) return number(0);
  std::vector<AltTexture>& list = alt_textures_mut(game, *form, *tag);
  const auto shape = static_cast<std::int32_t>(*index);
  auto it = std::find_if(list.begin(), list.end(), [&](const AltTexture& t) { return t.shape_index == shape; });
  // An existing entry keeps its shape name and its place in the list; only its texture set
  // changes.
  if (it != list.end()) it->texture_set = *set;
  else list.push_back(AltTexture{{}, *set, shape});
  return number(1);
}

CommandResult clear_weapon_alt_texture(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  const std::optional<std::int64_t> index = whole_arg(args, 1);
  if (!has_type(game, form, "WEAP") || !index) return number(0);
  // Index -1 means the whole list. The emptied list stays in the edits and goes on hiding the
  // record's own textures; erasing the edit instead would bring them back.
  if (*index == -1) {
    alt_textures_mut(game, *form, "MODS").clear();
    return number(1);
  }
  // The current list is examined first, so a call that matches nothing answers 0 without creating
  // an edit.
  const std::vector<AltTexture> current = alt_textures(game, *form, "MODS");
  if (!charge_list(game, current)) return number(0);
  // The comparison is made in 64 bits, so an index beyond the 32-bit range matches nothing instead
  // of wrapping onto another shape.
  const auto matches = [&](const AltTexture& t) { return t.shape_index == *index; };
  if (std::none_of(current.begin(), current.end(), matches)) return number(0);
  std::erase_if(alt_textures_mut(game, *form, "MODS"), matches);
  return number(1);
}

}  // namespace

// Picks the subrecord that holds a form's alternate textures, judging a clone by its source. A
// weapon has one list whatever the type says; armour needs a type and a caller that passes
// takes_type, otherwise there is no tag.
std::optional<std::string_view> alt_texture_tag(const Game& game, FormId form, bool takes_type,
                                                std::optional<std::int64_t> type) {
  const FormId source = clone_source(game, form);
  if (has_record_type(game.data, source, "WEAP")) return "MODS";
  if (!takes_type || !has_record_type(game.data, source, "ARMO") || !type) return std::nullopt;
  switch (*type) {
    case 1: return "MODS";
    // Types 2 and 3 do not follow the digits in the tags: 2 is MO3S and 3 is MO2S.
    case 2: return "MO3S";
    case 3: return "MO2S";
    case 4: return "MO4S";
    default: return std::nullopt;
  }
}

// Looks in three places and takes the first list found whole, without merging: the form's own
// edit, the edit of its clone source, then the source's record. An empty edited list counts as
// found. The result is a copy, so a caller may hold it while changing the edits.
std::vector<AltTexture> alt_textures(const Game& game, FormId form, std::string_view tag) {
  const FormId source = clone_source(game, form);
  if (const JgWorldZoneState* s = own_state_if(game)) {
    if (auto it = s->alt_texture_edits.find({form, std::string(tag)}); it != s->alt_texture_edits.end())
      return it->second;
    if (source != form)
      if (auto it = s->alt_texture_edits.find({source, std::string(tag)}); it != s->alt_texture_edits.end())
        return it->second;
  }
  std::vector<AltTexture> list;
  const esm::Value* value = record_value(game.data, source, tag, "");
  if (value == nullptr || !value->is_array()) return list;
  // Unreadable elements are skipped and the rest keep their order.
  for (const esm::Value& element : *value)
    if (std::optional<AltTexture> t = read_alt_texture(element)) list.push_back(std::move(*t));
  return list;
}

namespace {

CommandResult get_rgb_color(Game&, const DispatchCall& call) { return rgb_color(call.args); }

CommandResult gettime_played(Game&, const DispatchCall& call) { return time_played(call.args); }

CommandResult get_world_zone(Game& game, const DispatchCall& call) { return world_zone(game, call.args, false); }

CommandResult set_world_zone(Game& game, const DispatchCall& call) { return world_zone(game, call.args, true); }

CommandResult get_worldspace_map_texture(Game& game, const DispatchCall& call) {
  const std::optional<FormId> world = arg_form_id(call.args, 0);
  return text(has_type(game, world, "WRLD") ? field_text(game, *world, "ICON") : std::string{});
}

CommandResult set_worldspace_map_texture(Game& game, const DispatchCall& call) {
  const std::optional<FormId> world = arg_form_id(call.args, 0);
  if (const std::string* path = str_arg(call.args, 1); path != nullptr && has_type(game, world, "WRLD"))
    store(game, *world, "ICON/", ScriptValue::str(*path));
  // Answers 0 whether or not the path was stored.
  return number(0);
}

CommandResult get_location_name(Game& game, const DispatchCall& call) {
  // The location belongs to the receiver, so a call without one fails the command instead of
  // answering empty text.
  if (!call.receiver) return CommandResult{CommandResult::Failed{no_reference_error(call.name)}};
  return text(location_name_of(game, *call.receiver));
}

CommandResult get_region_map_name(Game& game, const DispatchCall& call) {
  return region_map_name_of(game, call.name, call.args);
}

CommandResult set_region_map_name(Game& game, const DispatchCall& call) {
  const std::optional<FormId> region = arg_form_id(call.args, 0);
  const std::string* map_name = str_arg(call.args, 1);
  if (map_name == nullptr || !has_type(game, region, "REGN")) return number(0);
  // The name goes into a map on the game keyed by region, not into the field edits that store()
  // writes.
  game.region_map_name_edits[*region] = *map_name;
  return number(1);
}

CommandResult set_equip_type_command(Game& game, const DispatchCall& call) {
  return set_equip_type(game, call.receiver, call.args);
}

CommandResult get_actor_effect_type(Game& game, const DispatchCall& call) {
  const std::optional<FormId> effect = arg_form_id(call.args, 0);
  const std::optional<std::int64_t> type = effect ? equip_type(game, *effect) : std::nullopt;
  // Type 0 is a value set_equip_type accepts, so -1 marks an effect without a type.
  return number(type ? static_cast<double>(*type) : -1);
}

CommandResult get_recipe_category_flags(Game& game, const DispatchCall& call) {
  const std::optional<FormId> category = arg_form_id(call.args, 0);
  const snap::NameFlag* entry = category ? recipe_category_entry(game.data, *category) : nullptr;
  // An unknown category and a category with the flag off both answer 0.
  return number(entry != nullptr && entry->flag ? 1 : 0);
}

CommandResult get_form_recipes_alt(Game& game, const DispatchCall& call) { return form_recipes(game, call.args); }

CommandResult get_body_part_trait_string(Game& game, const DispatchCall& call) {
  return body_part_text(game, call.args);
}

CommandResult set_explosion_sound_command(Game& game, const DispatchCall& call) {
  return set_explosion_sound(game, call.args);
}

CommandResult set_projectile_sound_command(Game& game, const DispatchCall& call) {
  return set_projectile_sound(game, call.args);
}

CommandResult get_weapons_for_mod(Game& game, const DispatchCall& call) { return weapons_for_mod(game, call.args); }

CommandResult set_biped_icon_path_alt(Game& game, const DispatchCall& call) {
  return set_biped_icon_path(game, call.receiver, call.args);
}

CommandResult get_facegen_model_flag(Game& game, const DispatchCall& call) {
  return facegen_model_flag(game, call.receiver, call.args, false);
}

CommandResult set_facegen_model_flag(Game& game, const DispatchCall& call) {
  return facegen_model_flag(game, call.receiver, call.args, true);
}

CommandResult get_camera_shot_trait_numeric(Game& game, const DispatchCall& call) {
  return get_shot_trait(game, call.args);
}

CommandResult set_camera_shot_trait_numeric(Game& game, const DispatchCall& call) {
  return set_shot_trait(game, call.args);
}

CommandResult get_camera_shot_flags(Game& game, const DispatchCall& call) { return shot_flags(game, call.args, false); }

CommandResult set_camera_shot_flags(Game& game, const DispatchCall& call) { return shot_flags(game, call.args, true); }

CommandResult get_camera_shot_imagespace_modifier(Game& game, const DispatchCall& call) {
  return shot_modifier(game, call.args, false);
}

CommandResult set_camera_shot_imagespace_modifier(Game& game, const DispatchCall& call) {
  return shot_modifier(game, call.args, true);
}

CommandResult get_alt_texture_sex(Game& game, const DispatchCall& call) { return alt_textures_ex(game, call.args); }

CommandResult get_weapon_alt_textures(Game& game, const DispatchCall& call) {
  return weapon_alt_textures(game, call.args);
}

CommandResult get_armor_alt_textures(Game& game, const DispatchCall& call) {
  return armor_alt_textures(game, call.args);
}

CommandResult set_weapon_alt_texture(Game& game, const DispatchCall& call) {
  return set_alt_texture(game, call.args, false);
}

CommandResult set_armor_alt_texture(Game& game, const DispatchCall& call) {
  return set_alt_texture(game, call.args, true);
}

CommandResult clear_weapon_alt_texture_command(Game& game, const DispatchCall& call) {
  return clear_weapon_alt_texture(game, call.args);
}

// Maps lower-case command names to their handlers. The worldspace encounter zone names are second
// names for the world zone handlers. The rows run from the shortest name to the longest, an order
// to keep when adding one.
constexpr ModuleCommand COMMANDS[] = {
    {"getrgbcolor", get_rgb_color},
    {"getworldzone", get_world_zone},
    {"setworldzone", set_world_zone},
    {"setequiptype", set_equip_type_command},
    {"gettimeplayed", gettime_played},
    {"getlocationname", get_location_name},
    {"getalttexturesex", get_alt_texture_sex},
    {"getregionmapname", get_region_map_name},
    {"setregionmapname", set_region_map_name},
    {"getweaponsformod", get_weapons_for_mod},
    {"setexplosionsound", set_explosion_sound_command},
    {"getformrecipesalt", get_form_recipes_alt},
    {"getactoreffecttype", get_actor_effect_type},
    {"getcamerashotflags", get_camera_shot_flags},
    {"setcamerashotflags", set_camera_shot_flags},
    {"setarmoralttexture", set_armor_alt_texture},
    {"setprojectilesound", set_projectile_sound_command},
    {"getarmoralttextures", get_armor_alt_textures},
    {"getfacegenmodelflag", get_facegen_model_flag},
    {"setfacegenmodelflag", set_facegen_model_flag},
    {"setbipediconpathalt", set_biped_icon_path_alt},
    {"setweaponalttexture", set_weapon_alt_texture},
    {"getweaponalttextures", get_weapon_alt_textures},
    {"clearweaponalttexture", clear_weapon_alt_texture_command},
    {"getbodyparttraitstring", get_body_part_trait_string},
    {"getrecipecategoryflags", get_recipe_category_flags},
    {"getworldspacemaptexture", get_worldspace_map_texture},
    {"setworldspacemaptexture", set_worldspace_map_texture},
    {"getcamerashottraitnumeric", get_camera_shot_trait_numeric},
    {"setcamerashottraitnumeric", set_camera_shot_trait_numeric},
    {"getworldspaceencounterzone", get_world_zone},
    {"setworldspaceencounterzone", set_world_zone},
    {"getcamerashotimagespacemodifier", get_camera_shot_imagespace_modifier},
    {"setcamerashotimagespacemodifier", set_camera_shot_imagespace_modifier},
};
// Packed at compile time from the same table, so the name list follows each change to COMMANDS.
// The size is a template argument because the storage must have a constant length.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit has the names ready before any dynamic initialisation runs, so static objects in other
// sources can read them.
constinit const CommandNames JG_WORLD_ZONE_NAMES = PACKED.names();

// The span views a table with static storage, so it stays valid for the whole program.
std::span<const ModuleCommand> jg_world_zone_command_list() { return COMMANDS; }

CommandResult jg_world_zone_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
