/*
 * Answers the script commands that read and write fields of a form's record. A write leaves the
 * loaded record alone: it goes into the game's field edits under a key made of tag and path, or
 * into the name edits, and a few fields also reach the world's live base stats. The setter finds
 * its field by turning its name into the matching getter's name, so both must agree on tag and
 * path. Reads go through get_form_field. An empty optional means that the name was declined, while
 * the functions in field_getters answer with a fallback when a field is missing or of the wrong
 * kind.
 */
#include "ziz/game/extender/record_fields.hpp"

#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }
using answers::number, answers::reference;

// A missing field, a text and a reference all read as 0, so a caller cannot tell them from a
// stored 0.
double number_or_zero(const std::optional<ScriptValue>& v) {
  const auto* n = v ? v->as_num() : nullptr;
  return n != nullptr ? n->value : 0;
}

// A number is not taken for a form id: a stored 5 reads as form 0, just as a missing field does.
FormId ref_or_zero(const std::optional<ScriptValue>& v) {
  const auto* r = v ? v->as_ref() : nullptr;
  return r != nullptr ? r->id : 0;
}

// The setter's and getter's target: a form argument, else the receiver,
// each taken to the form it stands for; else form 0.
std::optional<FormId> field_target(const Game& game, const DispatchCall& call, std::size_t index) {
  return target_form(call.args, call.receiver, game, index);
}

// For a clone this is the type of the form it was made from. The result may be empty, and
// comparing an empty optional with a text is simply false, so callers compare without a check.
std::optional<std::string> type_of_source(const Game& game, FormId form) {
  return record_type(game.data, clone_source(game, form));
}

}  // namespace

// Only exact bytes match, so 92, in the gap between the two runs, gives 0. A table is needed
// because the codes do not rise with the bytes: 26 gives 7 while 38 gives 1.
std::int64_t attack_animation_code(std::int64_t byte) {
  // Bytes 26 to 86 step by 6, then 102 to 162; each step has its number.
  static constexpr std::array<std::pair<std::int64_t, std::int64_t>, 22> CODES{{
      {26, 7},   {32, 9},   {38, 1},   {44, 2},   {50, 3},   {56, 4},   {62, 5},   {68, 6},
      {74, 8},   {80, 10},  {86, 11},  {102, 17}, {108, 18}, {114, 12}, {120, 13}, {126, 14},
      {132, 15}, {138, 16}, {144, 19}, {150, 20}, {156, 21}, {162, 22},
  }};
  for (const auto& [b, code] : CODES)
    if (b == byte) return code;
  return 0;
}

// A name is taken if it is listed, or if its "get" twin is a weapon field: "setweaponammo" passes
// because "getweaponammo" is one. The prefix test expects lower case, and it also ensures that
// there is a first letter to replace.
bool is_record_field_setter(std::string_view name) {
  if (!name.starts_with("set")) return false;
  if (RECORD_FIELD_SETTER_PACKED_NAMES.names().find(name)) return true;
  std::string getter(name);
  getter[0] = 'g';
  return weapon_field(getter) != nullptr;
}

// Settles the tag and path first, then stores the value, and handles the name and flag setters
// last. A taken call answers 0. Without a value most names are declined, but setname,
// setammoconsumedpercent and a creature's setattackdamage still answer.
std::optional<CommandResult> record_field_setter(Game& game, const DispatchCall& call) {
  const std::string_view name = call.name;
  if (!is_record_field_setter(name)) return std::nullopt;
  std::string getter(name);
  getter[0] = 'g';
  // setbaseitemvalue takes the form first and the value second. The other setters take the value
  // first, with the form after it.
  const bool item_value = name == "setbaseitemvalue";
  const std::size_t value_index = item_value ? 1 : 0;
  const std::size_t target_index = item_value ? 0 : 1;
  const ScriptValue* given = value_index < call.args.size() ? &call.args[value_index] : nullptr;
  // `chosen` is kept beside `target` because the two differ when no form is named: the edit then
  // lands on form 0, but the live stats must be left alone.
  const std::optional<FormId> chosen = field_target(game, call, target_index);
  const FormId target = chosen.value_or(0);
  const std::optional<std::string> type = type_of_source(game, target);

  std::string_view tag, path;
  bool found = true;
  // The place of the weight depends on the record type: DAT2/weight for ammunition, the whole DATA
  // for an ingestible, else DATA/weight. field_getters::weight makes the same choice, and the two
  // must change together.
  if (getter == "getweight") {
    tag = type == "AMMO" ? "DAT2" : "DATA";
    path = type == "ALCH" ? "" : "weight";
  } else if (getter == "getarmordt") {
    tag = "DNAM", path = "dt";
  } else if (getter == "getnpcweight") {
    tag = "NAM7", path = "";
  } else if (getter == "gethairlength") {
    tag = "LNAM", path = "";
  } else if (getter == "getobjecthealth") {
    tag = "DATA", path = "health";
  } else if (getter == "getbaseitemvalue") {
    tag = "DATA", path = "value";
  } else if (getter == "getarmorarmorrating") {
    tag = "DNAM", path = "dr";
  } else if (getter == "getattackdamage" && type == "CREA") {
    // A creature's attack damage is accepted but not stored. For other types the name goes on to
    // the weapon fields below.
    return number(0);
  } else if (getter == "getammoconsumedpercent") {
    // Only a finite number given for ammunition is stored; other calls are answered with 0 and
    // dropped. The clamp keeps the number within the range of a 32-bit float, so 1e300 is stored
    // as 3.4028234663852886e38.
    if (type == "AMMO" && given != nullptr)
      if (const std::optional<double> x = value_as_number(*given); x && std::isfinite(*x))
        set_form_field(game.field_edits, target, "DAT2/consumed_percentage",
                       ScriptValue::num(std::clamp(*x, -3.4028234663852886e38, 3.4028234663852886e38)));
    return number(0);
  } else if (const WeaponField* f = weapon_field(getter)) {
    tag = f->tag, path = f->path;
  } else {
    // setname and the two flag setters come here and are handled after the plain store.
    found = false;
  }

  if (given != nullptr && found) {
    ScriptValue stored = *given;
    // A field the record holds as a whole number takes one, by the whole-
    // number rule (toward zero, saturated to 64 bits, NaN as 0), so that its
    // getter never answers a fraction, NaN or 1e39 the record cannot hold.
    if (const auto* n = given->as_num()) {
      // The kind is judged by the game data's record, not by an earlier edit, so a former edit
      // cannot change the rule. If the record lacks the field, the number is stored as given.
      const esm::Value* held = record_value(game.data, clone_source(game, target), tag, path);
      if (held != nullptr && held->is_number_integer())
        stored = ScriptValue::num(static_cast<double>(saturate_cast<std::int64_t>(n->value)));
    }
    // Keeps the low 16 bits of the whole number: 70000 becomes 4464 and -1 becomes 65535. Infinity
    // needs its own test, because it would saturate to the largest 64-bit number, whose low 16
    // bits are 65535 rather than 0.
    if (name == "setweaponcritdamage")
      if (const auto* n = given->as_num())
        stored = ScriptValue::num(std::isfinite(n->value)
                                      ? static_cast<double>(static_cast<std::uint16_t>(
                                            static_cast<std::uint64_t>(saturate_cast<std::int64_t>(n->value))))
                                      : 0.0);
    const std::string key = field_key(tag, path);
    set_form_field(game.field_edits, target, key, stored);
    // The world's live stats follow a few fields; without a target there is
    // no base form whose stats they would be.
    const std::optional<double> x = value_as_number(stored);
    // A text that is no number, or an infinite value, stays in the field edit but leaves the live
    // stat as it was.
    if (chosen && x && std::isfinite(*x)) {
      // The edit keeps the script's number, but the live stat can differ from it: an armor rating
      // of 30 becomes 0.3, and a health of -5 becomes 0.
      const auto live = [&](auto set) {
        edit_base_override(game, target, [&](sim::BaseOverride& o) { set(o, *x); });
      };
      // The same key can occur in records of other types, so most stats check the type too. A path
      // ending in "weight" speaks for itself, but the bare "DATA/" is a weight only for an
      // ingestible.
      if (key == "DNAM/dt" && type == "ARMO") live(set_base_dt);
      else if (key == "DNAM/dr" && type == "ARMO") live(set_base_dr);
      else if (key == "DAT2/weight" || key == "DATA/weight" || (key == "DATA/" && type == "ALCH"))
        live(set_base_weight);
      else if (key == "DATA/health" && (type == "WEAP" || type == "ARMO")) live(set_base_health);
    }
    return number(0);
  }
  // A missing value or one that is no text stores an empty name; the entry is replaced, not
  // removed.
  if (name == "setname") {
    const auto* text = given != nullptr ? given->as_str() : nullptr;
    game.name_edits.insert_or_assign(target, text != nullptr ? text->text : std::string());
    return number(0);
  }
  if ((name == "setweaponisautomatic" || name == "setweaponlongbursts") && given != nullptr) {
    const bool automatic = name == "setweaponisautomatic";
    const std::string_view field = automatic ? "flags1" : "flags2";
    // These are the bits that weapon_is_automatic and weapon_long_bursts read, so both places must
    // agree.
    const std::uint64_t bit = automatic ? 1u << 1 : 1u << 11;
    // Starts from the current flags, earlier edits included, so that the other bits survive: with
    // flags1 at 6, clearing bit 1 stores 4. A missing field counts as 0.
    const std::optional<ScriptValue> current = get_form_field(game, target, "DNAM", field);
    const auto* n = current ? current->as_num() : nullptr;
    std::uint64_t flags = n != nullptr ? flags_u64(n->value) : 0;
    flags = value_truthy(*given) ? flags | bit : flags & ~bit;
    set_form_field(game.field_edits, target, field_key("DNAM", field),
                   ScriptValue::num(static_cast<double>(flags)));
    return number(0);
  }
  // Reached by a taken name that came without the value it needs.
  return std::nullopt;
}

// Takes only the names in the weapon-field table. Most answer the stored number as it is, and the
// names tested below get their own conversion.
std::optional<CommandResult> record_field_getter(Game& game, const DispatchCall& call) {
  const WeaponField* f = weapon_field(call.name);
  if (f == nullptr) return std::nullopt;
  const FormId target = field_target(game, call, 0).value_or(0);
  if (f->name == "getattackdamage" && record_type(game.data, target) == "CREA") return number(0);
  const std::optional<ScriptValue> v = get_form_field(game, target, f->tag, f->path);
  const std::string_view name = f->name;
  if (name == "getweaponammo" || name == "getweaponprojectile" || name == "getweaponcriteffect")
    return reference(ref_or_zero(v));
  const auto* n = v ? v->as_num() : nullptr;
  if (name == "getweaponhandgrip") {
    const double x = n != nullptr ? n->value : 0;
    // 230 to 235 become 1 to 6, so 232 answers 3. Anything outside answers 0, and so does NaN,
    // which fails both comparisons.
    return number(x >= 230 && x <= 235 ? x - 229 : 0);
  }
  if (name == "getweaponresisttype") {
    // NaN is not below zero, so without this test it would be answered as it is. A negative number
    // is then shown as its unsigned 32-bit counterpart: -1 becomes 4294967295.
    if (n == nullptr || std::isnan(n->value)) return number(0);
    return number(n->value < 0 ? n->value + 4294967296.0 : n->value);
  }
  if (name == "getweaponattackanimation") {
    // The cast drops a fraction and turns NaN into 0, which has no code and so answers 0.
    const std::int64_t byte = n != nullptr ? saturate_cast<std::int64_t>(n->value) : 0;
    return number(static_cast<double>(attack_animation_code(byte)));
  }
  return number(n != nullptr ? n->value : 0);
}

namespace {

// The direct getters' shared reads: the form at argument `index`, a number
// in argument 0 that picks one of a few choices, a field as a number or a
// reference, a bit of the weapon's flags, the path text of a subrecord.
FormId target_of(Game& game, const DispatchCall& call, std::size_t index) {
  return field_target(game, call, index).value_or(0);
}

std::optional<double> selector(const DispatchCall& call) {
  const auto* n = call.args.empty() ? nullptr : call.args[0].as_num();
  if (n == nullptr || !std::isfinite(n->value)) return std::nullopt;
  return std::trunc(n->value) + 0.0;  // -0.5 selects 0
}

CommandResult field_number(Game& game, const DispatchCall& call, std::string_view tag, std::string_view path) {
  return number(number_or_zero(get_form_field(game, target_of(game, call, 0), tag, path)));
}

CommandResult field_ref(Game& game, const DispatchCall& call, std::string_view tag, std::string_view path) {
  return reference(ref_or_zero(get_form_field(game, target_of(game, call, 0), tag, path)));
}

// Only the low 32 bits are looked at, so `bit` must stay below 32 for the shift to be defined.
// With flags at 6, bits 1 and 2 answer 1 and the others 0.
CommandResult flag_bit(Game& game, const DispatchCall& call, std::string_view field, unsigned bit) {
  const std::optional<ScriptValue> v = get_form_field(game, target_of(game, call, 0), "DNAM", field);
  const auto* n = v ? v->as_num() : nullptr;
  const std::uint32_t low = static_cast<std::uint32_t>(n != nullptr ? flags_u64(n->value) : 0);
  return number((low >> bit) & 1);
}

// A path text of the tag's whole subrecord, else of its "model" field.
CommandResult path_text(Game& game, FormId form, std::string_view tag) {
  // The "model" field is tried only when the whole subrecord gives nothing. A whole value that is
  // no text ends as an empty text.
  std::optional<ScriptValue> v = get_form_field(game, form, tag, "");
  if (!v) v = get_form_field(game, form, tag, "model");
  const auto* s = v ? v->as_str() : nullptr;
  return value(ScriptValue::str(s != nullptr ? s->text : std::string()));
}

}  // namespace

namespace field_getters {

CommandResult weight(Game& game, const DispatchCall& call) {
  const FormId t = target_of(game, call, 0);
  const std::optional<std::string> type = type_of_source(game, t);
  return number(
      number_or_zero(get_form_field(game, t, type == "AMMO" ? "DAT2" : "DATA", type == "ALCH" ? "" : "weight")));
}
CommandResult armor_dt(Game& game, const DispatchCall& call) { return field_number(game, call, "DNAM", "dt"); }
CommandResult item_value(Game& game, const DispatchCall& call) {
  // An ingestible's DATA is its weight alone, so no value is looked up in it.
  if (type_of_source(game, target_of(game, call, 0)) == "ALCH") return number(0);
  return field_number(game, call, "DATA", "value");
}
CommandResult base_health(Game& game, const DispatchCall& call) { return field_number(game, call, "DATA", "health"); }
CommandResult armor_rating(Game& game, const DispatchCall& call) { return field_number(game, call, "DNAM", "dr"); }
// A height that is missing, not a number or stored as 0 answers 1.
CommandResult npc_height(Game& game, const DispatchCall& call) {
  const double h = number_or_zero(get_form_field(game, target_of(game, call, 0), "NAM6", ""));
  return number(h == 0 ? 1.0 : h);
}
CommandResult npc_weight(Game& game, const DispatchCall& call) { return field_number(game, call, "NAM7", ""); }
CommandResult hair_length(Game& game, const DispatchCall& call) { return field_number(game, call, "LNAM", ""); }
CommandResult ammo_speed(Game& game, const DispatchCall& call) { return field_number(game, call, "DATA", "speed"); }
CommandResult ammo_consumed_percent(Game& game, const DispatchCall& call) {
  return field_number(game, call, "DAT2", "consumed_percentage");
}
CommandResult ammo_casing(Game& game, const DispatchCall& call) {
  return field_ref(game, call, "DAT2", "consumed_ammo");
}
CommandResult repair_list(Game& game, const DispatchCall& call) { return field_ref(game, call, "REPL", ""); }
CommandResult eyes(Game& game, const DispatchCall& call) { return field_ref(game, call, "ENAM", ""); }
CommandResult hair(Game& game, const DispatchCall& call) { return field_ref(game, call, "HNAM", ""); }
CommandResult weapon_has_scope(Game& game, const DispatchCall& call) { return flag_bit(game, call, "flags1", 2); }
CommandResult weapon_is_automatic(Game& game, const DispatchCall& call) { return flag_bit(game, call, "flags1", 1); }
CommandResult weapon_long_bursts(Game& game, const DispatchCall& call) { return flag_bit(game, call, "flags2", 11); }
CommandResult model_path(Game& game, const DispatchCall& call) {
  return path_text(game, target_of(game, call, 0), "MODL");
}
CommandResult icon_path(Game& game, const DispatchCall& call) {
  return path_text(game, target_of(game, call, 0), "ICON");
}
// Argument 0 picks the subrecord, so the form moves to argument 1. A choice outside 0 to 4 leaves
// the tag empty, and the answer is an empty text.
CommandResult biped_model_path(Game& game, const DispatchCall& call) {
  static constexpr std::string_view TAGS[] = {"MODL", "MOD3", "MOD2", "MOD4", "ICON"};
  const std::optional<double> k = selector(call);
  std::string_view tag;
  // The range is checked on the double before the cast, which keeps the index within the five
  // tags.
  if (k && *k >= 0 && *k <= 4) tag = TAGS[saturate_cast<std::size_t>(*k)];
  return path_text(game, target_of(game, call, 1), tag);
}
// Ingestible data goes first, with a negative type shown as 0. Other forms read ETYP, where a
// negative number is passed on unchanged.
CommandResult equip_type(Game& game, const DispatchCall& call) {
  const FormId t = target_of(game, call, 0);
  if (const std::optional<snap::IngestibleData> drink = ingestible_data(game, t))
    return number(static_cast<double>(std::max<std::int64_t>(drink->equip_type, 0)));
  return number(number_or_zero(get_form_field(game, t, "ETYP", "")));
}
// Choices 1 to 3 answer one component. Any other choice, or none, packs all three: red 1, green 2
// and blue 3 give 1 + 512 + 196608 = 197121.
CommandResult hair_color(Game& game, const DispatchCall& call) {
  const FormId t = target_of(game, call, 1);
  const double r = hair_color_component(game, t, "red");
  const double g = hair_color_component(game, t, "green");
  const double b = hair_color_component(game, t, "blue");
  const std::optional<double> k = selector(call);
  if (k == 1) return number(r);
  if (k == 2) return number(g);
  if (k == 3) return number(b);
  return number(r + g * 256 + b * 65536);
}

}  // namespace field_getters

}  // namespace ziz::game
