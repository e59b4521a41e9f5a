/*
 * Reads and sets traits of sounds, weathers, image spaces and their modifiers. Nothing is written
 * into the records: a set stores an override in the game's state, and a get looks there before it
 * reads the record. The table at the end binds each command name to one shared function together
 * with its family and direction, and the form in the first argument is resolved before that
 * function runs. Sets answer 0 whether or not they stored anything.
 */
#include "ziz/game/extender/nvse_traits/nvse_traits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_record_edits.hpp"
#include "ziz/game/extender/jip_shared/trait_readers.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;

using readers::number_arg, readers::integer_arg;
// Argument 0 is the form, so the trait index is argument 1. The bound is inclusive: with last 12,
// index 12 passes and 13 gives none.
std::optional<std::uint64_t> index_arg(Args args, std::int64_t last) {
  const std::optional<std::int64_t> i = integer_arg(args, 1);
  if (!i || *i < 0 || *i > last) return std::nullopt;
  return static_cast<std::uint64_t>(*i);
}

// The family is part of the key because the families number their traits from 0 alike; without it,
// weather trait 3 and sound trait 3 of one form id would share an entry.
void set_override(Game& game, FormId form, TraitKind family, std::uint64_t index, double value) {
  game.numeric_trait_edits.insert_or_assign({form, static_cast<std::uint8_t>(family), index}, value);
}

// The sound table keeps its distances in steps of 5 and 100 and its
// static attenuation as a negative whole number.
double sound_stored(std::uint64_t index, double v) {
  // Rounds toward zero to a full step: 37 becomes 35 here, and 250 becomes 200 on the next line.
  if (index == 0) return std::trunc(v / 5) * 5;
  if (index == 1) return std::trunc(v / 100) * 100;
  // The sign given does not matter: 7.8 and -7.8 are both kept as -7.
  if (index == 3) return -std::fabs(std::trunc(v));
  return std::trunc(v);
}

// Weather traits 0 to 12 are bytes of the record: the value in 1/factor steps.
double weather_stored(std::uint64_t index, double v) {
  static constexpr std::array<double, 13> FACTORS{2550, 2550, 2550, 2550, 255, 1000, 255,
                                                  255,  255,  255,  255,  255,  255};
  if (index > 12) return v;
  const double f = FACTORS[index];
  // With factor 255, a value of 0.5 gives 127.5, is cut to 127 and kept as 127/255, about 0.498.
  // The clamp limits the byte and not the value, so with factor 2550 the largest value is 0.1. NaN
  // becomes 0, because std::max returns its first argument when the comparison fails.
  return std::min(255.0, std::max(0.0, std::trunc(v * f))) / f;
}

CommandResult numeric_trait(Game& game, FormId form, Args args, TraitKind family, bool set) {
  // The highest valid index of the family. Sound trait 12 can be read but not set.
  const std::int64_t last = family == TraitKind::sound       ? (set ? 11 : 12)
                            : family == TraitKind::weather    ? 20
                            : family == TraitKind::imagespace ? 32
                                                              : 67;
  // An index outside the range answers 0, which a caller cannot tell from a trait whose value is
  // 0.
  const std::optional<std::uint64_t> index = index_arg(args, last);
  if (!index) return number(0);
  if (set) {
    // A set without a usable value stores 0; it does not remove an override.
    const double v = number_arg(args, 2).value_or(0);
    const double stored = family == TraitKind::sound     ? sound_stored(*index, v)
                          : family == TraitKind::weather ? weather_stored(*index, v)
                                                         : v;
    set_override(game, form, family, *index, stored);
    return number(0);
  }
  // The override is already in stored form, so a get after a set answers the rounded value: a
  // sound distance set to 37 reads 35.
  if (const std::optional<double> over = trait_override(form, game, family, *index)) return number(*over);
  switch (family) {
    case TraitKind::sound: return number(sound_trait_numeric(game, form, *index));
    case TraitKind::weather: return number(weather_trait_numeric(game, form, *index));
    case TraitKind::imagespace: return number(imagespace_trait(game, form, *index));
    default: return number(imagespace_modifier_trait(game, form, *index));
  }
}

CommandResult weather_rgb(Game& game, FormId weather, Args args, bool set) {
  const std::optional<std::int64_t> type = integer_arg(args, 1);
  const std::optional<std::int64_t> time = integer_arg(args, 2);
  if (!type || *type < 0 || *type > 9 || !time || *time < 0 || *time > 5) return number(0);
  // The colour takes argument 3 in a set, which moves the layer to argument 4. A layer outside 0
  // to 3 is clamped, whereas a wrong type or time is refused above.
  const std::int64_t layer = std::clamp<std::int64_t>(integer_arg(args, set ? 4 : 3).value_or(0), 0, 3);
  // A type has 24 places, 6 times of 4 layers. Type 2, time 3, layer 1 gives 48 + 12 + 1 = 61.
  // Time and layer reach at most 23, so types cannot overlap, and the largest index is 239.
  const auto index = static_cast<std::uint64_t>(layer + *type * 24 + *time * 4);
  if (!set) {
    if (const std::optional<double> over = trait_override(weather, game, TraitKind::weather_color, index))
      return number(*over);
    return number(weather_color(game, weather, *type, *time, layer));
  }
  const std::optional<double> color = number_arg(args, 3);
  // The colour is a decimal number with three digits for each part, so 255128064 means 255, 128
  // and 64. The finite check has to come before the conversion to a whole number.
  if (!color || !std::isfinite(*color) || *color < 0 || *color > 255255255) return number(0);
  const auto c = saturate_cast<std::uint64_t>(*color);
  // A green group above 255 carries into blue; blue keeps what it gets.
  const std::uint64_t packed = c / 1000000 + (c / 1000 % 1000 << 8) + (c % 1000 << 16);
  // Turns the packed bytes back into the decimal form, with any carry included. 1300000 has the
  // groups 1, 300 and 0; 300 leaves 44 in its byte and carries 1, so 1044001 is stored. The last
  // part is not masked and may exceed 255.
  const double stored = static_cast<double>(packed & 0xFF) * 1000000 + static_cast<double>(packed >> 8 & 0xFF) * 1000 +
                        static_cast<double>(packed >> 16);
  set_override(game, weather, TraitKind::weather_color, index, stored);
  return number(0);
}

CommandResult weather_imad(Game& game, FormId weather, Args args, bool set) {
  const std::optional<std::int64_t> time = integer_arg(args, 1);
  if (!set) {
    // Reading takes any time that fits in a byte, as it becomes one byte of the subrecord tag
    // below. Setting is limited to 0 to 5.
    if (!time || *time < 0 || *time > 255) return CommandResult{ScriptValue::ref(0)};
    // A read only looks for the edit state and copes with there being none; the set below obtains
    // it through jip_record_edits.
    if (const JipRecordEdits* state = game.modules.find<JipRecordEdits>()) {
      const auto& table = state->weather_imad_overrides;
      if (auto it = table.find({weather, static_cast<std::uint64_t>(*time)}); it != table.end())
        return CommandResult{ScriptValue::ref(it->second)};
    }
    // The lowest byte is the time number itself and not a letter. For time 2 the tag is
    // 0x44414902: the byte 2, then I, A and D.
    const std::uint32_t tag = static_cast<std::uint32_t>(*time) | 'I' << 8 | 'A' << 16 | 'D' << 24;
    const esm::Value* value = clone_chain_subrecord(game, weather, tag);
    if (value == nullptr || !value->is_string()) return CommandResult{ScriptValue::ref(0)};
    const FormIdText id = parse_form_id_text(value->get_ref<const std::string&>());
    return CommandResult{ScriptValue::ref(id.found ? id.id : 0)};
  }
  if (!time || *time < 0 || *time > 5 || record_type(game.data, clone_source(game, weather)) != "WTHR")
    return number(0);
  // Without a third argument the override is stored as 0. A later read finds that entry and
  // answers the null reference, so it hides the record's own modifier instead of bringing it back.
  FormId modifier = 0;
  if (args.size() > 2) {
    const FormTest given = is_imagespace_modifier_form(arg_form_id(args, 2), game);
    // A form of another kind leaves an earlier override as it was.
    if (!given.is) return number(0);
    modifier = given.id;
  }
  jip_record_edits(game).weather_imad_overrides.insert_or_assign({weather, static_cast<std::uint64_t>(*time)},
                                                                       modifier);
  return number(0);
}

CommandResult sound_file(Game& game, FormId sound, Args args, bool set) {
  if (!set) {
    // An override, if there is one, hides the file named by the record.
    if (const JipRecordEdits* state = game.modules.find<JipRecordEdits>()) {
      const auto& table = state->sound_file_overrides;
      if (auto it = table.find(sound); it != table.end()) return CommandResult{ScriptValue::str(it->second)};
    }
    return CommandResult{ScriptValue::str(sound_source_file(game, sound))};
  }
  // The path must be a text and the form, traced through the clone map, a sound record. Otherwise
  // nothing is stored, and the answer is 0 just the same.
  const ScriptValue::Str* path = args.size() > 1 ? args[1].as_str() : nullptr;
  if (path != nullptr && record_type(game.data, clone_source(game, sound)) == "SOUN")
    jip_record_edits(game).sound_file_overrides.insert_or_assign(sound, path->text);
  return number(0);
}

// Every trait command names its form first; without one it answers 0.
using FormCommand = CommandResult (*)(Game& game, FormId form, Args args, bool set);
// The function and the direction are template arguments, so every table row gets a plain function
// with the signature the dispatcher expects and needs no data of its own.
template <FormCommand F, bool Set>
CommandResult on_form(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return number(0);
  return F(game, *form, call.args, Set);
}

// Fixes the family at compile time, which gives numeric_trait the four parameters that on_form
// calls.
template <TraitKind Family>
CommandResult family_trait(Game& game, FormId form, Args args, bool set) {
  return numeric_trait(game, form, args, Family, set);
}

// Get and set of a trait share one function and differ in the last template argument. A row with
// the wrong flag would still compile, but would read where it should store.
constexpr ModuleCommand COMMANDS[] = {
    {"getsoundtraitnumeric", on_form<family_trait<TraitKind::sound>, false>},
    {"setsoundtraitnumeric", on_form<family_trait<TraitKind::sound>, true>},
    {"getweathertraitnumeric", on_form<family_trait<TraitKind::weather>, false>},
    {"setweathertraitnumeric", on_form<family_trait<TraitKind::weather>, true>},
    {"getimagespacetrait", on_form<family_trait<TraitKind::imagespace>, false>},
    {"setimagespacetrait", on_form<family_trait<TraitKind::imagespace>, true>},
    {"getimagespacemodtrait", on_form<family_trait<TraitKind::imagespace_modifier>, false>},
    {"setimagespacemodtrait", on_form<family_trait<TraitKind::imagespace_modifier>, true>},
    {"getweatherrgbcolor", on_form<weather_rgb, false>},
    {"setweatherrgbcolor", on_form<weather_rgb, true>},
    {"getweatherimagespacemod", on_form<weather_imad, false>},
    {"setweatherimagespacemod", on_form<weather_imad, true>},
    {"getsoundsourcefile", on_form<sound_file, false>},
    {"setsoundsourcefile", on_form<sound_file, true>},
};
// The names are packed from the same table that runs the commands, so the two lists cannot drift
// apart.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject the definition unless it is initialised at compile time, so
// code that runs during static initialisation can already use the names.
constinit const CommandNames NVSE_TRAITS_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_traits_command_list() { return COMMANDS; }

CommandResult nvse_traits_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
