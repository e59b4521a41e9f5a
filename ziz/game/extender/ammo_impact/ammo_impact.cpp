/*
 * Implements script commands that read and change weather, climate, ammunition, projectile,
 * explosion, impact and armour records. A call enters through ammo_impact_commands, is matched
 * against the COMMANDS table, and reaches a small wrapper that passes its arguments to a shared
 * helper. The helpers check the form's type first, then turn loose script values into codes and
 * numbers, and only then write. Plain traits go into record fields through set_form_field_text,
 * while overrides, full impact flags and the weather and ammo effect lists live in the
 * JipRecordEdits and gaps state of the Game. Input that fails a check leaves the data as it was
 * and still gets an ordinary answer, so many setters answer 0 on success and on refusal alike.
 */
#include "ziz/game/extender/ammo_impact/ammo_impact.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/worn_armor.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/climate_records.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/jip_record_edits.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

JipRecordEdits& jip_record_edits(Game& game) { return game.modules.get<JipRecordEdits>(); }

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr double FLOAT_MAX = 3.4028234663852886e38;
const double NaN = std::numeric_limits<double>::quiet_NaN();

using answers::number, answers::text, answers::reference;

using readers::number_arg, readers::text_arg;
// A value argument that is no number counts as NaN, which every setter refuses.
double value_arg(Args args, std::size_t i) { return number_arg(args, i).value_or(NaN); }
// Cuts toward zero, so 2.9 becomes 2 and -0.5 becomes 0. The saturating cast keeps values too
// large for 64 bits from being undefined behaviour.
std::int64_t integer_part(double x) { return saturate_cast<std::int64_t>(std::trunc(x)); }
// Empty means the argument is missing or no number, which callers must keep apart from code 0, a
// real row in the tables. Fractions are cut, so a script passing 2.9 selects row 2.
std::optional<std::int64_t> code_arg(Args args, std::size_t i) {
  const std::optional<double> n = number_arg(args, i);
  if (!n) return std::nullopt;
  return integer_part(*n);
}

void store_number(Game& game, FormId form, std::string_view tag, std::string_view path, double x) {
  set_form_field_text(game, form, tag, path, ScriptValue::num(x));
}

FormTest has_type(Game& game, Args args, std::size_t i, std::string_view tag) {
  return form_has_type(arg_form_id(args, i), game.data, tag);
}

// The optional form of SetAmmoCasing, SetAmmoProjectile and
// SetProjectileLight: missing stores the null reference; given, it must be a
// reference or a whole number naming a form.
struct OptionalForm {
  // False tells the caller to leave the record alone. True with id 0 is a request to clear the
  // field.
  bool take = false;
  FormId id = 0;
};
OptionalForm optional_form(Args args, std::size_t i) {
  // Leaving the argument out is the only way to get a null reference stored: an explicit null
  // reference or the number 0 falls through to a refusal.
  if (i >= args.size()) return {true, 0};
  if (const ScriptValue::Ref* r = args[i].as_ref()) return {r->id != 0, r->id};
  // A number is taken only if it converts exactly to a form id, so a fractional value is refused
  // rather than cut down to some neighbouring form.
  if (const ScriptValue::Num* n = args[i].as_num())
    if (const std::optional<FormId> id = exact_cast<FormId>(n->value); id && *id != 0) return {true, *id};
  return {};
}

// ---- numeric trait tables ----

struct Conversion {
  // Says how convert treats a script number before it is stored. Float is first and the default,
  // so an empty initialiser such as FLOAT means a plain clamped number.
  enum Kind : std::uint8_t { Float, Range, Integer, Byte, NonNegative, OneOf } kind = Float;
  // Inclusive bounds, read only for Range.
  double low = 0, high = 0;
  // Accepted values, read only for OneOf. The span does not own them, so it must point at an array
  // that outlives the table, like the namespace-level ones below.
  std::span<const double> allowed{};
};
constexpr Conversion FLOAT{};
constexpr Conversion range(double low, double high) { return {Conversion::Range, low, high, {}}; }
constexpr Conversion INTEGER{Conversion::Integer};
constexpr Conversion BYTE{Conversion::Byte};
constexpr Conversion NON_NEGATIVE{Conversion::NonNegative};

// Returns the number to store, or nothing when the value must be refused. Some kinds bend a bad
// value into shape and others reject it: with range(0, 2), 7 becomes 2 and 1.9 becomes 1, while
// NonNegative turns down -1 and OneOf turns down anything not equal to a listed value.
std::optional<double> convert(const Conversion& c, double v) {
  // Stops NaN and the infinities before the kinds are looked at. This is how the NaN that
  // value_arg gives for a missing argument ends up changing nothing.
  if (!std::isfinite(v)) return std::nullopt;
  switch (c.kind) {
    // The limits are those of single precision, so a finite double such as 1e300 is stored as the
    // largest float instead of a number a float cannot hold.
    case Conversion::Float: return std::clamp(v, -FLOAT_MAX, FLOAT_MAX);
    case Conversion::Range: return std::trunc(std::clamp(v, c.low, c.high));
    case Conversion::Integer: return std::trunc(v);
    // Keeps the low eight bits instead of clamping: 300 is stored as 44 and -1 as 255.
    case Conversion::Byte: return static_cast<double>(static_cast<std::uint8_t>(integer_part(v)));
    case Conversion::NonNegative:
      if (v >= 0) return v;
      return std::nullopt;
    case Conversion::OneOf:
      for (double a : c.allowed)
        if (v == a) return v;
      return std::nullopt;
  }
  return std::nullopt;
}

// One numeric trait: the subrecord tag, the path inside it and the conversion. A row's position in
// its table is the code that scripts pass, so rows must keep their order, and a new one belongs at
// the end.
struct TraitRow {
  std::string_view tag;
  std::string_view path;
  Conversion conversion;
};

// The OneOf rows below hold spans over these arrays, so they have to be defined before the tables
// and stay at namespace scope.
constexpr std::array<double, 6> EFFECT_TYPES{0, 1, 2, 3, 4, 5};
constexpr std::array<double, 6> PROJECTILE_TYPES{0, 1, 2, 4, 8, 16};
constexpr std::array<double, 2> SOUND_LEVELS{1, 2};

// Rows may address different subrecords of the same record. Code 1 writes to DAT2, for instance,
// and code 3 to DATA, where a clip size of 300 would wrap to 44.
constexpr std::array<TraitRow, 4> AMMO_TRAITS{{
    {"DATA", "speed", FLOAT},
    {"DAT2", "projectiles_per_shot", INTEGER},
    {"DAT2", "consumed_percentage", FLOAT},
    {"DATA", "clip_rounds", BYTE},
}};

constexpr std::array<TraitRow, 3> AMMO_EFFECT_TRAITS{{
    {"DATA", "type", {Conversion::OneOf, 0, 0, EFFECT_TYPES}},
    {"DATA", "operation", range(0, 2)},
    {"DATA", "value", NON_NEGATIVE},
}};

// Fifteen rows, codes 0 to 14. The last has an empty path because the VNAM value is addressed as a
// whole, not as a part of a larger structure.
constexpr std::array<TraitRow, 15> PROJECTILE_TRAITS{{
    {"DATA", "type", {Conversion::OneOf, 0, 0, PROJECTILE_TYPES}},
    {"DATA", "gravity", FLOAT},
    {"DATA", "speed", FLOAT},
    {"DATA", "range", FLOAT},
    {"DATA", "tracer_chance", FLOAT},
    {"DATA", "explosion_alt_trigger_proximity", FLOAT},
    {"DATA", "explosion_alt_trigger_timer", FLOAT},
    {"DATA", "muzzle_flash_duration", FLOAT},
    {"DATA", "fade_duration", FLOAT},
    {"DATA", "impact_force", FLOAT},
    {"DATA", "rotation.x", FLOAT},
    {"DATA", "rotation.y", FLOAT},
    {"DATA", "rotation.z", FLOAT},
    {"DATA", "bouncy_mult", FLOAT},
    {"VNAM", "", {Conversion::OneOf, 0, 0, SOUND_LEVELS}},
}};

constexpr std::array<TraitRow, 8> EXPLOSION_TRAITS{{
    {"DATA", "force", FLOAT},
    {"DATA", "damage", FLOAT},
    {"DATA", "radius", FLOAT},
    {"DATA", "is_radius", FLOAT},
    {"DATA", "radiation_level", FLOAT},
    {"DATA", "radiation_dissipation_time", FLOAT},
    {"DATA", "radiation_radius", FLOAT},
    {"DATA", "sound_level", BYTE},
}};

// Impact data: the setter's codes 0-12; the getter reads the DODT rows
// (5-12) as its codes 8-15, with the decal defaults of a record without them.
struct ImpactRow {
  TraitRow row;
  // What get_impact_trait answers when the record lacks the field. It is consulted for the DODT
  // rows only, so the DATA rows leave it at 0.
  double fallback = 0;
};
// Shared by the getter and the setter, which number the DODT rows differently: min_width is row 5,
// written with code 5 and read with code 8. Moving a row therefore changes both commands.
constexpr std::array<ImpactRow, 13> IMPACT_TRAITS{{
    {{"DATA", "effect_duration", FLOAT}},
    {{"DATA", "effect_orientation", range(0, 2)}},
    {{"DATA", "angle_threshold", FLOAT}},
    {{"DATA", "placement_radius", FLOAT}},
    {{"DATA", "sound_level", range(0, 2)}},
    {{"DODT", "min_width", FLOAT}, 8},
    {{"DODT", "max_width", FLOAT}, 32},
    {{"DODT", "min_height", FLOAT}, 8},
    {{"DODT", "max_height", FLOAT}, 32},
    {{"DODT", "depth", FLOAT}, 32},
    {{"DODT", "shininess", FLOAT}, 4},
    {{"DODT", "parallax_scale", FLOAT}, 1},
    {{"DODT", "parallax_passes", range(0, 255)}, 4},
}};

// Turns a code into a table row, or null if the code is missing, negative or past the end. The
// sign is tested before the unsigned comparison, and callers may hand the null straight to
// set_trait.
template <std::size_t N>
const TraitRow* row_at(const std::array<TraitRow, N>& table, std::optional<std::int64_t> code) {
  if (!code || *code < 0 || static_cast<std::uint64_t>(*code) >= N) return nullptr;
  return &table[static_cast<std::size_t>(*code)];
}

// Common end of the numeric setters. A wrong form, an unknown code (null row) and a value that
// convert refuses all end without a write, and the answer is 0 either way, so a script cannot tell
// from it whether the trait changed.
CommandResult set_trait(Game& game, FormTest form, const TraitRow* row, double value) {
  if (!form.is || row == nullptr) return number(0);
  if (const std::optional<double> v = convert(row->conversion, value))
    store_number(game, form.id, row->tag, row->path, *v);
  return number(0);
}

// ---- weathers and climates ----

constexpr std::array<std::string_view, 4> CLOUD_LAYERS{"DNAM", "CNAM", "ANAM", "BNAM"};

// Reads a text that may be the field itself or sit under its "model" part. The whole field is
// tried first, the part only if that gives no string, and an empty text is returned if neither
// does.
std::string field_text_of(const Game& game, FormId form, std::string_view tag) {
  std::optional<ScriptValue> v = get_form_field(game, form, tag, "");
  if (!v || v->as_str() == nullptr) v = get_form_field(game, form, tag, "model");
  if (v && v->as_str() != nullptr) return v->as_str()->text;
  return {};
}

// Serves both the getter and the setter. The layer number 0 to 3 indexes CLOUD_LAYERS, whose tags
// are not in alphabetical order: layer 0 is DNAM and layer 2 is ANAM.
CommandResult weather_texture(Game& game, Args args, bool set) {
  const FormTest weather = has_type(game, args, 0, "WTHR");
  const std::optional<std::int64_t> layer = code_arg(args, 1);
  // Must hold before CLOUD_LAYERS is indexed. Both uses below test it first, since a bad layer
  // would read outside the array.
  const bool good = weather.is && layer && *layer >= 0 && *layer <= 3;
  if (!set) return text(good ? field_text_of(game, weather.id, CLOUD_LAYERS[static_cast<std::size_t>(*layer)]) : "");
  const std::optional<std::string> path = text_arg(args, 2);
  if (good && path)
    set_form_field_text(game, weather.id, CLOUD_LAYERS[static_cast<std::size_t>(*layer)], "", ScriptValue::str(*path));
  return number(0);
}

CommandResult precipitation_model(Game& game, Args args, bool set) {
  const FormTest weather = has_type(game, args, 0, "WTHR");
  if (!set) return text(weather.is ? field_text_of(game, weather.id, "MODL") : "");
  const std::optional<std::string> path = text_arg(args, 1);
  if (weather.is && path) set_form_field_text(game, weather.id, "MODL", "", ScriptValue::str(*path));
  return number(0);
}

// Sets or clears the override kept in JipRecordEdits. A positive time is stored, while zero, a
// negative number or no argument at all clears it, and a non-finite time leaves the current one in
// place.
CommandResult transition_override(Game& game, Args args) {
  const double t = number_arg(args, 0).value_or(0);
  if (!std::isfinite(t)) return number(0);
  const double clamped = std::clamp(t, 0.0, FLOAT_MAX);
  // A reference into the shared module state, so the assignments below change the stored override
  // itself.
  std::optional<double>& current = jip_record_edits(game).weather_transition_override;
  if (clamped > 0 && current != clamped) current = clamped;
  else if (clamped == 0 && current) current.reset();
  return number(0);
}

// Adds a weather to a climate, or updates the entry if the weather is already listed, so adding
// does not create a second one. Both cases answer 1, and 0 means that the climate, the weather or
// the chance was not usable.
CommandResult climate_add_weather(Game& game, Args args) {
  const FormTest climate = has_type(game, args, 0, "CLMT");
  const FormTest weather = has_type(game, args, 1, "WTHR");
  if (!climate.is || !weather.is) return number(0);
  const double chance = value_arg(args, 2);
  if (!std::isfinite(chance)) return number(0);
  // The chance is kept as a whole percentage: 250 becomes 100 and -5 becomes 0.
  const auto percent = std::clamp(saturate_cast<std::int32_t>(chance), 0, 100);
  // Stays empty if the fourth argument is missing or is not a global. Updating an existing entry
  // without one therefore drops the global it had.
  std::optional<FormId> global;
  if (const FormTest g = has_type(game, args, 3, "GLOB"); g.is) global = g.id;
  std::vector<ClimateWeather> list = climate_weather_list(game, climate.id);
  auto it = std::ranges::find(list, weather.id, &ClimateWeather::weather);
  if (it != list.end()) {
    it->chance = percent;
    it->global = global;
  } else {
    // New weathers go to the front, ahead of the entries the climate already has.
    list.insert(list.begin(), ClimateWeather{weather.id, percent, global});
  }
  // The list above is a local copy. Nothing takes effect until it replaces the climate's entry
  // here.
  gaps_state(game).weather_lists.insert_or_assign(climate.id, std::move(list));
  return number(1);
}

// Drops every entry with the given form id and answers 1 if there was one. The id is only
// compared, not checked for being a weather, so an unrelated form simply matches nothing. The list
// is stored back even when nothing was removed.
CommandResult climate_remove_weather(Game& game, Args args) {
  const FormTest climate = has_type(game, args, 0, "CLMT");
  const std::optional<FormId> weather = arg_form_id(args, 1);
  if (!climate.is || !weather) return number(0);
  std::vector<ClimateWeather> list = climate_weather_list(game, climate.id);
  const std::size_t removed = std::erase_if(list, [&](const ClimateWeather& w) { return w.weather == *weather; });
  gaps_state(game).weather_lists.insert_or_assign(climate.id, std::move(list));
  return number(removed > 0 ? 1 : 0);
}

// ---- ammunition and projectiles ----

CommandResult ammo_effect_edit(Game& game, Args args, bool add) {
  // The first argument is the ammunition and the second the effect. Both must pass their type test
  // before any list is read or stored.
  const FormTest ammo = is_ammo_form(arg_form_id(args, 0), game);
  const FormTest effect = is_ammo_effect_form(arg_form_id(args, 1), game);
  if (!ammo.is || !effect.is) return number(0);
  std::vector<FormId> list = ammo_effect_list(game, ammo.id);
  bool changed = false;
  if (add) {
    // An effect already in the list is not added again and the answer is 0. A new one goes to the
    // end.
    changed = std::ranges::find(list, effect.id) == list.end();
    if (changed) list.push_back(effect.id);
  } else {
    changed = std::erase(list, effect.id) > 0;
  }
  // The list is the ammunition's own from now on, changed or not.
  gaps_state(game).ammo_effect_lists.insert_or_assign(ammo.id, std::move(list));
  return number(changed ? 1 : 0);
}

// A given form of the wrong record type (after clones) changes nothing.
CommandResult set_optional_form(Game& game, FormTest form, Args args, std::string_view tag, std::string_view path,
                                std::string_view wanted_type) {
  if (!form.is) return number(0);
  // The form is always the second argument, after the record being edited. optional_form decides
  // between clearing, storing and refusing.
  const OptionalForm given = optional_form(args, 1);
  if (!given.take) return number(0);
  // Null skips the type test so that clearing works. An empty wanted_type skips it too, which
  // set_ammo_casing relies on. Otherwise the type is taken from the clone's source, so a cloned
  // light still counts as LIGH.
  if (given.id != 0 && !wanted_type.empty() && record_type(game.data, clone_source(game, given.id)) != wanted_type)
    return number(0);
  set_form_field_text(game, form.id, tag, path, ScriptValue::ref(given.id));
  return number(0);
}

// Stricter about the code than the other numeric setters: they cut 2.5 down to row 2 through
// code_arg, while here 2.5 changes nothing. Codes past the table are left for row_at to turn into
// null.
CommandResult set_projectile_trait(Game& game, Args args) {
  const FormTest projectile = is_projectile_form(arg_form_id(args, 0), game);
  const std::optional<double> code = number_arg(args, 1);
  // Only a whole code names a row here.
  if (!code || !std::isfinite(*code) || *code < 0 || std::trunc(*code) != *code) return number(0);
  return set_trait(game, projectile, row_at(PROJECTILE_TRAITS, integer_part(*code)), value_arg(args, 2));
}

// ---- impact data ----

std::uint8_t color_byte(double x) {
  // The field's number held to 0..4294967295, then its low byte.
  return static_cast<std::uint8_t>(saturate_cast<std::uint32_t>(x));
}

// Packs the colour of the form's DODT with red in the lowest byte, then green, blue and the unused
// byte. Red 16, green 32 and blue 48 with unused 0 give 0x00302010. It works for any form with
// such a DODT, and get_impact_trait uses it on texture sets as well as on impact data.
std::uint32_t decal_color(const Game& game, FormId form) {
  auto byte = [&](std::string_view path) { return color_byte(form_field_as_number(game, form, "DODT", path)); };
  return static_cast<std::uint32_t>(byte("color.red")) | static_cast<std::uint32_t>(byte("color.green")) << 8 |
         static_cast<std::uint32_t>(byte("color.blue")) << 16 | static_cast<std::uint32_t>(byte("color.unused")) << 24;
}

// Answers 0, the null form, both when the field is absent and when it holds something other than a
// reference.
FormId field_ref(const Game& game, FormId form, std::string_view tag) {
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, "");
  return v && v->as_ref() != nullptr ? v->as_ref()->id : 0;
}

std::uint64_t unsigned_field(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  return flags_u64(form_field_as_number(game, form, tag, path));
}

// The getter's codes match the setter's for 0 to 4. Codes 5 to 7 read the three forms that
// set_impact_form writes as 0 to 2, and from there on each code is the setter's plus three: flags
// are written with 13 and read with 16, the colour with 14 and 17.
CommandResult get_impact_trait(Game& game, Args args) {
  const FormTest impact = has_type(game, args, 0, "IPCT");
  const std::optional<std::int64_t> code = code_arg(args, 1);
  if (!impact.is || args.size() < 2 || !code) return number(0);
  const FormId id = impact.id;
  if (*code >= 0 && *code <= 4) {
    const TraitRow& row = IMPACT_TRAITS[static_cast<std::size_t>(*code)].row;
    return number(form_field_as_number(game, id, row.tag, row.path));
  }
  if (*code == 5) return reference(field_ref(game, id, "DNAM"));
  if (*code == 6) return reference(field_ref(game, id, "SNAM"));
  if (*code == 7) return reference(field_ref(game, id, "NAM1"));
  if (*code >= 8 && *code <= 15) {
    // Skips the three form codes that the table does not contain: 8 becomes row 5 and 15 becomes
    // row 12.
    const ImpactRow& r = IMPACT_TRAITS[static_cast<std::size_t>(*code - 3)];
    // Presence is tested separately so that a stored 0 is answered as 0, and only a missing field
    // yields the default, such as 8 for min_width.
    if (!get_form_field(game, id, r.row.tag, r.row.path)) return number(r.fallback);
    return number(form_field_as_number(game, id, r.row.tag, r.row.path));
  }
  if (*code == 16) {
    // A flags value set by script wins over the record, because it holds nine bits of which the
    // record fields keep four. The module pointer may be null, in which case the record is read
    // directly.
    const JipRecordEdits* state = game.modules.find<JipRecordEdits>();
    if (state != nullptr)
      if (auto it = state->impact_data_flags.find(id); it != state->impact_data_flags.end())
        return number(it->second);
    // Bit 0 comes from DATA and bits 1 to 3 from the low three bits of DODT. With DATA 1 and DODT
    // 5 the answer is 1 + 10 = 11.
    const std::uint64_t flags = (unsigned_field(game, id, "DATA", "flags") & 1) |
                                (unsigned_field(game, id, "DODT", "flags") & 7) << 1;
    return number(static_cast<double>(flags));
  }
  if (*code == 17) {
    // Used when neither the record nor its texture set supplies a colour. With all bits set, the
    // packing below yields 255320535, since its last term is then 65535 and not 255.
    std::uint32_t c = 0xFFFFFFFF;
    // The record's own decal colour comes first, detected by its red part. Failing that, the
    // colour is taken from the texture set in DNAM.
    if (get_form_field(game, id, "DODT", "color.red")) c = decal_color(game, id);
    else if (const FormId texture_set = field_ref(game, id, "DNAM"); texture_set != 0) c = decal_color(game, texture_set);
    // The blue term keeps the fourth byte above it, as the packing always did.
    return number((c & 0xFF) * 1000000.0 + ((c >> 8) & 0xFF) * 1000.0 + static_cast<double>(c >> 16));
  }
  return number(0);
}

// Codes 0 to 12 go through the table and its conversions. Codes 13 (flags) and 14 (colour) are
// spread over several fields by hand, and any other code changes nothing.
CommandResult set_impact_trait(Game& game, Args args) {
  const FormTest impact = has_type(game, args, 0, "IPCT");
  const std::optional<std::int64_t> code = code_arg(args, 1);
  if (!impact.is || !code) return number(0);
  const double value = value_arg(args, 2);
  if (*code >= 0 && *code <= 12) {
    const TraitRow& row = IMPACT_TRAITS[static_cast<std::size_t>(*code)].row;
    return set_trait(game, impact, &row, value);
  }
  // The table rows have their own check in convert, but the codes below work on whole numbers and
  // need a finite value before the cast.
  if (!std::isfinite(value)) return number(0);
  const std::int64_t v = integer_part(value);
  const FormId id = impact.id;
  if (*code == 13) {
    const auto bits = static_cast<std::uint64_t>(v);
    // Keeps the low nine bits for get_impact_trait to answer. Bits 4 to 8 exist only here, as the
    // record fields below take bits 0 to 3.
    jip_record_edits(game).impact_data_flags.insert_or_assign(id, static_cast<std::uint32_t>(bits & 0x1FF));
    // Replaces only the bits the command owns and preserves the rest of each field. For 11, binary
    // 1011, DATA gets bit 0 as 1 and DODT gets 101, which is 5, matching the way the getter puts
    // them together.
    const std::uint64_t data = (unsigned_field(game, id, "DATA", "flags") & ~std::uint64_t{1}) | (bits & 1);
    const std::uint64_t decal = (unsigned_field(game, id, "DODT", "flags") & ~std::uint64_t{7}) | ((bits >> 1) & 7);
    store_number(game, id, "DATA", "flags", static_cast<double>(data));
    store_number(game, id, "DODT", "flags", static_cast<double>(decal));
  } else if (*code == 14) {
    // The bound keeps red at 255 or less, so it can be stored without masking. It does not limit
    // green or blue, which may reach 999 under a smaller red.
    if (v < 0 || v > 255255255) return number(0);
    const auto n = static_cast<std::uint64_t>(v);
    // The colour is three groups of three decimal digits: 16032048 splits into red 16, green 32
    // and blue 48.
    const std::uint64_t r = n / 1000000, g = n / 1000 % 1000, b = n % 1000;
    // A green or blue above 255 carries into the byte above it.
    const std::uint64_t p = r + g * 256 + b * 65536;
    store_number(game, id, "DODT", "color.red", static_cast<double>(r));
    // Green, blue and the unused byte come from the packed sum so that carries land where they
    // should: 10300000 has green 300, which is stored as green 44 and blue 1.
    store_number(game, id, "DODT", "color.green", static_cast<double>(p >> 8 & 0xFF));
    store_number(game, id, "DODT", "color.blue", static_cast<double>(p >> 16 & 0xFF));
    store_number(game, id, "DODT", "color.unused", static_cast<double>(p >> 24 & 0xFF));
  }
  return number(0);
}

// Code 0 takes a texture set, codes 1 and 2 a sound. Unlike set_optional_form, a missing form or
// one of the wrong type is not refused but clears the field.
CommandResult set_impact_form(Game& game, Args args) {
  const FormTest impact = has_type(game, args, 0, "IPCT");
  const std::optional<std::int64_t> code = code_arg(args, 1);
  if (!impact.is || !code || *code < 0 || *code > 2) return number(0);
  static constexpr std::array<std::string_view, 3> TAGS{"DNAM", "SNAM", "NAM1"};
  const FormTest form = has_type(game, args, 2, *code == 0 ? "TXST" : "SOUN");
  set_form_field_text(game, impact.id, TAGS[static_cast<std::size_t>(*code)], "",
                      ScriptValue::ref(form.is ? form.id : 0));
  return number(0);
}

CommandResult set_impact_data_set(Game& game, Args args) {
  const FormTest weapon = has_type(game, args, 0, "WEAP");
  if (!weapon.is) return number(0);
  const FormTest set = has_type(game, args, 1, "IPDS");
  // Anything but an impact data set, including no argument, stores the null reference and so
  // removes the weapon's set.
  set_form_field_text(game, weapon.id, "INAM", "", ScriptValue::ref(set.is ? set.id : 0));
  return number(0);
}

// The actor base of the material commands: the form argument, else the
// receiver, a reference standing for its base.
std::optional<FormId> material_base(Game& game, Args args, std::size_t i, std::optional<FormId> receiver) {
  std::optional<FormId> form = arg_form_id(args, i);
  // The receiver is used only if no form was given. A given form that turns out not to be an actor
  // base yields nothing, with no second try on the receiver.
  if (!form) form = receiver;
  if (!form) return std::nullopt;
  const FormId base = resolve_form_id(game, *form).value_or(*form);
  if (!is_actor_base_form(base, game.data).is) return std::nullopt;
  return base;
}

// ---- armour ----

CommandResult armor_class(Game& game, Args args, std::optional<FormId> receiver) {
  // A form argument asks about that armour record alone: if it is no armour the answer is 0, even
  // when the call has a receiver.
  if (const std::optional<FormId> armor = arg_form_id(args, 0)) {
    if (!is_armor_record(game, *armor)) return number(0);
    return number(armor_class_of_flags(armor_flags_for_class(game, *armor)));
  }
  if (!receiver) return number(0);
  const std::uint8_t worn = worn_armor_class(game, *receiver);
  // Shifts the worn class up by one so that 0 is free to mean no armour: a worn class of 0 is
  // answered as 1.
  return number(worn == NO_WORN_ARMOR ? 0 : worn + 1);
}

// Reads and optionally replaces one of two overrides, chosen by penalty, and answers the value in
// force before the call. Without arguments, or with a refused value, it acts as a plain getter.
CommandResult set_armor_override(Game& game, Args args, bool penalty) {
  JipRecordEdits& edits = jip_record_edits(game);
  std::optional<double>& over = penalty ? edits.armor_condition_penalty_override
                                        : edits.damage_to_armor_max_percent_override;
  // Taken before the write, because over refers to the stored override. With none set, the penalty
  // falls back to the general setting and the damage share to 1.
  const double before = over.value_or(penalty ? edits.armor_condition_penalty : 1.0);
  if (!args.empty())
    if (const std::optional<double> v = value_as_number(args[0])) {
      // The penalty may be any finite number, the damage share only 0 to 1. NaN fails both
      // comparisons, so it is refused there as well.
      if (penalty ? std::isfinite(*v) : (*v >= 0 && *v <= 1)) over = *v;
    }
  return number(before);
}

CommandResult get_weather_texture(Game& game, const DispatchCall& call) {
  return weather_texture(game, call.args, false);
}

CommandResult set_weather_texture(Game& game, const DispatchCall& call) {
  return weather_texture(game, call.args, true);
}

CommandResult get_weather_precipitation_model(Game& game, const DispatchCall& call) {
  return precipitation_model(game, call.args, false);
}

CommandResult set_weather_precipitation_model(Game& game, const DispatchCall& call) {
  return precipitation_model(game, call.args, true);
}

CommandResult set_weather_transition_time_override(Game& game, const DispatchCall& call) {
  return transition_override(game, call.args);
}

CommandResult climate_add_weather_type(Game& game, const DispatchCall& call) {
  return climate_add_weather(game, call.args);
}

CommandResult climate_remove_weather_type(Game& game, const DispatchCall& call) {
  return climate_remove_weather(game, call.args);
}

CommandResult set_ammo_trait_numeric(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  return set_trait(game, is_ammo_form(arg_form_id(args, 0), game), row_at(AMMO_TRAITS, code_arg(args, 1)),
                   value_arg(args, 2));
}

CommandResult set_ammo_effect_trait_numeric(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  return set_trait(game, is_ammo_effect_form(arg_form_id(args, 0), game),
                   row_at(AMMO_EFFECT_TRAITS, code_arg(args, 1)), value_arg(args, 2));
}

CommandResult add_ammo_effect(Game& game, const DispatchCall& call) {
  return ammo_effect_edit(game, call.args, true);
}

CommandResult remove_ammo_effect(Game& game, const DispatchCall& call) {
  return ammo_effect_edit(game, call.args, false);
}

CommandResult set_ammo_projectile(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  return set_optional_form(game, is_ammo_form(arg_form_id(args, 0), game), args, "DAT2", "projectile", "PROJ");
}

CommandResult set_ammo_casing(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  return set_optional_form(game, is_ammo_form(arg_form_id(args, 0), game), args, "DAT2", "consumed_ammo", "");
}

CommandResult set_projectile_trait_numeric(Game& game, const DispatchCall& call) {
  return set_projectile_trait(game, call.args);
}

CommandResult set_projectile_light(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  return set_optional_form(game, is_projectile_form(arg_form_id(args, 0), game), args, "DATA", "light", "LIGH");
}

CommandResult set_projectile_muzzle_flash(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest projectile = is_projectile_form(arg_form_id(args, 0), game);
  const std::optional<std::string> path = text_arg(args, 1);
  if (projectile.is && path) set_form_field_text(game, projectile.id, "NAM1", "", ScriptValue::str(*path));
  return number(0);
}

CommandResult set_explosion_trait_numeric(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  return set_trait(game, is_explosion_form(arg_form_id(args, 0), game),
                   row_at(EXPLOSION_TRAITS, code_arg(args, 1)), value_arg(args, 2));
}

CommandResult get_impact_data_trait(Game& game, const DispatchCall& call) {
  return get_impact_trait(game, call.args);
}

CommandResult set_impact_data_trait_numeric(Game& game, const DispatchCall& call) {
  return set_impact_trait(game, call.args);
}

CommandResult set_impact_data_trait_form(Game& game, const DispatchCall& call) {
  return set_impact_form(game, call.args);
}

CommandResult set_impact_data_set_command(Game& game, const DispatchCall& call) {
  return set_impact_data_set(game, call.args);
}

CommandResult get_impact_material_type(Game& game, const DispatchCall& call) {
  const std::optional<FormId> base = material_base(game, call.args, 0, call.receiver);
  return number(base ? form_field_as_number(game, *base, "NAM4", "") : 0);
}

// The material comes first and the optional form second, while get_impact_material_type takes the
// form as its first argument.
CommandResult set_impact_material_type(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const double material = value_arg(args, 0);
  const std::optional<FormId> base = material_base(game, args, 1, call.receiver);
  // The range is tested before the fraction is cut: 3.7 is stored as 3, but 11.5 is refused
  // instead of becoming 11. A missing material is NaN and fails the test.
  if (base && material >= 0 && material <= 11) store_number(game, *base, "NAM4", "", std::trunc(material));
  return number(0);
}

CommandResult get_armor_class(Game& game, const DispatchCall& call) {
  return armor_class(game, call.args, call.receiver);
}

CommandResult set_armor_class_command(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> armor = arg_form_id(args, 0);
  // A missing class becomes 0, which lies outside the accepted 1 to 3, so the call changes
  // nothing.
  const std::int64_t cls = code_arg(args, 1).value_or(0);
  if (armor && cls >= 1 && cls <= 3 && is_armor_record(game, *armor)) set_armor_class(game, *armor, cls);
  return number(0);
}

CommandResult set_armor_rct(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormTest armor = has_type(game, args, 0, "ARMO");
  const std::optional<std::string> path = text_arg(args, 1);
  if (armor.is && path) set_form_field_text(game, armor.id, "BMCT", "", ScriptValue::str(*path));
  return number(0);
}

CommandResult set_armor_condition_penalty(Game& game, const DispatchCall& call) {
  return set_armor_override(game, call.args, true);
}

CommandResult set_damage_to_armor_max_percent(Game& game, const DispatchCall& call) {
  return set_armor_override(game, call.args, false);
}

// Connects script names, all written in lower case, to their handlers. Two names may share a
// handler, as getac and getarmorclass do. The table is constexpr because the packed names below
// are computed from it during compilation.
constexpr ModuleCommand COMMANDS[] = {
    {"getweathertexture", get_weather_texture},
    {"setweathertexture", set_weather_texture},
    {"getweatherprecipitationmodel", get_weather_precipitation_model},
    {"setweatherprecipitationmodel", set_weather_precipitation_model},
    {"setweathertransitiontimeoverride", set_weather_transition_time_override},
    {"climateaddweathertype", climate_add_weather_type},
    {"climateremoveweathertype", climate_remove_weather_type},
    {"setammotraitnumeric", set_ammo_trait_numeric},
    {"setammoeffecttraitnumeric", set_ammo_effect_trait_numeric},
    {"addammoeffect", add_ammo_effect},
    {"removeammoeffect", remove_ammo_effect},
    {"setammoprojectile", set_ammo_projectile},
    {"setammocasing", set_ammo_casing},
    {"setprojectiletraitnumeric", set_projectile_trait_numeric},
    {"setprojectilelight", set_projectile_light},
    {"setprojectilemuzzleflash", set_projectile_muzzle_flash},
    {"setexplosiontraitnumeric", set_explosion_trait_numeric},
    {"getimpactdatatrait", get_impact_data_trait},
    {"setimpactdatatraitnumeric", set_impact_data_trait_numeric},
    {"setimpactdatatraitform", set_impact_data_trait_form},
    {"setimpactdataset", set_impact_data_set_command},
    {"getimpactmaterialtype", get_impact_material_type},
    {"setimpactmaterialtype", set_impact_material_type},
    {"getarmorclass", get_armor_class},
    {"getac", get_armor_class},
    {"setarmorclass", set_armor_class_command},
    {"setarmorrct", set_armor_rct},
    {"setarmorconditionpenalty", set_armor_condition_penalty},
    {"setdamagetoarmormaxpercent", set_damage_to_armor_max_percent},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);


}  // namespace

// constinit makes the compiler reject any initialiser that would run at startup, so other static
// initialisers can read the names whatever their order.
constinit const CommandNames AMMO_IMPACT_NAMES = PACKED.names();

// The span views the static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const ModuleCommand> ammo_impact_command_list() { return COMMANDS; }

CommandResult ammo_impact_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
