// The record field functions: one field of a weapon, armour, ammunition,
// projectile, explosion, load screen or any form, asked of the host as
// (form, subrecord tag, field path) and coerced to the function's kind.

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/eval.hpp"

namespace ziz::game::jip {

namespace {

// How the form argument is read: Base passes it through base_form_of_value, Plain takes the form
// id as given.
enum class Read : std::uint8_t { Base, Plain };
// The type a function promises its caller; coerce turns any other answer into that type's empty
// value.
enum class Kind : std::uint8_t { Number, Reference, Text };

// One function that reads a single field and needs no argument but the form. An empty path asks
// for the subrecord itself.
struct FixedField {
  std::string_view name;
  Read read;
  std::string_view tag;
  std::string_view path;
  Kind kind;
};

constexpr FixedField FIXED_FIELDS[] = {
    {"getweaponcritflags", Read::Base, "CRDT", "flags", Kind::Number},
    {"getweaponkillimpulse", Read::Base, "DNAM", "kill_impulse", Kind::Number},
    {"getweapononhitsetting", Read::Base, "DNAM", "on_hit", Kind::Number},
    {"getweaponimpulsedistance", Read::Base, "DNAM", "impulse_dist", Kind::Number},
    {"getweaponvatseffect", Read::Base, "VATS", "effect", Kind::Reference},
    {"getimpactdataset", Read::Base, "INAM", "", Kind::Reference},
    {"getammoprojectile", Read::Plain, "DAT2", "projectile", Kind::Reference},
    {"getprojectileexplosion", Read::Plain, "DATA", "explosion", Kind::Reference},
    {"getprojectilelight", Read::Plain, "DATA", "light", Kind::Reference},
    {"getarmorrct", Read::Base, "BMCT", "", Kind::Text},
    {"getformdescription", Read::Plain, "DESC", "", Kind::Text},
    {"getloadscreentexture", Read::Plain, "ICON", "", Kind::Text},
    {"getprojectilemuzzleflash", Read::Plain, "NAM1", "", Kind::Text},
};

// A row is chosen by its position, which is the trait number a script passes. Inserting or
// reordering rows changes what existing numbers mean.
struct Trait {
  std::string_view tag;
  std::string_view path;
};

// Numbers count from 0, so trait 2 is the radius and 7, the last, the sound level.
constexpr Trait EXPLOSION_NUMERIC[] = {
    {"DATA", "force"},           {"DATA", "damage"},       {"DATA", "radius"},
    {"DATA", "is_radius"},       {"DATA", "radiation_level"}, {"DATA", "radiation_dissipation_time"},
    {"DATA", "radiation_radius"}, {"DATA", "sound_level"},
};

constexpr Trait EXPLOSION_FORM[] = {
    {"DATA", "light"}, {"DATA", "sound_1"}, {"DATA", "sound_2"}, {"DATA", "impact_dataset"},
    {"INAM", ""},      {"EITM", ""},        {"MNAM", ""},
};

// Fifteen rows, so 14 is the last valid number and reads the VNAM subrecord as a whole.
constexpr Trait PROJECTILE_NUMERIC[] = {
    {"DATA", "type"},
    {"DATA", "gravity"},
    {"DATA", "speed"},
    {"DATA", "range"},
    {"DATA", "tracer_chance"},
    {"DATA", "explosion_alt_trigger_proximity"},
    {"DATA", "explosion_alt_trigger_timer"},
    {"DATA", "muzzle_flash_duration"},
    {"DATA", "fade_duration"},
    {"DATA", "impact_force"},
    {"DATA", "rotation.x"},
    {"DATA", "rotation.y"},
    {"DATA", "rotation.z"},
    {"DATA", "bouncy_mult"},
    {"VNAM", ""},
};

constexpr Trait AMMO_NUMERIC[] = {
    {"DATA", "speed"},
    {"DAT2", "projectiles_per_shot"},
    {"DAT2", "consumed_percentage"},
    {"DATA", "clip_rounds"},
};

// An absent field and one of the wrong type are treated alike: 0, the reference 0 or an empty
// text, never an error.
ScriptValue coerce(const std::optional<ScriptValue>& answer, Kind kind) {
  switch (kind) {
    case Kind::Number: return answer && answer->is_num() ? *answer : ScriptValue::num(0);
    case Kind::Reference: return answer && answer->is_ref() ? *answer : ScriptValue::ref(0);
    case Kind::Text: return answer && answer->is_str() ? *answer : ScriptValue::str("");
  }
  return ScriptValue::num(0);
}

VmResult<FormId> base_form_arg(VmContext& ctx, std::string_view name, const XCall& call) {
  const ScriptValue v = ZIZ_TRY(call_arg(ctx, name, call, 0));
  return base_form_of_value(ctx, v);
}

// Accepts a number as well as a form and takes its id without going to a base form.
VmResult<FormId> plain_form_arg(VmContext& ctx, std::string_view name, const XCall& call) {
  const ScriptValue v = ZIZ_TRY(call_arg(ctx, name, call, 0));
  return ZIZ_TRY(expect_form_or_number(v)).form_id();
}

// The trait form, then the trait number: both arguments are required.
VmResult<std::pair<FormId, std::int64_t>> trait_args(VmContext& ctx, std::string_view name, const XCall& call) {
  // The form is evaluated and checked first, so its error comes before one about the trait number.
  const FormId form = ZIZ_TRY(plain_form_arg(ctx, name, call));
  const ScriptValue t = ZIZ_TRY(call_arg(ctx, name, call, 1));
  return std::pair{form, whole_i64(ZIZ_TRY(expect_number(t)))};
}

// A field as an unsigned 64-bit word: negative values and NaN 0, 2^64 and
// above all bits set.
std::uint64_t as_u64(double x) {
  // Saturating matters because converting a double outside the target's range with a plain cast is
  // undefined in C++.
  return saturate_cast<std::uint64_t>(x);
}

VmResult<ScriptValue> trait_function(VmContext& ctx, std::string_view name, const XCall& call,
                                     std::span<const Trait> table, Kind kind) {
  const auto [form, trait] = ZIZ_TRY(trait_args(ctx, name, call));
  // A trait number outside the table gives the kind's empty value without asking the host. Both
  // arguments have been evaluated by then, so their errors still come first.
  if (trait < 0 || static_cast<std::uint64_t>(trait) >= table.size()) return coerce(std::nullopt, kind);
  const Trait& row = table[static_cast<std::size_t>(trait)];
  return coerce(ctx.host.form_field(form, row.tag, row.path), kind);
}

VmResult<ScriptValue> flag_function(VmContext& ctx, std::string_view name, const XCall& call, bool explosion) {
  const auto [form, flag] = ZIZ_TRY(trait_args(ctx, name, call));
  double flags = 0;
  // An absent field counts as no flags set, but one that is there and is not a number is an error,
  // unlike in coerce.
  if (auto answer = ctx.host.form_field(form, "DATA", "flags")) flags = ZIZ_TRY(expect_number(*answer));
  const std::uint64_t bits = as_u64(flags);
  // Keeps the shift within the 64 bits of the word, as a shift by 64 or more is undefined. For
  // explosions flag 0 always answers 0, whatever the lowest bit holds.
  if (flag < 0 || flag > 63 || (explosion && flag == 0)) return ScriptValue::num(0);
  // Flags are bit positions, not masks: with the field at 6, binary 110, flag 1 gives 1 and flag 3
  // gives 0.
  return ScriptValue::num(static_cast<double>((bits >> flag) & 1u));
}

VmResult<ScriptValue> semi_auto_fire_delay(VmContext& ctx, std::string_view name, const XCall& call) {
  const FormId form = ZIZ_TRY(base_form_arg(ctx, name, call));
  std::string_view path = "semi_automatic_fire_delay_min";
  if (std::optional<ScriptValue> selector = ZIZ_TRY(optional_call_arg(ctx, call, 1))) {
    // Any number but 0 selects the maximum, negative ones included. Without the argument the
    // minimum is read.
    if (ZIZ_TRY(expect_number(*selector)) != 0) path = "semi_automatic_fire_delay_max";
  }
  return coerce(ctx.host.form_field(form, "DNAM", path), Kind::Number);
}

VmResult<ScriptValue> armor_class(VmContext& ctx, std::string_view name, const XCall& call) {
  const FormId form = ZIZ_TRY(base_form_arg(ctx, name, call));
  const std::optional<ScriptValue> answer = ctx.host.form_field(form, "BMDT", "general_flags");
  // Tested by hand because the class is worked out from the flags, not returned as read. No usable
  // flags mean class 0.
  if (!answer || !answer->is_num()) return ScriptValue::num(0);
  return ScriptValue::num(armor_class_of_flags(as_u64(answer->as_num()->value)));
}

VmResult<ScriptValue> weapon_model(VmContext& ctx, std::string_view name, const XCall& call) {
  const FormId form = ZIZ_TRY(base_form_arg(ctx, name, call));
  std::string tag = "MODL";
  if (std::optional<ScriptValue> model = ZIZ_TRY(optional_call_arg(ctx, call, 1))) {
    const std::int64_t n = whole_i64(ZIZ_TRY(expect_number(*model)));
    // Numbers 1 to 7 choose the tags MWD1 to MWD7; anything else, such as 0 or 8, falls back to
    // MODL with no error.
    if (n >= 1 && n <= 7) tag = fmt::format("MWD{}", n);
  }
  std::optional<ScriptValue> answer = ctx.host.form_field(form, tag, "");
  // Asked only when the subrecord itself has no answer. An answer that is not text does not lead
  // here and ends as an empty text.
  if (!answer) answer = ctx.host.form_field(form, tag, "model");
  return coerce(answer, Kind::Text);
}

}  // namespace

VmResult<ScriptValue> record_field_function(VmContext& ctx, std::string_view name, const XCall& call) {
  // Names in the table are settled here; the rest have an extra argument or a result worked out
  // from the field. A name listed both here and below would never reach its branch.
  for (const FixedField& f : FIXED_FIELDS) {
    if (f.name != name) continue;
    const FormId form =
        f.read == Read::Base ? ZIZ_TRY(base_form_arg(ctx, name, call)) : ZIZ_TRY(plain_form_arg(ctx, name, call));
    return coerce(ctx.host.form_field(form, f.tag, f.path), f.kind);
  }
  if (name == "getweaponsemiautofiredelay") return semi_auto_fire_delay(ctx, name, call);
  if (name == "getarmorclass") return armor_class(ctx, name, call);
  if (name == "getweaponmodel") return weapon_model(ctx, name, call);
  if (name == "getexplosiontraitnumeric") return trait_function(ctx, name, call, EXPLOSION_NUMERIC, Kind::Number);
  if (name == "getexplosiontraitform") return trait_function(ctx, name, call, EXPLOSION_FORM, Kind::Reference);
  if (name == "getprojectiletraitnumeric") return trait_function(ctx, name, call, PROJECTILE_NUMERIC, Kind::Number);
  if (name == "getammotraitnumeric") return trait_function(ctx, name, call, AMMO_NUMERIC, Kind::Number);
  if (name == "getexplosionflag") return flag_function(ctx, name, call, true);
  // Of the Field names in jip_functions' tables only "getprojectileflag" gets this far. A new name
  // without a row or branch above would be read as a projectile flag.
  return flag_function(ctx, name, call, false);
}

}  // namespace ziz::game::jip
