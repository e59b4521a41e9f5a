/*
 * Implements script commands that read and change fields of base forms such as books, music types,
 * factions, containers, races, weapons and lighting templates, plus a plain numeric sign command.
 * A call enters through jg_base_form_commands, which passes it with the COMMANDS table to
 * run_listed_command; a handler then takes its arguments from call.args and tests the record type
 * before touching a field. Getters read through helpers such as get_form_field, while setters
 * write to game.field_edits and not to game.data. Bad or missing arguments raise no error here:
 * they turn into a default or a neutral answer such as 0 or empty text. Some handlers serve two
 * command names and choose their behaviour by comparing call.name.
 */
#include "ziz/game/extender/jg_base_form/jg_base_form_commands.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/game/state/small_ops.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::reference;
using answers::text;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;


// An absent argument and one that is not a number look the same to the caller, which supplies its
// own default through value_or.
std::optional<double> num_arg(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? std::optional<double>(n->value) : std::nullopt;
}
// Codes, flags and indexes go through a signed 64-bit value before any mask or array access.
// Casting a negative double straight to an unsigned type would be undefined, while a negative
// int64 wraps in a defined way.
std::int64_t whole(double x) { return saturate_cast<std::int64_t>(x); }

// The form's own record type: a clone is in no form-type map, so it answers as
// a form of no type; only the weapon-model getter asks the clone's source.
bool has_type(const Game& game, std::optional<FormId> form, std::string_view type) {
  // An absent form is false, so a caller may dereference the optional once this has returned true.
  return form && record_type(game.data, *form) == type;
}
// The form a placed reference stands for; an id that does not resolve as itself.
std::optional<FormId> resolved(const Game& game, std::optional<FormId> form) {
  if (!form) return std::nullopt;
  return resolve_form_id(game, *form).value_or(*form);
}

// A field as a number: a reference counts as its id, a text as absent.
std::optional<double> field_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return std::nullopt;
  return value_into_number(std::move(*v));
}

// One field inside DATA. The colour mark matters only to the setter, which cuts such values down
// to one byte.
struct LightingTrait {
  std::string_view path;
  bool colour;
};
// The order is part of the script interface: code n picks entry n - 1, so code 1 is
// ambient_color.red and code 10 is fog_near. Inserting or moving an entry would change what
// existing codes mean.
constexpr std::array<LightingTrait, 16> LIGHTING_TRAITS{{
    {"ambient_color.red", true},       {"ambient_color.green", true},     {"ambient_color.blue", true},
    {"directional_color.red", true},   {"directional_color.green", true}, {"directional_color.blue", true},
    {"fog_color.red", true},           {"fog_color.green", true},         {"fog_color.blue", true},
    {"fog_near", false},               {"fog_far", false},                {"directional_rotation_xy", false},
    {"directional_rotation_z", false}, {"directional_fade", false},       {"fog_clip_dist", false},
    {"fog_power", false},
}};
// Codes 1 to 16.
const LightingTrait* lighting_trait(Args args) {
  // A missing code becomes 0, which lies outside the range and so gives null. Callers must test
  // the pointer before use.
  const std::int64_t code = whole(num_arg(args, 1).value_or(0));
  return code >= 1 && code <= 16 ? &LIGHTING_TRAITS[static_cast<std::size_t>(code - 1)] : nullptr;
}

// Indexed by the script's selector, 0 to 2. The open and close sound commands also depend on
// entries 0 and 1 staying in place.
constexpr std::array<std::string_view, 3> CONTAINER_SOUND_TAGS{"SNAM", "QNAM", "RNAM"};
std::optional<std::string_view> container_sound_tag(Args args) {
  // There is no default here, because falling back to 0 would silently pick SNAM.
  const std::optional<double> selector = num_arg(args, 1);
  if (!selector) return std::nullopt;
  const std::int64_t s = whole(*selector);
  if (s < 0 || s > 2) return std::nullopt;
  return CONTAINER_SOUND_TAGS[static_cast<std::size_t>(s)];
}

// An INDX value: a whole number in the 64-bit range, or a decimal text
// with an optional sign.
std::optional<std::int64_t> part_index(const esm::Value& v) {
  // The unsigned case is tested first so that a value above the int64 maximum is refused and never
  // reaches the signed read below.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The upper bound is exclusive because 2^63 is a valid double but not a valid int64. NaN fails
    // the trunc comparison, since it differs from itself, and infinities fail the range test; 2.0
    // passes and 2.5 does not.
    if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return saturate_cast<std::int64_t>(d);
  }
  if (v.is_string()) {
    return parse_signed<std::int64_t>(v.get_ref<const std::string&>());
  }
  return std::nullopt;
}

// The tag must have at least four characters, as the loop reads exactly four without checking its
// length.
bool tag_is(const esm::Signature& sig, std::string_view tag) {
  for (std::size_t i = 0; i < 4; ++i)
    if (sig[i] != static_cast<std::uint8_t>(tag[i])) return false;
  return true;
}

// The MODL of the race's head (NAM0) or body (NAM1) section for one sex and
// part index: the sections, sexes and indexes are read in record order.
std::string race_model_path(const Game& game, FormId race, bool body, bool female, std::int64_t index) {
  const snap::DecodedSubrecords* values = form_record_values(game.data, race);
  if (values == nullptr) return {};
  // These three variables hold the latest markers seen; a MODL carries no section, sex or index of
  // its own and belongs to whatever markers came before it.
  enum class Section { None, Head, Body } section = Section::None;
  enum class Sex { None, Male, Female } sex = Sex::None;
  std::optional<std::int64_t> at;
  // For example, with NAM1, MNAM, INDX 0, MODL a, FNAM, INDX 0, MODL b, a request for the female
  // body at index 0 skips a, because sex is still Male there, and returns b.
  for (const auto& [sig, value] : *values) {
    if (tag_is(sig, "NAM0") || tag_is(sig, "NAM1")) {
      section = tag_is(sig, "NAM0") ? Section::Head : Section::Body;
      // A new section clears sex and index, otherwise a body model could be matched with markers
      // left over from the head section.
      sex = Sex::None;
      at.reset();
    } else if ((tag_is(sig, "MNAM") || tag_is(sig, "FNAM")) && section != Section::None) {
      // Reached only once a NAM0 or NAM1 has been seen; an earlier MNAM or FNAM leaves the state
      // alone.
      sex = tag_is(sig, "MNAM") ? Sex::Male : Sex::Female;
      at.reset();
    } else if (tag_is(sig, "INDX")) {
      // An unreadable index leaves this empty, and an empty optional equals no requested index, so
      // the models that follow are skipped until a new INDX is read.
      at = part_index(value);
    } else if (tag_is(sig, "MODL")) {
      // The first match ends the search, even if its value is not text, in which case the answer
      // is empty.
      if (section == (body ? Section::Body : Section::Head) && sex == (female ? Sex::Female : Sex::Male) &&
          at == index)
        return value.is_string() ? value.get<std::string>() : std::string();
    }
  }
  return {};
}

// Shared by the selector command and by the open and close commands. A wrong form, a bad selector,
// an absent field and a field that holds no reference all answer reference 0.
CommandResult container_sound(const Game& game, Args args) {
  const std::optional<FormId> container = resolved(game, arg_form_id(args, 0));
  const std::optional<std::string_view> tag = container_sound_tag(args);
  if (!has_type(game, container, "CONT") || !tag) return reference(0);
  const std::optional<ScriptValue> v = get_form_field(game, *container, *tag, "");
  const auto* r = v ? v->as_ref() : nullptr;
  return reference(r != nullptr ? r->id : 0);
}

}  // namespace

namespace {

CommandResult sign(Game&, const DispatchCall& call) {
  // A missing argument counts as 0. NaN also gives 0, since both comparisons are false for it.
  const double x = num_arg(call.args, 0).value_or(0);
  return number(x > 0 ? 1 : x < 0 ? -1 : 0);
}

CommandResult get_base_scale(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  // An explicit argument wins over the object the command was called on. Resolving comes before
  // the type tests, so a placed reference is judged by the form it stands for.
  const std::optional<FormId> base = resolved(game, form ? form : call.receiver);
  if (has_type(game, base, "NPC_")) {
    const std::optional<double> height = field_number(game, *base, "NAM6", "");
    // A height that is absent, zero or negative counts as 1. The creature branch below replaces
    // only an absent value and returns a stored 0 as it is.
    return number(height && *height > 0 ? *height : 1);
  }
  if (has_type(game, base, "CREA")) return number(field_number(game, *base, "BNAM", "").value_or(1));
  return number(0);
}

CommandResult get_book_flags(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  return number(has_type(game, form, "BOOK") ? book_flags(game, *form) : 0);
}

CommandResult set_book_flags(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (form_has_type(form, game.data, "BOOK").is) {
    // Only the low eight bits are kept: 300 is stored as 44, and -1 as 255. A missing argument
    // stores 0.
    const std::uint64_t flags = static_cast<std::uint64_t>(whole(num_arg(call.args, 1).value_or(0)));
    set_form_field(game.field_edits, *form, "DATA/flags", ScriptValue::num(static_cast<double>(flags & 0xFF)));
  }
  return number(0);
}

CommandResult get_book_skill(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  // The -1 for a form that is not a book is also a value the setter accepts, so a script cannot
  // tell the two apart by the answer alone.
  return number(has_type(game, form, "BOOK") ? book_skill_code(game, *form) : -1);
}

CommandResult set_book_skill(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  // The default of -2 is outside the accepted set, so a missing skill writes nothing; a default of
  // -1 would overwrite the field.
  const std::int64_t skill = whole(num_arg(call.args, 1).value_or(-2));
  if (form_has_type(form, game.data, "BOOK").is && (skill == -1 || (skill >= 32 && skill <= 46)))
    set_form_field(game.field_edits, *form, "DATA/skill_code", ScriptValue::num(static_cast<double>(skill)));
  return number(0);
}

CommandResult get_music_type_path(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (!has_type(game, form, "MUSC")) return text({});
  const std::optional<ScriptValue> file = get_form_field(game, *form, "FNAM", "");
  const auto* s = file ? file->as_str() : nullptr;
  // The prefix is added only when a file name was found, so a music type without one answers empty
  // text and not a bare folder.
  return text(s != nullptr ? "Data\\Music\\" + s->text : std::string());
}

CommandResult get_music_type_db(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (!has_type(game, form, "MUSC")) return number(0);
  // A music type without ANAM answers -6, while a form of another type has already answered 0
  // above.
  return number(field_number(game, *form, "ANAM", "").value_or(-6));
}

CommandResult set_music_type_db(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  // The key has nothing after the slash, in line with the empty path the getter passes for ANAM.
  if (form_has_type(form, game.data, "MUSC").is)
    set_form_field(game.field_edits, *form, "ANAM/", ScriptValue::num(num_arg(call.args, 1).value_or(0)));
  return number(0);
}

CommandResult get_faction_flags(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (!has_type(game, form, "FACT")) return number(0);
  // An edited 32-bit value takes precedence, because the two byte fields can carry only the low 16
  // bits.
  if (const ScriptValue* edit = game.field_edits.find(*form, "DATA/flags32"); edit != nullptr && edit->is_num())
    return CommandResult{*edit};
  // Without that edit the two bytes are joined, low byte first: flags1 of 5 and flags2 of 2 give 5
  // + 512 = 517.
  const double low = form_field_u32(game, *form, "flags1"), high = form_field_u32(game, *form, "flags2");
  return number(low + 256 * high);
}

CommandResult set_faction_flags(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (form_has_type(form, game.data, "FACT").is) {
    // The three edits must be written together, or the getter would prefer an outdated flags32.
    // For 0x12345, flags1 gets 0x45, flags2 gets 0x23 and flags32 keeps the whole value; the bytes
    // alone would read back as 0x2345.
    const auto f = static_cast<std::uint64_t>(whole(num_arg(call.args, 1).value_or(0)));
    set_form_field(game.field_edits, *form, "DATA/flags1", ScriptValue::num(static_cast<double>(f & 0xFF)));
    set_form_field(game.field_edits, *form, "DATA/flags2",
                   ScriptValue::num(static_cast<double>((f >> 8) & 0xFF)));
    set_form_field(game.field_edits, *form, "DATA/flags32",
                   ScriptValue::num(static_cast<double>(f & 0xFFFFFFFFu)));
  }
  return number(0);
}

CommandResult get_creature_combat_skill(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  const std::optional<FormId> creature = resolved(game, form);
  if (!has_type(game, creature, "CREA")) return number(0);
  return number(field_number(game, *creature, "DATA", "combat_skill").value_or(0));
}

CommandResult get_container_sound(Game& game, const DispatchCall& call) { return container_sound(game, call.args); }

CommandResult get_container_open_sound(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  // Builds the argument list of the selector command, with 0 for open and 1 for close. An absent
  // form is passed on as reference 0.
  const ScriptValue again[] = {ScriptValue::ref(form.value_or(0)),
                               ScriptValue::num(call.name == "getcontaineropensound" ? 0 : 1)};
  return container_sound(game, again);
}

CommandResult set_container_sound(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  const std::optional<FormId> container = resolved(game, form);
  const std::optional<std::string_view> tag = container_sound_tag(call.args);
  // A bad container or selector answers a reference, whereas the normal path answers the number 0
  // whether or not a sound was stored.
  if (!has_type(game, container, "CONT") || !tag) return reference(0);
  const FormTest sound = form_has_type(arg_form_id(call.args, 2), game.data, "SOUN");
  // A third argument that fails the SOUN test leaves the current sound unchanged.
  if (sound.is) set_form_field(game.field_edits, *container, field_key(*tag, ""), ScriptValue::ref(sound.id));
  return number(0);
}

CommandResult get_race_body_model_path(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (!has_type(game, form, "RACE")) return text({});
  // A missing index becomes -1, which can match only an INDX that is itself -1.
  const std::int64_t index = num_arg(call.args, 1) ? whole(*num_arg(call.args, 1)) : -1;
  const std::optional<double> female = num_arg(call.args, 2);
  // The body section is chosen only for the exact body command name; the head command takes the
  // other case. A missing sex argument means male.
  return text(race_model_path(game, *form, call.name == "getracebodymodelpath", female && *female != 0, index));
}

CommandResult get_weapon_world_model_path(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  // The type test looks at the clone's source, but the path below is read under the clone's own
  // id.
  if (!form || !has_type(game, clone_source(game, *form), "WEAP")) return text({});
  const std::optional<ScriptValue> path = get_form_field(game, *form, "MOD4", "");
  const auto* s = path ? path->as_str() : nullptr;
  return text(s != nullptr ? s->text : std::string());
}

CommandResult set_weapon_world_model_path(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (!is_weapon_form(form, game).is) return number(0);
  const auto* s = call.args.size() > 1 ? call.args[1].as_str() : nullptr;
  // A missing or non-text path is stored as empty text and still answers 1; here, unlike in the
  // other setters, the answer tells whether the form was accepted.
  set_form_field(game.field_edits, *form, "MOD4/", ScriptValue::str(s != nullptr ? s->text : std::string()));
  return number(1);
}

CommandResult get_lighting_template_trait_numeric(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  const LightingTrait* trait = lighting_trait(call.args);
  if (!has_type(game, form, "LGTM") || trait == nullptr) return number(0);
  return number(field_number(game, *form, "DATA", trait->path).value_or(0));
}

CommandResult set_lighting_template_trait_numeric(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  const LightingTrait* trait = lighting_trait(call.args);
  if (form_has_type(form, game.data, "LGTM").is && trait != nullptr) {
    // A missing value counts as 0 and is still written.
    const double value = num_arg(call.args, 2).value_or(0);
    // Colour channels wrap to one byte, so 256 becomes 0 and -1 becomes 255. Other traits are
    // stored as given, fractions included.
    const double stored =
        trait->colour ? static_cast<double>(static_cast<std::uint64_t>(whole(value)) & 0xFF) : value;
    set_form_field(game.field_edits, *form, field_key("DATA", trait->path), ScriptValue::num(stored));
  }
  return number(0);
}

// Handlers shared by two names compare call.name with the spelling used here, so renaming such an
// entry means changing that comparison too. The packed names and the exported list both derive
// from this table.
constexpr ModuleCommand COMMANDS[] = {
    {"sign", sign},
    {"getbasescale", get_base_scale},
    {"getbasedscale", get_base_scale},
    {"getbookflags", get_book_flags},
    {"setbookflags", set_book_flags},
    {"getbookskill", get_book_skill},
    {"setbookskill", set_book_skill},
    {"getmusictypepath", get_music_type_path},
    {"getmusictypedb", get_music_type_db},
    {"setmusictypedb", set_music_type_db},
    {"getfactionflags", get_faction_flags},
    {"setfactionflags", set_faction_flags},
    {"getcreaturecombatskill", get_creature_combat_skill},
    {"getcontainersound", get_container_sound},
    {"setcontainersound", set_container_sound},
    {"getcontaineropensound", get_container_open_sound},
    {"getcontainerclosesound", get_container_open_sound},
    {"getracebodymodelpath", get_race_body_model_path},
    {"getraceheadmodelpath", get_race_body_model_path},
    {"getweaponworldmodelpath", get_weapon_world_model_path},
    {"setweaponworldmodelpath", set_weapon_world_model_path},
    {"getlightingtemplatetraitnumeric", get_lighting_template_trait_numeric},
    {"setlightingtemplatetraitnumeric", set_lighting_template_trait_numeric},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject anything but static initialisation, so the names are ready
// before dynamic initialisers in other sources run.
constinit const CommandNames JG_BASE_FORM_NAMES = PACKED.names();

// The span views a static array, so it stays valid for the life of the program.
std::span<const ModuleCommand> jg_base_form_command_list() { return COMMANDS; }

CommandResult jg_base_form_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
