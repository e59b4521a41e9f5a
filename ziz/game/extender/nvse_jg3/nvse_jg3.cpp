/*
 * Answers script commands on casinos, quest delays, effect shaders, media sets and terminal menu
 * items. A call enters at nvse_jg3_commands, which finds its function in COMMANDS by name; the
 * function checks its arguments with the small readers below, then reads or writes. Writes leave
 * the loaded records alone: shader and media set values go to game.field_edits, terminal values to
 * overrides per item, casino values to maps of the game and the player. Numeric codes from scripts
 * are positions in the constant tables, so the order of those tables is part of the commands'
 * behaviour.
 */
#include "ziz/game/extender/nvse_jg3/nvse_jg3.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/data/terminal_menus.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jg_shared/jg_shared.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/world_routines.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::reference;
using answers::text;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// A failed result, unlike a zero or an empty text: the command ends in an error that carries its
// name.
CommandResult no_reference(std::string_view name) { return CommandResult{CommandResult::Failed{no_reference_error(name)}}; }

// A missing argument and one that is no number both read as 0, so a caller that must tell them
// from a real 0 has to look at the argument itself.
double number_arg(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? n->value : 0;
}
// A whole number (NaN is not), saturated to 64 bits.
std::optional<std::int64_t> integer_arg(Args args, std::size_t i) {
  const auto* n = i < args.size() ? args[i].as_num() : nullptr;
  // A NaN differs from itself and so fails this test. An infinity passes it and is then saturated,
  // which index_arg refuses as too large.
  if (n == nullptr || std::trunc(n->value) != n->value) return std::nullopt;
  return saturate_cast<std::int64_t>(n->value);
}
// A missing or non-text argument reads as the empty text, so a setter called without its text
// stores an empty one.
std::string text_arg(Args args, std::size_t i) {
  const auto* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? s->text : std::string();
}
// Argument `i` as an index below `count`.
std::optional<std::size_t> index_arg(Args args, std::size_t i, std::size_t count) {
  const std::optional<std::int64_t> v = integer_arg(args, i);
  // The sign is tested before the cast; otherwise -1 would turn into a huge unsigned value. With a
  // count of 3, the values 0, 1 and 2 pass, while 3 and 1.5 do not.
  if (!v || *v < 0 || static_cast<std::uint64_t>(*v) >= count) return std::nullopt;
  return static_cast<std::size_t>(*v);
}

// The record tags of the texture paths, in the order of the index scripts pass: 0 reads ICON, 2
// reads NAM7.
constexpr std::array<std::string_view, 3> SHADER_TEXTURES{"ICON", "ICO2", "NAM7"};

// The DATA fields of an effect shader by trait code; the colours are
// packed as red × 65536 + green × 256 + blue.
enum class ShaderField { Number, Integer, Colour };
// One row of the table below: the field's name inside DATA and how its value is rounded or packed.
struct ShaderTrait {
  std::string_view name;
  ShaderField kind;
};
constexpr ShaderField NUM = ShaderField::Number, INT = ShaderField::Integer, COL = ShaderField::Colour;
// The position is the trait code, so 0 is flags, 4 is fill_color and 14 is edge_color. Moving or
// inserting a row would change the meaning of the codes after it. The size must match the rows:
// with a larger number, the surplus entries would have empty names and still be accepted as codes.
constexpr std::array<ShaderTrait, 61> SHADER_TRAITS{{
    {"flags", INT},
    {"membrane_source_blend", INT},
    {"membrane_blend_op", INT},
    {"membrane_z_test", INT},
    {"fill_color", COL},
    {"fill_alpha_fade_in_time", NUM},
    {"fill_full_alpha_time", NUM},
    {"fill_alpha_fade_out_time", NUM},
    {"fill_persistent_alpha_ratio", NUM},
    {"fill_alpha_pulse_amplitude", NUM},
    {"fill_alpha_pulse_frequency", NUM},
    {"fill_texture_speed_u", NUM},
    {"fill_texture_speed_v", NUM},
    {"edge_fall_off", NUM},
    {"edge_color", COL},
    {"edge_alpha_fade_in_time", NUM},
    {"edge_full_alpha_time", NUM},
    {"edge_alpha_fade_out_time", NUM},
    {"edge_persistent_alpha_ratio", NUM},
    {"edge_alpha_pulse_amplitude", NUM},
    {"edge_alpha_pulse_frequency", NUM},
    {"fill_full_alpha_ratio", NUM},
    {"edge_full_alpha_ratio", NUM},
    {"membrane_dest_blend", INT},
    {"particle_source_blend", INT},
    {"particle_blend_op", INT},
    {"particle_z_test", INT},
    {"particle_dest_blend", INT},
    {"particle_birth_ramp_up_time", NUM},
    {"full_particle_birth_time", NUM},
    {"particle_birth_ramp_down_time", NUM},
    {"full_particle_birth_ratio", NUM},
    {"persistent_particle_birth_ratio", NUM},
    {"particle_lifetime", NUM},
    {"particle_lifetime_range", NUM},
    {"initial_speed_along_normal", NUM},
    {"acceleration_along_normal", NUM},
    {"initial_velocity_x", NUM},
    {"initial_velocity_y", NUM},
    {"initial_velocity_z", NUM},
    {"acceleration_x", NUM},
    {"acceleration_y", NUM},
    {"acceleration_z", NUM},
    {"scale_key_1", NUM},
    {"scale_key_2", NUM},
    {"scale_key_1_time", NUM},
    {"scale_key_2_time", NUM},
    {"color_key_1", COL},
    {"color_key_2", COL},
    {"color_key_3", COL},
    {"color_key_1_alpha", NUM},
    {"color_key_2_alpha", NUM},
    {"color_key_3_alpha", NUM},
    {"color_key_1_time", NUM},
    {"color_key_2_time", NUM},
    {"color_key_3_time", NUM},
    {"initial_speed_along_normal_range", NUM},
    {"initial_rotation_deg", NUM},
    {"initial_rotation_deg_range", NUM},
    {"rotation_speed_deg", NUM},
    {"rotation_speed_deg_range", NUM},
}};

// Tags by numeric trait code: 0 is NAM1, 3 is NAM0, 13 is PNAM. The order follows the codes and
// not the alphabet, so it must not be sorted.
constexpr std::array<std::string_view, 18> MEDIA_SET_NUMBERS{"NAM1", "NAM8", "NAM9", "NAM0", "ANAM", "BNAM",
                                                             "CNAM", "JNAM", "KNAM", "LNAM", "MNAM", "NNAM",
                                                             "ONAM", "PNAM", "DNAM", "ENAM", "FNAM", "GNAM"};
// The text and sound traits count from 0 in tables of their own, so code 0 means NAM2 here and
// HNAM in the next table.
constexpr std::array<std::string_view, 6> MEDIA_SET_TEXTS{"NAM2", "NAM3", "NAM4", "NAM5", "NAM6", "NAM7"};
constexpr std::array<std::string_view, 2> MEDIA_SET_SOUNDS{"HNAM", "INAM"};

// Tests argument i against a record type. The callers read the id of the result after checking
// that its is flag is set.
FormTest typed(const Game& game, Args args, std::size_t i, std::string_view type) {
  return form_has_type(arg_form_id(args, i), game.data, type);
}

// The item of a terminal command: the terminal (argument 0) and an item
// index (argument `at`) that names an item of its layout.
struct ItemAt {
  FormId terminal = 0;
  std::uint64_t index = 0;
  snap::TerminalMenuItem item;
};
// Gives nothing for a missing terminal, a negative or fractional index, or an index without an
// item, so callers need this one check before they read or write.
std::optional<ItemAt> item_at(const Game& game, Args args, std::size_t at) {
  const std::optional<FormId> terminal = arg_form_id(args, 0);
  const std::optional<std::int64_t> index = integer_arg(args, at);
  if (!terminal || !index || *index < 0) return std::nullopt;
  const auto i = static_cast<std::uint64_t>(*index);
  std::optional<snap::TerminalMenuItem> item = terminal_menu_item(game, *terminal, i);
  if (!item) return std::nullopt;
  return ItemAt{*terminal, i, std::move(*item)};
}
// Looking up with brackets can add an entry, so the setters come here after their checks have
// passed; a refused call then leaves no override behind.
TerminalItemOverrides& item_overrides(Game& game, const ItemAt& at) {
  return terminal_menu_edits(game).terminal_item_overrides[{at.terminal, at.index}];
}

// The terminal commands; none for a name that is not one of them.
CommandResult terminal_item_count_command(Game& game, const DispatchCall& call) {
  const std::optional<FormId> terminal = arg_form_id(call.args, 0);
  // An argument that names no terminal record counts 0 items, the same answer as for an empty
  // terminal.
  if (!terminal || terminal_record(game, *terminal) == nullptr) return number(0);
  return number(static_cast<double>(terminal_item_count(game, *terminal)));
}

CommandResult get_terminal_item_text(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // Kind 0 is an error, and it is tested before the terminal, so it fails even when the terminal
  // is wrong as well. Other unknown kinds, such as 3 or a missing one, answer an empty text.
  if (const auto* kind = args.size() >= 2 ? args[1].as_num() : nullptr; kind != nullptr && kind->value == 0)
    return no_reference(call.name);
  const std::optional<std::int64_t> kind = integer_arg(args, 1);
  if (!arg_form_id(args, 0) || !kind || (*kind != 1 && *kind != 2)) return text({});
  const std::optional<ItemAt> at = item_at(game, args, 2);
  if (!at) return text({});
  // Kind 1 is the first text of the item and kind 2 the second; the setter uses the same numbers.
  return text(*kind == 1 ? at->item.text_a : at->item.text_b);
}

// Takes the terminal, the kind, the item index and the text. The answer is 0 whether or not
// something was stored, so a script has to read the text back to find out.
CommandResult set_terminal_item_text(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::int64_t> kind = integer_arg(args, 1);
  if (!kind || (*kind != 1 && *kind != 2)) return number(0);
  if (const std::optional<ItemAt> at = item_at(game, args, 2)) {
    TerminalItemOverrides& o = item_overrides(game, *at);
    (*kind == 1 ? o.text1 : o.text2) = text_arg(args, 3);
  }
  return number(0);
}

// Shared by the note and the submenu readers. The null reference is the answer both for an item
// without the link and for an item that does not exist.
CommandResult get_terminal_item_link(Game& game, Args args, bool note) {
  const std::optional<ItemAt> at = item_at(game, args, 1);
  if (!at) return reference(0);
  const std::optional<FormId>& form = note ? at->item.note : at->item.submenu;
  return reference(form.value_or(0));
}
CommandResult get_terminal_item_note(Game& game, const DispatchCall& call) {
  return get_terminal_item_link(game, call.args, true);
}
CommandResult get_terminal_item_submenu(Game& game, const DispatchCall& call) {
  return get_terminal_item_link(game, call.args, false);
}

// Takes the terminal, the item index and the form to link. A note has to be of type NOTE, a
// submenu of type TERM.
CommandResult set_terminal_item_link(Game& game, Args args, bool note) {
  const std::optional<ItemAt> at = item_at(game, args, 1);
  if (!at) return number(0);
  // No form clears the item's note or submenu; a form of the wrong type
  // changes nothing.
  std::optional<FormId> value;
  if (const std::optional<FormId> given = arg_form_id(args, 2)) {
    const FormTest typed_form = form_has_type(given, game.data, note ? "NOTE" : "TERM");
    // Leaves before the override is touched, so a form of the wrong type does not clear the link.
    if (!typed_form.is) return number(0);
    value = typed_form.id;
  }
  TerminalItemOverrides& o = item_overrides(game, *at);
  (note ? o.note : o.submenu) = value;
  return number(0);
}
CommandResult set_terminal_item_note(Game& game, const DispatchCall& call) {
  return set_terminal_item_link(game, call.args, true);
}
CommandResult set_terminal_item_submenu(Game& game, const DispatchCall& call) {
  return set_terminal_item_link(game, call.args, false);
}

CommandResult get_terminal_item_flags(Game& game, const DispatchCall& call) {
  const std::optional<ItemAt> at = item_at(game, call.args, 1);
  return number(at ? at->item.flags : 0);
}

CommandResult set_terminal_item_flags(Game& game, const DispatchCall& call) {
  // Keeps the low eight bits of the number: 257 is stored as 1, and -1 as 255. A missing argument
  // stores 0.
  if (const std::optional<ItemAt> at = item_at(game, call.args, 1))
    item_overrides(game, *at).flags = static_cast<std::uint8_t>(
        static_cast<std::uint64_t>(saturate_cast<std::int64_t>(number_arg(call.args, 2))) & 0xFF);
  return number(0);
}

// Serves both the get and the set command. A form that is no effect shader, a missing code or a
// code past the table answers 0; a set that went through answers 1.
CommandResult shader_trait(Game& game, std::string_view name, Args args) {
  const FormTest shader = typed(game, args, 0, "EFSH");
  if (!shader.is || args.size() < 2) return number(0);
  const std::optional<std::size_t> code = index_arg(args, 1, SHADER_TRAITS.size());
  if (!code) return number(0);
  const ShaderTrait& trait = SHADER_TRAITS[*code];
  const std::string key = field_key("DATA", trait.name);
  // The first letter of the command name picks the direction, which relies on the lower-case names
  // in COMMANDS beginning with g or s.
  if (name[0] == 'g') {
    if (trait.kind != ShaderField::Colour) return number(form_field_as_number(game, shader.id, "DATA", trait.name));
    // A colour set by a script is stored as one packed number under the trait's own key, while the
    // record keeps three parts. The packed edit is looked up first, because the parts read below
    // would not show it.
    if (const ScriptValue* stored = game.field_edits.find(shader.id, key)) return CommandResult{*stored};
    const std::string colour(trait.name);
    const double red = form_field_as_number(game, shader.id, "DATA", colour + ".red");
    const double green = form_field_as_number(game, shader.id, "DATA", colour + ".green");
    const double blue = form_field_as_number(game, shader.id, "DATA", colour + ".blue");
    // Red 255, green 128 and blue 0 give 255 * 65536 + 128 * 256 + 0 = 16744448.
    return number(red * 65536 + green * 256 + blue);
  }
  double value = number_arg(args, 2);
  // Cut toward zero, so 2.7 is stored as 2 and -2.7 as -2.
  if (trait.kind == ShaderField::Integer) value = std::trunc(value);
  if (trait.kind == ShaderField::Colour)
    value = static_cast<double>(static_cast<std::uint64_t>(saturate_cast<std::int64_t>(value)) & 0xFFFFFF);
  set_form_field(game.field_edits, shader.id, key, ScriptValue::num(value));
  return number(1);
}

}  // namespace

namespace {

CommandResult get_casino_chip(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  // The null reference stands both for a form that is missing and for one without a chip.
  return reference(form ? casino_chip(game, *form).value_or(0) : 0);
}

CommandResult set_casino_chip(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const FormTest chip = typed(game, call.args, 1, "CHIP");
  // Stored when the first form has a casino record and the second is a CHIP; otherwise an earlier
  // edit stays as it was. The answer is 0 in both cases.
  if (form && casino_record(game, *form) && chip.is) game.casino_chip_edits[*form] = chip.id;
  return number(0);
}

CommandResult get_casino_winnings(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return number(0);
  // Looked up with find so that reading does not add an entry. The form is not checked for being a
  // casino, since one without earnings reads 0 anyway.
  auto it = game.player.casino_earnings.find(*form);
  return number(it != game.player.casino_earnings.end() ? static_cast<double>(it->second) : 0);
}

CommandResult set_casino_winnings(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  // The maximum is the record's as scripts left it.
  const std::optional<snap::CasinoData> casino = form ? casino_record(game, *form) : std::nullopt;
  if (!casino) return number(0);
  // Replaces the sum instead of adding to it, saturated to 64 bits. A missing number sets it to 0.
  game.player.casino_earnings[*form] = saturate_cast<std::int64_t>(number_arg(call.args, 1));
  // The level follows the new sum and never falls.
  add_casino_winnings(game, *form, 0, casino->max_winnings);
  return number(0);
}

CommandResult get_quest_delay(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  auto quest = form ? game.data.quests.find(*form) : game.data.quests.end();
  if (quest == game.data.quests.end()) return number(0);
  // A delay set in the running game goes before the one in the record. The quest must exist in the
  // data first, so an entry in the game state alone is not enough.
  if (auto it = game.quests.find(*form); it != game.quests.end() && it->second.delay) return number(*it->second.delay);
  return number(quest->second.delay.value_or(0));
}

CommandResult get_shader_texture_path(Game& game, const DispatchCall& call) {
  const FormTest shader = typed(game, call.args, 0, "EFSH");
  const std::optional<std::size_t> index = index_arg(call.args, 1, SHADER_TEXTURES.size());
  // The two checks together make the use of the index below valid: a shader with a bad index fails
  // with an error, and a form that is no shader gives an empty text whatever the index.
  if (shader.is && !index) return no_reference(call.name);
  if (!shader.is) return text({});
  // The field name is empty because the path is the whole value of its tag and not a part of it,
  // as the DATA traits are.
  const std::optional<ScriptValue> v = get_form_field(game, shader.id, SHADER_TEXTURES[*index], "");
  const auto* s = v ? v->as_str() : nullptr;
  return text(s != nullptr ? s->text : std::string());
}

// Unlike the reader, a bad index is no error here: the call does nothing and answers 0.
CommandResult set_shader_texture_path(Game& game, const DispatchCall& call) {
  const FormTest shader = typed(game, call.args, 0, "EFSH");
  const std::optional<std::size_t> index = index_arg(call.args, 1, SHADER_TEXTURES.size());
  if (shader.is && index)
    set_form_field(game.field_edits, shader.id, field_key(SHADER_TEXTURES[*index], ""),
                   ScriptValue::str(text_arg(call.args, 2)));
  return number(0);
}

// Listed for both the get and the set name; shader_trait tells them apart by the name passed on.
CommandResult shader_trait_command(Game& game, const DispatchCall& call) {
  return shader_trait(game, call.name, call.args);
}

// Serves both directions, told apart by the get flag. A set that went through answers 0, the same
// as a refused one, unlike the shader traits, which answer 1.
CommandResult media_set_trait_numeric(Game& game, Args args, bool get) {
  const FormTest set = typed(game, args, 0, "MSET");
  const std::optional<std::size_t> code = index_arg(args, 1, MEDIA_SET_NUMBERS.size());
  if (!set.is || !code) return number(0);
  const std::string_view tag = MEDIA_SET_NUMBERS[*code];
  if (get) return number(form_field_as_number(game, set.id, tag, ""));
  double value = number_arg(args, 2);
  // These two tags, codes 0 and 13, hold whole numbers, so 3.9 is stored as 3. The others keep
  // their fraction.
  if (tag == "NAM1" || tag == "PNAM") value = std::trunc(value);
  set_form_field(game.field_edits, set.id, field_key(tag, ""), ScriptValue::num(value));
  return number(0);
}
CommandResult get_media_set_trait_numeric(Game& game, const DispatchCall& call) {
  return media_set_trait_numeric(game, call.args, true);
}
CommandResult set_media_set_trait_numeric(Game& game, const DispatchCall& call) {
  return media_set_trait_numeric(game, call.args, false);
}

CommandResult get_media_set_trait_string(Game& game, const DispatchCall& call) {
  const FormTest set = typed(game, call.args, 0, "MSET");
  const std::optional<std::size_t> index = index_arg(call.args, 1, MEDIA_SET_TEXTS.size());
  // A media set with a bad index is an error, while a form that is no media set gives an empty
  // text, as with the shader texture paths.
  if (!index) return set.is ? no_reference(call.name) : text({});
  if (!set.is) return text({});
  const std::string_view tag = MEDIA_SET_TEXTS[*index];
  // A path set by a script is answered exactly as the script wrote it; the folder prefix below is
  // for the record's own paths.
  if (const ScriptValue* stored = game.field_edits.find(set.id, field_key(tag, ""))) return CommandResult{*stored};
  const std::optional<ScriptValue> v = get_form_field(game, set.id, tag, "");
  const auto* s = v ? v->as_str() : nullptr;
  // A record path such as a.mp3 is answered as Data\Music\a.mp3. An empty one stays empty, so that
  // a script can still test for no file.
  return text(s != nullptr && !s->text.empty() ? "Data\\Music\\" + s->text : std::string());
}

// Stores the text without adding or removing a folder, which is why the reader returns edits
// unchanged.
CommandResult set_media_set_trait_string(Game& game, const DispatchCall& call) {
  const FormTest set = typed(game, call.args, 0, "MSET");
  const std::optional<std::size_t> index = index_arg(call.args, 1, MEDIA_SET_TEXTS.size());
  if (set.is && index)
    set_form_field(game.field_edits, set.id, field_key(MEDIA_SET_TEXTS[*index], ""),
                   ScriptValue::str(text_arg(call.args, 2)));
  return number(0);
}

CommandResult get_media_set_trait_sound(Game& game, const DispatchCall& call) {
  const FormTest set = typed(game, call.args, 0, "MSET");
  const std::optional<std::size_t> index = index_arg(call.args, 1, MEDIA_SET_SOUNDS.size());
  if (!set.is || !index) return reference(0);
  const std::optional<ScriptValue> v = get_form_field(game, set.id, MEDIA_SET_SOUNDS[*index], "");
  // A field that is missing or holds something other than a reference gives the null reference.
  const auto* r = v ? v->as_ref() : nullptr;
  return reference(r != nullptr ? r->id : 0);
}

// All three arguments have to fit: a media set, code 0 or 1, and a form of type SOUN. Otherwise
// the earlier sound stays, and the answer is 0 either way.
CommandResult set_media_set_trait_sound(Game& game, const DispatchCall& call) {
  const FormTest set = typed(game, call.args, 0, "MSET");
  const std::optional<std::size_t> index = index_arg(call.args, 1, MEDIA_SET_SOUNDS.size());
  const FormTest sound = typed(game, call.args, 2, "SOUN");
  if (set.is && index && sound.is)
    set_form_field(game.field_edits, set.id, field_key(MEDIA_SET_SOUNDS[*index], ""), ScriptValue::ref(sound.id));
  return number(0);
}

// The single list from which both the dispatch and the packed names are made, so a command is
// added by adding a row. Names are written in lower case, and shader_trait depends on their first
// letter.
constexpr ModuleCommand COMMANDS[] = {
    {"getcasinochip", get_casino_chip},
    {"setcasinochip", set_casino_chip},
    {"getcasinowinnings", get_casino_winnings},
    {"setcasinowinnings", set_casino_winnings},
    {"getquestdelay", get_quest_delay},
    {"geteffectshadertexturepath", get_shader_texture_path},
    {"seteffectshadertexturepath", set_shader_texture_path},
    {"geteffectshadertraitnumeric", shader_trait_command},
    {"seteffectshadertraitnumeric", shader_trait_command},
    {"getmediasettraitnumeric", get_media_set_trait_numeric},
    {"setmediasettraitnumeric", set_media_set_trait_numeric},
    {"getmediasettraitstring", get_media_set_trait_string},
    {"setmediasettraitstring", set_media_set_trait_string},
    {"getmediasettraitsound", get_media_set_trait_sound},
    {"setmediasettraitsound", set_media_set_trait_sound},
    {"getterminalmenuitemcount", terminal_item_count_command},
    {"getterminalmenuitemtext", get_terminal_item_text},
    {"setterminalmenuitemtext", set_terminal_item_text},
    {"getterminalmenuitemnote", get_terminal_item_note},
    {"setterminalmenuitemnote", set_terminal_item_note},
    {"getterminalmenuitemsubmenu", get_terminal_item_submenu},
    {"setterminalmenuitemsubmenu", set_terminal_item_submenu},
    {"getterminalmenuitemflags", get_terminal_item_flags},
    {"setterminalmenuitemflags", set_terminal_item_flags},
};
// Packed at compile time. It has to outlive NVSE_JG3_NAMES, which is taken from it, and does so as
// a constant at namespace scope.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// With constinit the names are set before dynamic initialisation starts, so start-up code in other
// sources can read them whatever the order.
constinit const CommandNames NVSE_JG3_NAMES = PACKED.names();

// The span points at the constant table above, so it stays valid for the whole run and the caller
// owns nothing.
std::span<const ModuleCommand> nvse_jg3_command_list() { return COMMANDS; }

CommandResult nvse_jg3_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
