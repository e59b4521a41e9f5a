/*
 * Answers the script commands that read and change body part data, texture sets, land textures and
 * worldspaces. COMMANDS ties each name to a handler; most getter and setter pairs share one
 * function that is told by a flag or a number which of them it is. A handler first tests the
 * record type of argument 0, then turns a code into a field by its place in a table, and reads the
 * field or writes it with store. Arguments that do not fit are answered with 0, a null reference
 * or empty text, not with an error. A changed grass list goes into game.grass_overrides instead of
 * a field.
 */
#include "ziz/game/extender/nvse_jip5/nvse_jip5.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_shared/body_parts.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::text, answers::reference;

using readers::number_arg, readers::integer_arg, readers::text_or_empty_arg, readers::nonzero;
// Reads argument i as an index into a table of count rows. With a count of 7 the codes 0 to 6
// pass, and 7, -1 or a missing argument give nothing. A count of 0 refuses every code, which
// GetLandTextureNthGrass relies on when there are no grasses.
std::optional<std::size_t> code_arg(Args args, std::size_t i, std::size_t count) {
  const std::optional<std::int64_t> c = integer_arg(args, i);
  if (!c || *c < 0 || static_cast<std::uint64_t>(*c) >= count) return std::nullopt;
  return static_cast<std::size_t>(*c);
}

// ---- record fields ----

FormId field_ref(const Game& game, FormId form, std::string_view tag, std::string_view path = "") {
  // An absent field and one that holds something other than a reference both come back as 0, the
  // null form, so callers cannot tell the two apart.
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  return v && v->as_ref() != nullptr ? v->as_ref()->id : 0;
}
std::string field_string(const Game& game, FormId form, std::string_view tag) {
  // As with field_ref, a missing field and one of another kind both give the default, here empty
  // text.
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, "");
  return v && v->as_str() != nullptr ? v->as_str()->text : std::string();
}
double field_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  return form_field_as_number(game, form, tag, path);
}
// The writes to record fields in these handlers go through here, with the same tag and path that
// the getters read. A path that differed between the two would make a written value invisible to
// its getter.
void store(Game& game, FormId form, std::string_view tag, std::string_view path, ScriptValue v) {
  set_form_field_text(game, form, tag, path, std::move(v));
}

// ---- body parts ----

constexpr std::array<std::string_view, 19> PART_NUMBERS{
    "actor_value", "damage_mult", "health_percent", "to_hit_chance", "tracking_max_angle",
    "severable_debris_count", "severable_debris_scale", "severable_decal_count",
    "explodable_explosion_chance_percent", "limb_replacement_scale", "explodable_debris_count",
    "explodable_debris_scale", "explodable_decal_count", "gore_effects_positioning.position.x",
    "gore_effects_positioning.position.y", "gore_effects_positioning.position.z",
    "gore_effects_positioning.rotation_radians.x", "gore_effects_positioning.rotation_radians.y",
    "gore_effects_positioning.rotation_radians.z"};
// One row per form field: the field's name, and the record type that a new value must have.
struct PartForm {
  std::string_view field;
  std::string_view type;
};
// The row number is the code that scripts pass, so the order is part of the commands' meaning:
// code 2 is severable_debris and takes a DEBR record. New rows can only go at the end.
constexpr std::array<PartForm, 6> PART_FORMS{{{"severable_explosion", "EXPL"},
                                              {"explodable_explosion", "EXPL"},
                                              {"severable_debris", "DEBR"},
                                              {"explodable_debris", "DEBR"},
                                              {"severable_impact_dataset", "IPDS"},
                                              {"explodable_impact_dataset", "IPDS"}}};

// Reduces a field's JSON value to a number. True and false give 1 and 0, a number gives itself,
// and an object gives its "value" member when that is a number. Anything else, a missing field
// included, gives 0.
double value_number(const std::optional<esm::Value>& v) {
  if (!v) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_number()) return v->get<double>();
  if (v->is_object())
    if (auto it = v->find("value"); it != v->end() && it->is_number()) return it->get<double>();
  return 0;
}
// Form ids are held as text in the JSON, so a value of another kind counts as no form.
FormId value_form(const std::optional<esm::Value>& v) {
  if (!v || !v->is_string()) return 0;
  return parse_form_id_text(v->get_ref<const std::string&>()).id;
}

// The body-part commands: the data record and the part of its type.
struct Part {
  FormId data = 0;
  std::int64_t type = 0;
};
// Succeeds only if argument 0 is a BPTD record, argument 1 is an integer and the record has a part
// of that type. The handlers that go on to read or store a part's field call this first, so a
// setter cannot start a part that the record does not have.
std::optional<Part> part_arg(const Game& game, Args args) {
  const FormTest data = form_has_type(arg_form_id(args, 0), game.data, "BPTD");
  const std::optional<std::int64_t> type = integer_arg(args, 1);
  if (!data.is || !type || body_part_data(game.data, data.id, *type) == nullptr) return std::nullopt;
  return Part{data.id, *type};
}
// The overlay keeps a part's fields under "BPND#<part type>/<field>".
std::string part_tag(const Part& p) { return fmt::format("BPND#{}", p.type); }

// Reads or changes one of seven flag bits, 0 to 6, kept together in one number.
CommandResult body_part_flag(Game& game, Args args, bool set) {
  const std::optional<Part> part = part_arg(game, args);
  const std::optional<std::size_t> flag = code_arg(args, 2, 7);
  if (!part || !flag) return number(0);
  const std::uint64_t flags = flags_u64(value_number(body_part_data_field(game, part->data, part->type, "flags")));
  if (!set) return number(((flags >> *flag) & 1) != 0 ? 1 : 0);
  // Only the chosen bit changes, because the whole word is written back: with flags 5, turning
  // flag 1 on stores 7, and turning flag 2 off stores 1.
  const std::uint64_t bit = std::uint64_t{1} << *flag;
  const std::uint64_t stored = nonzero(args, 3) ? flags | bit : flags & ~bit;
  store(game, part->data, part_tag(*part), "flags", ScriptValue::num(static_cast<double>(stored)));
  return number(0);
}

CommandResult body_part_number(Game& game, Args args, bool set) {
  const std::optional<Part> part = part_arg(game, args);
  const std::optional<std::size_t> code = code_arg(args, 2, PART_NUMBERS.size());
  if (!part || !code) return number(0);
  // PART_NUMBERS is indexed by the script's code, as PART_FORMS is, so its order is fixed too:
  // code 0 is actor_value and code 18 the z rotation.
  const std::string_view field = PART_NUMBERS[*code];
  if (!set) return number(value_number(body_part_data_field(game, part->data, part->type, field)));
  // The number is stored as given, with no limits applied here; a missing one is stored as 0.
  store(game, part->data, part_tag(*part), field, ScriptValue::num(number_arg(args, 3).value_or(0)));
  return number(0);
}

// The kind of answer differs by path: a getter and a refused call answer a reference, a completed
// set answers the number 0.
CommandResult body_part_form(Game& game, Args args, bool set) {
  const std::optional<Part> part = part_arg(game, args);
  const std::optional<std::size_t> code = code_arg(args, 2, PART_FORMS.size());
  if (!part || !code) return reference(0);
  const PartForm& row = PART_FORMS[*code];
  if (!set) return reference(value_form(body_part_data_field(game, part->data, part->type, row.field)));
  const FormTest form = form_has_type(arg_form_id(args, 3), game.data, row.type);
  // A form of the wrong type, or none, clears the field to null instead of leaving it as it was.
  // SetWorldspaceWaterType below does the opposite.
  store(game, part->data, part_tag(*part), row.field, ScriptValue::ref(form.is ? form.id : 0));
  return number(0);
}

// ---- texture sets ----

struct FlagKey {
  std::string_view tag;
  std::string_view path;
  // The position of the bit, not a mask; texture_set_flag shifts by it.
  std::uint32_t bit;
};
// Indexed by the script's flag code. Code 0 is kept in DNAM, and codes 1 to 3 are bits 0 to 2 of
// the flags in DODT, so code 3 tests bit 2.
constexpr std::array<FlagKey, 4> TEXTURE_FLAGS{{{"DNAM", "", 0}, {"DODT", "flags", 0}, {"DODT", "flags", 1},
                                                {"DODT", "flags", 2}}};
// Codes 0 to 7 of the numeric trait commands, in order. Code 8, the colour, has no row because it
// is spread over three fields.
constexpr std::array<std::string_view, 8> DECAL_FIELDS{"min_width", "max_width",  "min_height",     "max_height",
                                                       "depth",     "shininess", "parallax_scale", "parallax_passes"};

// A texture set that a land texture names counts as one for land; every
// form of the game data is looked at, at the run's cost.
bool used_by_land_texture(Game& game, FormId texture_set) {
  // The cost is charged in full before the walk starts, however early a match turns up. When the
  // charge is refused the answer is false, just as if no land texture named the set.
  if (!charge_work(game, game.data.record_types.size())) return false;
  for (const auto& [form, type] : game.data.record_types)
    if (type == esm::make_signature("LTEX") && field_ref(game, form, "TNAM") == texture_set) return true;
  return false;
}

CommandResult texture_set_flag(Game& game, Args args, bool set) {
  const FormTest textures = form_has_type(arg_form_id(args, 0), game.data, "TXST");
  const std::optional<std::size_t> flag = code_arg(args, 1, TEXTURE_FLAGS.size());
  if (!textures.is || !flag) return number(0);
  const FlagKey& k = TEXTURE_FLAGS[*flag];
  // The word is read before either path, because the setter needs the other bits in order to write
  // them back unchanged.
  const std::uint64_t word = flags_u64(field_number(game, textures.id, k.tag, k.path));
  if (!set) {
    // Flag 0 also reads as 1 when a land texture uses the set, but only while no script has
    // written DNAM. After such a write the stored bit alone decides; otherwise clearing the flag
    // on a set in use would have no visible effect. The key is the tag, a slash and the empty
    // path. The lookup stands before the walk over all records, so an edited set does not pay for
    // that walk.
    if (*flag == 0 && game.field_edits.find(textures.id, "DNAM/") == nullptr &&
        used_by_land_texture(game, textures.id))
      return number(1);
    return number(((word >> k.bit) & 1) != 0 ? 1 : 0);
  }
  const std::uint64_t bit = std::uint64_t{1} << k.bit;
  const std::uint64_t stored = nonzero(args, 2) ? word | bit : word & ~bit;
  store(game, textures.id, k.tag, k.path, ScriptValue::num(static_cast<double>(stored)));
  return number(0);
}

CommandResult texture_set_number(Game& game, Args args, bool set) {
  const FormTest textures = form_has_type(arg_form_id(args, 0), game.data, "TXST");
  // Nine codes: the eight rows of DECAL_FIELDS and the colour as code 8.
  const std::optional<std::size_t> code = code_arg(args, 1, 9);
  if (!textures.is || !code) return number(0);
  const FormId id = textures.id;
  if (*code < DECAL_FIELDS.size()) {
    if (!set) return number(field_number(game, id, "DODT", DECAL_FIELDS[*code]));
    store(game, id, "DODT", DECAL_FIELDS[*code], ScriptValue::num(number_arg(args, 2).value_or(0)));
    return number(0);
  }
  // The colour travels as one decimal number with three digits for each channel, red first: red
  // 255, green 128 and blue 0 read as 255128000.
  if (!set)
    return number(field_number(game, id, "DODT", "color.red") * 1000000 +
                  field_number(game, id, "DODT", "color.green") * 1000 + field_number(game, id, "DODT", "color.blue"));
  const double given = number_arg(args, 2).value_or(0);
  // A negative number or NaN fails the comparison and becomes 0, so the conversion to an unsigned
  // number only sees values above 0.
  const std::uint64_t v = given > 0 ? flags_u64(given) : 0;
  // Takes the colour apart again, three digits at a time, and caps each channel at 255: 300128064
  // stores red 255, green 128 and blue 64. The remainder by 1000 drops digits above the ninth, so
  // 1255128000 also gives red 255.
  store(game, id, "DODT", "color.red", ScriptValue::num(static_cast<double>(std::min<std::uint64_t>(v / 1000000 % 1000, 255))));
  store(game, id, "DODT", "color.green", ScriptValue::num(static_cast<double>(std::min<std::uint64_t>(v / 1000 % 1000, 255))));
  store(game, id, "DODT", "color.blue", ScriptValue::num(static_cast<double>(std::min<std::uint64_t>(v % 1000, 255))));
  return number(0);
}

// ---- land textures ----

struct LandKey {
  std::string_view tag;
  std::string_view path;
};
// Indexed by the script's trait code. The first three are parts of HNAM; code 3 is the SNAM field
// as a whole, hence the empty path.
constexpr std::array<LandKey, 4> LAND_TRAITS{{{"HNAM", "material_type"}, {"HNAM", "friction"},
                                              {"HNAM", "restitution"}, {"SNAM", ""}}};

// One body for eight commands. The value of which comes from the template argument in COMMANDS: 0
// and 1 get and set the texture set, 2 and 3 get and set a trait, 4 counts the grasses, 5 picks
// one, 6 adds one and 7 removes one. The numbers here and in that table have to change together.
CommandResult land_texture(Game& game, std::size_t which, Args args) {
  const FormTest land = form_has_type(arg_form_id(args, 0), game.data, "LTEX");
  if (which == 0) return reference(land.is ? field_ref(game, land.id, "TNAM") : 0);
  // The refusal keeps to the kind of value the command normally answers: a null reference for the
  // nth grass, a number for the others.
  if (!land.is) return which == 5 ? reference(0) : number(0);
  switch (which) {
    // Unlike the other form setters here, this one does not test the record type of the new form.
    // A missing argument stores the null reference.
    case 1: store(game, land.id, "TNAM", "", ScriptValue::ref(arg_form_id(args, 1).value_or(0))); return number(0);
    case 2:
    case 3: {
      const std::optional<std::size_t> code = code_arg(args, 1, LAND_TRAITS.size());
      if (!code) return number(0);
      const LandKey& k = LAND_TRAITS[*code];
      if (which == 2) return number(field_number(game, land.id, k.tag, k.path));
      // Land traits are stored as whole numbers, cut toward zero: 3.9 becomes 3 and -3.9 becomes
      // -3. The body part and texture set numbers keep their fractions.
      store(game, land.id, k.tag, k.path, ScriptValue::num(std::trunc(number_arg(args, 2).value_or(0))));
      return number(0);
    }
    case 4: return number(static_cast<double>(land_texture_grasses(game, land.id).size()));
    case 5: {
      const std::vector<FormId> grasses = land_texture_grasses(game, land.id);
      // Grasses count from 0, so with three of them 2 is the last valid index, and 3 answers a
      // null reference.
      const std::optional<std::size_t> i = code_arg(args, 1, grasses.size());
      return reference(i ? grasses[*i] : 0);
    }
    // Reached with 6 to add and 7 to remove. Both work on a copy of the current list and then
    // store the whole copy.
    default: {
      const std::optional<FormId> grass = arg_form_id(args, 1);
      if (!grass) return number(0);
      std::vector<FormId> list = land_texture_grasses(game, land.id);
      bool changed = false;
      if (which == 6) {
        // A grass already in the list is not added twice, and the answer is then 0.
        changed = std::ranges::find(list, *grass) == list.end();
        if (changed) list.push_back(*grass);
      } else {
        // Removes every occurrence, so a list that came with duplicates loses all of them in one
        // call.
        changed = std::erase(list, *grass) > 0;
      }
      // The list is the land texture's own from now on, changed or not.
      game.grass_overrides.insert_or_assign(land.id, std::move(list));
      return number(changed ? 1 : 0);
    }
  }
}

}  // namespace

namespace {

// Gives a function that takes a get or set flag the plain signature that a row of COMMANDS needs.
// The flag is fixed at compile time, so each pair of names gets two separate handlers from one
// body.
template <CommandResult (*F)(Game&, Args, bool), bool Set>
CommandResult get_or_set(Game& game, const DispatchCall& call) {
  return F(game, call.args, Set);
}

// Does the same for land_texture, with the command's number in place of the flag.
template <std::size_t Which>
CommandResult land_texture_command(Game& game, const DispatchCall& call) {
  return land_texture(game, Which, call.args);
}

// ---- body-part data ----

FormTest body_part_data_arg(const Game& game, Args args) {
  return form_has_type(arg_form_id(args, 0), game.data, "BPTD");
}

CommandResult get_body_part_data_skeleton(Game& game, const DispatchCall& call) {
  const FormTest data = body_part_data_arg(game, call.args);
  // A form that is no body part data answers empty text, the same as a record without a MODL
  // field.
  return text(data.is ? field_string(game, data.id, "MODL") : "");
}

CommandResult set_body_part_data_skeleton(Game& game, const DispatchCall& call) {
  const FormTest data = body_part_data_arg(game, call.args);
  if (data.is) store(game, data.id, "MODL", "", ScriptValue::str(text_or_empty_arg(call.args, 1)));
  return number(0);
}

CommandResult get_body_part_data_ragdoll(Game& game, const DispatchCall& call) {
  const FormTest data = body_part_data_arg(game, call.args);
  return reference(data.is ? field_ref(game, data.id, "RAGA") : 0);
}

CommandResult set_body_part_data_ragdoll(Game& game, const DispatchCall& call) {
  const FormTest data = body_part_data_arg(game, call.args);
  const FormTest ragdoll = form_has_type(arg_form_id(call.args, 1), game.data, "RGDL");
  // A second argument that is given but is no RGDL record changes nothing. When it is left out,
  // the field is written all the same.
  if (data.is && (ragdoll.is || call.args.size() < 2))
    store(game, data.id, "RAGA", "", ScriptValue::ref(ragdoll.id));
  return number(0);
}

CommandResult get_body_part_data_has_part(Game& game, const DispatchCall& call) {
  // Answers 1 exactly when part_arg accepts the two arguments, so a script can use it to check a
  // part before it calls the flag and trait commands.
  return number(part_arg(game, call.args) ? 1 : 0);
}

// ---- worldspaces ----

FormTest worldspace_arg(const Game& game, Args args) {
  return form_has_type(arg_form_id(args, 0), game.data, "WRLD");
}

CommandResult get_worldspace_water_type(Game& game, const DispatchCall& call) {
  const FormTest world = worldspace_arg(game, call.args);
  return reference(world.is ? field_ref(game, world.id, "NAM2") : 0);
}

CommandResult set_worldspace_water_type(Game& game, const DispatchCall& call) {
  const FormTest world = worldspace_arg(game, call.args);
  if (world.is) {
    const FormTest water = form_has_type(arg_form_id(call.args, 1), game.data, "WATR");
    // Only a WATR record is stored. A missing form or one of another type leaves the present water
    // as it is, so this command cannot clear the field.
    if (water.is) store(game, world.id, "NAM2", "", ScriptValue::ref(water.id));
  }
  return number(0);
}

CommandResult get_worldspace_noise_texture(Game& game, const DispatchCall& call) {
  const FormTest world = worldspace_arg(game, call.args);
  // As with the skeleton path, empty text stands both for a form that is no worldspace and for one
  // without the texture.
  return text(world.is ? field_string(game, world.id, "XNAM") : "");
}

CommandResult set_worldspace_noise_texture(Game& game, const DispatchCall& call) {
  const FormTest world = worldspace_arg(game, call.args);
  if (world.is) store(game, world.id, "XNAM", "", ScriptValue::str(text_or_empty_arg(call.args, 1)));
  return number(0);
}

// Names are written in lower case, and each stands beside its handler. The numbers given to
// land_texture_command are the cases of land_texture, and the false and true of get_or_set mean
// get and set, so swapping two rows' handlers would still compile.
constexpr ModuleCommand COMMANDS[] = {
    {"getbodypartdataskeleton", get_body_part_data_skeleton},
    {"setbodypartdataskeleton", set_body_part_data_skeleton},
    {"getbodypartdataragdoll", get_body_part_data_ragdoll},
    {"setbodypartdataragdoll", set_body_part_data_ragdoll},
    {"getbodypartdatahaspart", get_body_part_data_has_part},
    {"getbodypartflag", get_or_set<body_part_flag, false>},
    {"setbodypartflag", get_or_set<body_part_flag, true>},
    {"getbodyparttraitnumeric", get_or_set<body_part_number, false>},
    {"setbodyparttraitnumeric", get_or_set<body_part_number, true>},
    {"getbodyparttraitform", get_or_set<body_part_form, false>},
    {"setbodyparttraitform", get_or_set<body_part_form, true>},
    {"gettexturesetflag", get_or_set<texture_set_flag, false>},
    {"settexturesetflag", get_or_set<texture_set_flag, true>},
    {"gettexturesettraitnumeric", get_or_set<texture_set_number, false>},
    {"settexturesettraitnumeric", get_or_set<texture_set_number, true>},
    {"getlandtexturetextureset", land_texture_command<0>},
    {"setlandtexturetextureset", land_texture_command<1>},
    {"getlandtexturetraitnumeric", land_texture_command<2>},
    {"setlandtexturetraitnumeric", land_texture_command<3>},
    {"getlandtexturenumgrasses", land_texture_command<4>},
    {"getlandtexturenthgrass", land_texture_command<5>},
    {"landtextureaddgrass", land_texture_command<6>},
    {"landtextureremovegrass", land_texture_command<7>},
    {"getworldspacewatertype", get_worldspace_water_type},
    {"setworldspacewatertype", set_worldspace_water_type},
    {"getworldspacenoisetexture", get_worldspace_noise_texture},
    {"setworldspacenoisetexture", set_worldspace_noise_texture},
};
// The packed names are built from COMMANDS at compile time, so a command added to the table is
// listed here without a second edit.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject this if it could not be initialised at compile time. Code
// that runs during static initialisation in another source file can therefore already read the
// names.
constinit const CommandNames NVSE_JIP5_NAMES = PACKED.names();

// The span points at a constexpr array with static storage, so it stays valid for the whole run.
std::span<const ModuleCommand> nvse_jip5_command_list() { return COMMANDS; }

CommandResult nvse_jip5_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
