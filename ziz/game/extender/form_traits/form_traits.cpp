/*
 * Reads and writes single fields of a form's record, with writes kept as edits that later reads
 * see. Each trait is one function with a set flag, which the get and set templates turn into two
 * entries of COMMANDS; field hands it the form of the first argument. The second argument is the
 * index and the third the new value, or the second is the value where a trait has no index. The
 * trait setters answer 0 whether or not they wrote, so a script cannot tell a refused write from a
 * done one. The exported names are packed from COMMANDS itself, so the two cannot drift apart.
 */
#include "ziz/game/extender/form_traits/form_traits.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/combat_style_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_shared/combat_styles.hpp"
#include "ziz/game/extender/jip_shared/record_paths.hpp"
#include "ziz/game/runs/form_predicates.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::text, answers::reference;

using readers::number_arg, readers::nonzero, readers::text_or_empty_arg;
// The index argument: none when missing or no number, which no table holds.
std::optional<std::int64_t> index_arg(Args args) {
  // The fraction is cut toward zero, so 1.9 is index 1 and -0.5 is index 0. The saturating cast
  // matters for huge numbers: a plain cast of 1e300 to an integer is undefined.
  const std::optional<double> n = number_arg(args, 1);
  if (!n) return std::nullopt;
  return saturate_cast<std::int64_t>(std::trunc(*n));
}
// The last index is included. A missing index fails here, which is why callers dereference the
// index afterwards without a test of their own.
bool in_range(std::optional<std::int64_t> index, std::int64_t last) { return index && *index >= 0 && *index <= last; }
// The bound is tested before the shift, since shifting a 64-bit value by 64 or more is undefined.
bool bit_of(double field, std::uint64_t bit) { return bit < 64 && ((flags_u64(field) >> bit) & 1) != 0; }

// A reference field whose setter tests the form and, when given, the new
// value (after clones); without a value the null reference is written.
struct RefField {
  // Reading uses the tag alone. The two types are tested by set_ref_field only, so a getter on a
  // form of another type is not refused and simply reads that tag.
  std::string_view tag;
  std::string_view form_type;
  std::string_view value_type;
};
void set_ref_field(Game& game, FormId form, Args args, const RefField& f) {
  if (!form_has_type_resolved(game, form, f.form_type).is) return;
  FormId value = 0;
  // A missing value and a wrong one differ: without the argument the null reference is written and
  // clears the field, while an argument of the wrong type returns and leaves the old value in
  // place.
  if (args.size() > 1) {
    const FormTest given = form_has_type_resolved(game, arg_form_id(args, 1), f.value_type);
    if (!given.is) return;
    // The id stored is the one the type test answered with, not the argument's own.
    value = given.id;
  }
  set_field_edit(game, form, f.tag, "", ScriptValue::ref(value));
}

// These constants must stay at namespace scope, because ref_trait takes them as template arguments
// by reference and that needs static storage.
constexpr RefField LIGHTING_TEMPLATE{"LTMP", "CELL", "LGTM"};
constexpr RefField CELL_CLIMATE{"XCCM", "CELL", "CLMT"};
constexpr RefField WATER_SOUND{"SNAM", "WATR", "SOUN"};
constexpr RefField REPUTATION{"WMI1", "FACT", "REPU"};

constexpr std::array<std::string_view, 6> TEXTURE_TAGS{"TX00", "TX01", "TX02", "TX03", "TX04", "TX05"};
// The position in these arrays is the index a script passes, so reordering the entries changes
// which field an existing script reaches. The bounds given to in_range repeat the sizes as
// literals (6 for these seven entries) and must change along with them. A key is a four-letter
// tag, a slash and a path, which may be empty as in "FNAM/".
constexpr std::array<std::string_view, 7> LIGHT_TRAITS{"DATA/radius",          "DATA/color.red", "DATA/color.green",
                                                       "DATA/color.blue",      "DATA/falloff_exponent",
                                                       "DATA/fov",             "FNAM/"};
constexpr std::array<std::string_view, 10> GRASS_TRAITS{"density",       "min_slope",      "max_slope",
                                                        "unit_from_water_amount", "unit_from_water_type",
                                                        "position_range", "height_range",  "color_range",
                                                        "wave_period",   "flags"};
constexpr std::array<std::string_view, 4> CLIMATE_TIMES{"sunrise_begin", "sunrise_end", "sunset_begin", "sunset_end"};

// "DATA/color.red" splits into "DATA" and "color.red". The slash is required even with no path
// after it: substr(5) of "FNAM/" is empty, but on a key of four characters it would throw.
double key_number(const Game& game, FormId form, std::string_view key) {
  return field_number(game, form, key.substr(0, 4), key.substr(5));
}

CommandResult class_flag(Game& game, FormId form, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  // Indices 0 and 1 are bits 0 and 1 of flags, and 2 to 19 are bits 0 to 17 of services. Index 5
  // thus reads services bit 3, so services of 8 answers 1.
  if (!in_range(index, 19)) return number(0);
  const std::string_view path = *index <= 1 ? "flags" : "services";
  const auto bit = static_cast<std::uint32_t>(*index <= 1 ? *index : *index - 2);
  if (set) {
    set_field_flag_bit(game, form, path, bit, nonzero(args, 2));
    return number(0);
  }
  return number(bit_of(field_number(game, form, "DATA", path), bit) ? 1 : 0);
}

CommandResult light_trait(Game& game, FormId form, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  if (!in_range(index, 6)) return number(0);
  const std::string_view key = LIGHT_TRAITS[static_cast<std::size_t>(*index)];
  if (!set) return number(key_number(game, form, key));
  // A missing value or one that is no number counts as 0 and is written as 0; it does not cancel
  // the write.
  const double value = number_arg(args, 2).value_or(0);
  // Only the write tests the record type. Infinity and NaN are refused here, before the
  // conversions below, so the old value stays.
  if (!form_has_type_resolved(game, form, "LIGH").is || !std::isfinite(value)) return number(0);
  double stored = value;
  // Index 0 drops the fraction, 12.9 becoming 12. Colours wrap instead of clamping: 300 is stored
  // as 44 and -1 as 255. Indices 4 to 6 keep the value as given.
  if (*index == 0) stored = std::trunc(value);
  // The colour bytes keep the low eight bits of the whole number.
  else if (*index <= 3) stored = low_bits_cast<std::uint8_t>(value);
  set_field_edit(game, form, key.substr(0, 4), key.substr(5), ScriptValue::num(stored));
  return number(0);
}

CommandResult climate_trait(Game& game, FormId form, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  if (!in_range(index, 6)) return number(0);
  const auto i = static_cast<std::size_t>(*index);
  if (set) {
    // Range and unit are left to set_climate_trait, which takes the value in the same unit the
    // getter answers in.
    set_climate_trait(game, form, i, number_arg(args, 2).value_or(0));
    return number(0);
  }
  // The four times are stored in tenths of the answered value: a stored 36 reads as 360.
  if (i <= 3) return number(field_number(game, form, "TNAM", CLIMATE_TIMES[i]) * 10);
  if (i == 4) return number(field_number(game, form, "TNAM", "volatility"));
  // One number holds two traits: index 5 is its bits 6 and 7, index 6 its low six bits. 197 is
  // 0b11000101, which gives 3 and 5.
  const std::uint64_t moons = flags_u64(field_number(game, form, "TNAM", "moons_phase_length"));
  return number(static_cast<double>(i == 5 ? (moons >> 6) & 3 : moons & 0x3F));
}

CommandResult combat_style_trait(Game& game, FormId style, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  // This bound is the only guard for the subscript of CSTY_FIELDS below.
  if (!in_range(index, 63)) return number(0);
  const auto i = static_cast<std::size_t>(*index);
  if (!set) return number(combat_style_field_by_index(game, style, i));
  const double value = number_arg(args, 2).value_or(0);
  const CombatStyleField& row = CSTY_FIELDS[i];
  // The style itself is changed first, and the overlay gets an entry only when that succeeded. The
  // other order would leave an entry on a form that is no combat style.
  if (!set_combat_style_trait(game, style, row, value)) return number(0);
  set_field_edit(game, style, row.tag, row.name, ScriptValue::num(value));
  return number(0);
}

CommandResult combat_style_flag(Game& game, FormId style, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  if (!in_range(index, 15)) return number(0);
  const auto bit = static_cast<std::uint32_t>(*index);
  if (!set) return number(((combat_style_flags(game, style) >> bit) & 1) != 0 ? 1 : 0);
  const bool on = nonzero(args, 2);
  if (!set_combat_style_flag(game, style, bit, on ? 1 : 0)) return number(0);
  // The overlay stores the whole flags number, not one bit. The flags are read again after the
  // change and the bit is applied once more, which does no harm if it is already there. Flags 5
  // with bit 1 turned on are stored as 7.
  std::uint64_t flags = combat_style_flags(game, style);
  flags = on ? flags | (std::uint64_t{1} << bit) : flags & ~(std::uint64_t{1} << bit);
  set_field_edit(game, style, "CSTD", "flags", ScriptValue::num(static_cast<double>(flags)));
  return number(0);
}

CommandResult ref_trait(Game& game, FormId form, Args args, bool set, const RefField& f) {
  if (!set) return reference(field_form_ref(game, form, f.tag));
  set_ref_field(game, form, args, f);
  return number(0);
}
// Fixes the field at compile time, so the result has the four parameters of FieldTrait, which has
// no room for a RefField.
template <const RefField& F>
CommandResult ref_trait(Game& game, FormId form, Args args, bool set) {
  return ref_trait(game, form, args, set, F);
}

// The tags are named objects because text_trait takes them by reference as template arguments,
// where a string literal is not allowed.
constexpr std::string_view CELL_NOISE_TEXTURE = "XNAM";
constexpr std::string_view WATER_NOISE_TEXTURE = "NNAM";
constexpr std::string_view GRASS_MODEL = "MODL";
template <const std::string_view& Tag>
CommandResult text_trait(Game& game, FormId form, Args args, bool set) {
  if (!set) return text(field_text(game, form, Tag));
  // There is no index here, so the text is the second argument. A missing text, or a value that is
  // none, writes the empty text. The form's type is not tested.
  set_field_edit(game, form, Tag, "", ScriptValue::str(text_or_empty_arg(args, 1)));
  return number(0);
}

CommandResult texture_set_texture(Game& game, FormId form, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  // A getter with a bad index answers an empty text and not the number 0, so a script gets a text
  // from it in either case.
  if (!in_range(index, 5)) return set ? number(0) : text("");
  const std::string_view tag = TEXTURE_TAGS[static_cast<std::size_t>(*index)];
  if (!set) return text(field_text(game, form, tag));
  set_field_edit(game, form, tag, "", ScriptValue::str(text_or_empty_arg(args, 2)));
  return number(0);
}

CommandResult class_trait(Game& game, FormId form, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  // Negative indices are stopped before the cast, which would turn -1 into a huge unsigned number.
  // The upper end is left to class_trait_key, which answers none for an index it does not know.
  const auto key = index && *index >= 0 ? class_trait_key(static_cast<std::uint64_t>(*index)) : std::nullopt;
  if (!key) return number(0);
  if (!set) return number(field_number(game, form, key->first, key->second));
  // Class traits are stored as whole numbers, cut toward zero: 40.9 becomes 40 and -3.5 becomes
  // -3.
  const double value = std::trunc(number_arg(args, 2).value_or(0));
  set_field_edit(game, form, key->first, key->second, ScriptValue::num(value));
  return number(0);
}

CommandResult light_flag(Game& game, FormId form, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  if (!in_range(index, 31)) return number(0);
  const auto bit = static_cast<std::uint32_t>(*index);
  if (!set) return number(bit_of(field_number(game, form, "DATA", "flags"), bit) ? 1 : 0);
  set_field_flag_bit(game, form, "flags", bit, nonzero(args, 2));
  return number(0);
}

CommandResult grass_trait(Game& game, FormId form, Args args, bool set) {
  const std::optional<std::int64_t> index = index_arg(args);
  if (!in_range(index, 9)) return number(0);
  const std::string_view path = GRASS_TRAITS[static_cast<std::size_t>(*index)];
  if (!set) return number(field_number(game, form, "DATA", path));
  set_field_edit(game, form, "DATA", path, ScriptValue::num(number_arg(args, 2).value_or(0)));
  return number(0);
}

// A trait getter or setter on the form of the first argument. A first
// argument that names no form is form 0, whose overlay entries the getters
// then read back.
using FieldTrait = CommandResult (*)(Game& game, FormId form, Args args, bool set);
// Form 0 is passed on and not refused, so a setter without a type test, such as text_trait, writes
// an entry under form 0.
template <FieldTrait F, bool Set>
CommandResult field(Game& game, const DispatchCall& call) {
  return F(game, arg_form_id(call.args, 0).value_or(0), call.args, Set);
}

template <FieldTrait F>
constexpr ModuleCommand get(std::string_view name) {
  return {name, field<F, false>};
}
template <FieldTrait F>
constexpr ModuleCommand set(std::string_view name) {
  return {name, field<F, true>};
}

using namespace form_traits;

// Both commands of a pair share one trait function, so getter and setter cannot disagree on what
// an index means. The last thirteen entries are plain functions declared in the header's
// form_traits namespace.
constexpr ModuleCommand COMMANDS[] = {
    get<ref_trait<LIGHTING_TEMPLATE>>("getcelllightingtemplate"),
    set<ref_trait<LIGHTING_TEMPLATE>>("setcelllightingtemplate"),
    get<ref_trait<CELL_CLIMATE>>("getcellclimate"),
    set<ref_trait<CELL_CLIMATE>>("setcellclimate"),
    get<text_trait<CELL_NOISE_TEXTURE>>("getcellnoisetexture"),
    set<text_trait<CELL_NOISE_TEXTURE>>("setcellnoisetexture"),
    get<text_trait<WATER_NOISE_TEXTURE>>("getwaternoisetexture"),
    set<text_trait<WATER_NOISE_TEXTURE>>("setwaternoisetexture"),
    get<ref_trait<WATER_SOUND>>("getwatersound"),
    set<ref_trait<WATER_SOUND>>("setwatersound"),
    get<text_trait<GRASS_MODEL>>("getgrassmodel"),
    set<text_trait<GRASS_MODEL>>("setgrassmodel"),
    get<texture_set_texture>("gettexturesettexture"),
    set<texture_set_texture>("settexturesettexture"),
    get<ref_trait<REPUTATION>>("getfactionreputationtype"),
    set<ref_trait<REPUTATION>>("setfactionreputationtype"),
    get<class_trait>("getclasstraitnumeric"),
    set<class_trait>("setclasstraitnumeric"),
    get<class_flag>("getclassflag"),
    set<class_flag>("setclassflag"),
    get<light_trait>("getlighttraitnumeric"),
    set<light_trait>("setlighttraitnumeric"),
    get<light_flag>("getlightflag"),
    set<light_flag>("setlightflag"),
    get<grass_trait>("getgrasstraitnumeric"),
    set<grass_trait>("setgrasstraitnumeric"),
    get<climate_trait>("getclimatetraitnumeric"),
    set<climate_trait>("setclimatetraitnumeric"),
    get<combat_style_trait>("getcombatstyletraitnumeric"),
    set<combat_style_trait>("setcombatstyletraitnumeric"),
    get<combat_style_flag>("getcombatstyleflag"),
    set<combat_style_flag>("setcombatstyleflag"),
    {"getreftype", get_ref_type},
    {"getquestflag", get_quest_flag},
    {"setquestflag", set_quest_flag_command},
    {"getglobalref", get_global_ref},
    {"setglobalref", set_global_ref_command},
    {"getgamedifficulty", get_game_difficulty},
    {"setgamedifficulty", set_game_difficulty},
    {"geteditorposition", get_editor_position},
    {"getsessiontime", get_session_time},
    {"getdelayelapsed", get_delay_elapsed},
    {"getteleportdoor", get_teleport_door},
    {"getispoisoned", get_is_poisoned},
    {"getpcdetectionstate", get_pc_detection_state},
};
// The size is worked out from COMMANDS at compile time, and names that are not well formed stop
// the build.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
static_assert(PACKED.names().well_formed());

}  // namespace

// constinit makes the compiler reject any run-time initialisation, so other static initialisers
// can read the names without depending on the order of start-up.
constinit const CommandNames FORM_TRAIT_NAMES = PACKED.names();

std::span<const ModuleCommand> form_trait_command_list() { return COMMANDS; }

CommandResult form_trait_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
