/*
 * Reads and rewrites the links between records, such as a projectile's explosion or a worldspace's
 * climate, along with model and texture paths. Most handlers are thin: they turn arguments into a
 * form and a field key, then pass these to shared field readers and writers. Where a script names
 * a field by number, a constant table turns the number into a key, so the order of those tables is
 * part of the script interface. Setters differ in how they treat a missing or mistyped value: some
 * clear the link and others leave it unchanged.
 */
#include "ziz/game/extender/gaps/record_link_commands.hpp"

#include <array>
#include <cmath>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/record_link_commands.hpp"
#include "ziz/game/extender/gaps/world_values.hpp"
#include "ziz/game/extender/projectile_records.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game::gaps {

using answers::number, answers::reference;
using script::CommandResult;
using script::ScriptValue;

namespace {

// The biped model paths by index: male, female, male world, female world.
constexpr std::array<std::string_view, 4> BIPED_MODEL_TAGS{"MODL", "MOD3", "MOD2", "MOD4"};

// The paths of an impact data set's DATA, by material index.
constexpr std::array<std::string_view, 12> IMPACT_MATERIALS{
    "stone", "dirt", "grass", "glass", "metal", "wood", "organic", "cloth", "water", "hollow_metal",
    "organic_bug", "organic_glow"};

// Pairs a complete field key, ready for write_field, with the record type that the linked form
// must have.
struct ExplosionTrait {
  std::string_view key;
  std::string_view type;  // empty: any form
};
// The position is the number a script passes, so entries must not be reordered. Index 3, for
// example, writes DATA/impact_dataset and accepts only an IPDS form.
constexpr std::array<ExplosionTrait, 7> EXPLOSION_TRAITS{{
    {"DATA/light", "LIGH"},
    {"DATA/sound_1", "SOUN"},
    {"DATA/sound_2", "SOUN"},
    {"DATA/impact_dataset", "IPDS"},
    {"INAM/", ""},
    {"EITM/", "ENCH"},
    {"MNAM/", "IMAD"},
}};

// A sound slot: a whole number from 0 to 13.
std::optional<std::uint8_t> slot_arg(Args args) {
  if (args.size() < 2) return std::nullopt;
  const auto* n = args[1].as_num();
  // Fractions are refused, not cut, so 2.5 gives no slot. The range is checked before the cast,
  // because saturating first would turn -1 or 99 into a number that looks like a real choice.
  if (n == nullptr || !std::isfinite(n->value) || std::trunc(n->value) != n->value || n->value < 0 ||
      n->value >= static_cast<double>(WEAPON_SOUND_SLOTS.size()))
    return std::nullopt;
  return saturate_cast<std::uint8_t>(n->value);
}

// Checks no record type: the tag alone picks the field, which is why commands for different kinds
// of record can share this reader.
CommandResult get_text_field(const Game& game, const DispatchCall& call, std::string_view tag) {
  return field_text(game, arg_form_id(call.args, 0), tag);
}

// Answers 0 whether or not a form was given; without one, nothing is written.
CommandResult set_text_field(Game& game, const DispatchCall& call, std::string_view tag) {
  if (const std::optional<FormId> form = arg_form_id(call.args, 0))
    write_field(game, *form, field_key(tag, ""), ScriptValue::str(std::string(text_arg(call.args, 1))));
  return number(0);
}

// The material of argument 1; none for a NaN, a non-number or one past the list.
std::optional<std::size_t> impact_material(Args args) { return index_arg(args, 1, IMPACT_MATERIALS.size(), false); }

// One switch picks the key, tag, expected type and parent flag together, so a climate query can't
// be mixed with image space settings. The parent flag lets the lookup take account of a worldspace
// that uses its parent's setting.
CommandResult get_worldspace_link(const Game& game, const DispatchCall& call, bool climate) {
  const std::optional<FormId> space = arg_form_id(call.args, 0);
  if (!space) return reference(std::nullopt);
  return reference(worldspace_form_field(game, *space, climate ? "CNAM/" : "INAM/", climate ? "CNAM" : "INAM",
                                         climate ? "CLMT" : "IMGS",
                                         climate ? WORLDSPACE_USES_PARENT_CLIMATE : WORLDSPACE_USES_PARENT_IMAGE_SPACE,
                                         false));
}

// Both ends must have the right type. A missing or mistyped value leaves the link as it is, so
// this command cannot empty a link.
CommandResult set_worldspace_link(Game& game, Args args, std::string_view key, std::string_view type) {
  const std::optional<FormId> space = arg_form_id(args, 0);
  const std::optional<FormId> value = arg_form_id(args, 1);
  if (!space || !value || !source_is(game, *space, "WRLD") || !source_is(game, *value, type)) return number(0);
  const std::optional<ScriptValue> previous = set_form_field(game.field_edits, *space, key, ScriptValue::ref(*value));
  // Only image space changes move the counter, and only when the value handed back by
  // set_form_field differs from the new one: setting A, then A again, counts once at most. The
  // test compares the key's text, so it must match what set_worldspace_image_space passes.
  if (key == "INAM/" && previous != ScriptValue::ref(*value)) ++gaps_state(game).world_edit_counter;
  return number(0);
}

}  // namespace

CommandResult get_impact_data_model(Game& game, const DispatchCall& call) { return get_text_field(game, call, "MODL"); }
CommandResult set_impact_data_model(Game& game, const DispatchCall& call) { return set_text_field(game, call, "MODL"); }
CommandResult get_weapon_shell_casing_model(Game& game, const DispatchCall& call) {
  return get_text_field(game, call, "MOD2");
}
CommandResult set_weapon_shell_casing_model(Game& game, const DispatchCall& call) {
  return set_text_field(game, call, "MOD2");
}
CommandResult get_climate_sun_texture(Game& game, const DispatchCall& call) {
  return get_text_field(game, call, "FNAM");
}
CommandResult set_climate_sun_texture(Game& game, const DispatchCall& call) {
  return set_text_field(game, call, "FNAM");
}
CommandResult get_climate_sun_glare_texture(Game& game, const DispatchCall& call) {
  return get_text_field(game, call, "GNAM");
}
CommandResult set_climate_sun_glare_texture(Game& game, const DispatchCall& call) {
  return set_text_field(game, call, "GNAM");
}
// Uses the same MODL tag as the impact data model; the form passed in decides whose model is
// meant.
CommandResult get_climate_night_sky_model(Game& game, const DispatchCall& call) {
  return get_text_field(game, call, "MODL");
}
CommandResult set_climate_night_sky_model(Game& game, const DispatchCall& call) {
  return set_text_field(game, call, "MODL");
}

// The index goes through the tag table, whose tags do not run in number order: index 1 writes MOD3
// and index 2 writes MOD2.
CommandResult set_biped_model_path_alt(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const std::optional<std::size_t> index = index_arg(call.args, 1, BIPED_MODEL_TAGS.size(), true);
  if (form && index)
    write_field(game, *form, field_key(BIPED_MODEL_TAGS[*index], ""),
                ScriptValue::str(std::string(text_arg(call.args, 2))));
  return number(0);
}

CommandResult get_armor_audio_template(Game& game, const DispatchCall& call) {
  return field_ref(game, arg_form_id(call.args, 0), "TNAM", "");
}

// Needs both forms; if either is missing the old link stays.
CommandResult set_armor_audio_template(Game& game, const DispatchCall& call) {
  const std::optional<FormId> armor = arg_form_id(call.args, 0), sound = arg_form_id(call.args, 1);
  if (armor && sound) write_field(game, *armor, "TNAM/", ScriptValue::ref(*sound));
  return number(0);
}

CommandResult get_projectile_explosion(Game& game, const DispatchCall& call) {
  const std::optional<FormId> projectile = arg_form_id(call.args, 0);
  return reference(projectile ? projectile_explosion(game, *projectile) : std::nullopt);
}

// There are three outcomes besides a plain set. Leaving out the second argument clears the link, a
// second argument that holds no form changes nothing, and a form that is no explosion clears the
// link as well.
CommandResult set_projectile_explosion(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> projectile = arg_form_id(args, 0);
  if (!projectile) return number(0);
  FormId value = 0;
  if (args.size() >= 2) {
    const std::optional<FormId> explosion = arg_form_id(args, 1);
    if (!explosion) return number(0);
    if (source_is(game, *explosion, "EXPL")) value = *explosion;
  }
  write_field(game, *projectile, "DATA/explosion", ScriptValue::ref(value));
  return number(0);
}

// Follows the same pattern as set_projectile_explosion, with the key and the required type taken
// from the table. At index 1 a SOUN form is stored in DATA/sound_1, while a LIGH form there stores
// 0.
CommandResult set_explosion_trait_form(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> explosion = arg_form_id(args, 0);
  const std::optional<std::size_t> index = index_arg(args, 1, EXPLOSION_TRAITS.size(), true);
  if (!explosion || !index) return number(0);
  const ExplosionTrait& trait = EXPLOSION_TRAITS[*index];
  FormId value = 0;
  if (args.size() > 2) {
    const std::optional<FormId> form = arg_form_id(args, 2);
    if (!form) return number(0);
    // A form of the wrong type leaves value at 0, so the write below clears the field.
    if (trait.type.empty() || source_is(game, *form, trait.type)) value = *form;
  }
  write_field(game, *explosion, std::string(trait.key), ScriptValue::ref(value));
  return number(0);
}

// The material number selects the field inside DATA, so 4 reads DATA/metal. A refused number gives
// an empty reference.
CommandResult get_impact_data_set_form(Game& game, const DispatchCall& call) {
  const FormId set = arg_form_id(call.args, 0).value_or(0);
  const std::optional<std::size_t> material = impact_material(call.args);
  if (!material) return reference(std::nullopt);
  return field_ref(game, set, "DATA", IMPACT_MATERIALS[*material]);
}

// A refused material answers an empty reference, while the other refusals answer the number 0.
CommandResult set_impact_data_set_form(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormId set = arg_form_id(args, 0).value_or(0);
  const std::optional<std::size_t> material = impact_material(args);
  if (!material) return reference(std::nullopt);
  if (!source_is(game, set, "IPDS")) return number(0);
  FormId value = 0;
  if (args.size() > 2) {
    const std::optional<FormId> impact = arg_form_id(args, 2);
    // Stricter than the explosion setters: a form that is no IPCT leaves the entry unchanged. Only
    // leaving out the argument clears it.
    if (!impact || !source_is(game, *impact, "IPCT")) return number(0);
    value = *impact;
  }
  write_field(game, set, field_key("DATA", IMPACT_MATERIALS[*material]), ScriptValue::ref(value));
  return number(0);
}

CommandResult get_worldspace_climate(Game& game, const DispatchCall& call) {
  return get_worldspace_link(game, call, true);
}

CommandResult set_worldspace_climate(Game& game, const DispatchCall& call) {
  return set_worldspace_link(game, call.args, "CNAM/", "CLMT");
}

CommandResult get_worldspace_image_space(Game& game, const DispatchCall& call) {
  return get_worldspace_link(game, call, false);
}

CommandResult set_worldspace_image_space(Game& game, const DispatchCall& call) {
  return set_worldspace_link(game, call.args, "INAM/", "IMGS");
}

// Forms with sound slots are asked through weapon_sound, the same lookup that get_weapon_sound
// uses, so the two agree on the pickup slot. Other forms keep the link in YNAM.
CommandResult get_pickup_sound(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return reference(std::nullopt);
  if (has_sound_slots(game, *form)) return reference(weapon_sound(game, *form, PICKUP_SOUND_SLOT));
  return field_ref(game, form, "YNAM", "");
}

CommandResult get_weapon_sound(Game& game, const DispatchCall& call) {
  const std::optional<FormId> weapon = arg_form_id(call.args, 0);
  const std::optional<std::uint8_t> slot = slot_arg(call.args);
  return reference(weapon && slot ? weapon_sound(game, *weapon, *slot) : std::nullopt);
}

// Checks the arguments, then hands the work to the function of the same name in the outer
// namespace. The game:: prefix is needed there, since the plain name would find this handler
// first; the parameter called game does not get in the way, because a name before :: is not looked
// up among variables.
CommandResult set_weapon_sound(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> weapon = arg_form_id(args, 0);
  const std::optional<std::uint8_t> slot = slot_arg(args);
  if (!weapon || !slot) return number(0);
  // Stays empty when the third argument is left out, and is passed on that way. A third argument
  // that holds no form stops the command before anything changes.
  std::optional<FormId> sound;
  if (args.size() >= 3) {
    sound = arg_form_id(args, 2);
    if (!sound) return number(0);
  }
  (void)game::set_weapon_sound(game, *weapon, *slot, sound);
  return number(0);
}

}  // namespace ziz::game::gaps
