// Single record fields of lights, load screens, activators and weapons of
// table entry 8, written to the record-edit overlay.

#include <cmath>
#include <cstdint>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/jip_shared/actor_lookups.hpp"
#include "ziz/game/extender/nvse_lutana/lutana_call.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

// The id is tested as given, so a missing form and a clone without a record of its own both fail.
bool has_type(const Game& game, std::optional<FormId> form, std::string_view type) {
  return form && has_record_type(game.data, *form, type);
}
// The test follows a clone back to the form it was made from, so a clone of an activator passes as
// ACTI.
bool source_has_type(const Game& game, std::optional<FormId> form, std::string_view type) {
  return form && has_record_type(game.data, clone_source(game, *form), type);
}

// The key is the record tag, a slash and the path within it. A field that is the whole subrecord
// has an empty path but keeps the slash, as in "RNAM/".
void set_field(Game& game, FormId form, std::string_view key, ScriptValue value) {
  set_form_field(game.field_edits, form, key, std::move(value));
}

// An id that resolves to nothing stays as it is, so the result is empty only when no id was given.
std::optional<FormId> resolved(const Game& game, std::optional<FormId> id) {
  if (!id) return std::nullopt;
  return resolve_form_id(game, *id).value_or(*id);
}

// The three weapon setters take the weapon itself, not a clone's source.
CommandResult set_weapon_number(const LutanaCall& c, std::string_view key, bool crit_flags) {
  const std::optional<FormId> weapon = c.form(0);
  const auto* n = c.num(1);
  // The finite test also covers bounded_real below, whose result is used without a further test.
  if (!has_type(c.game, weapon, "WEAP") || n == nullptr || !std::isfinite(n->value)) return lutana_number(0);
  // Only the low eight bits are kept: 300 becomes 44, and -1 becomes 255. The step through an
  // unsigned type makes this hold for negative numbers too.
  const auto low_byte = [](double x) { return static_cast<std::uint64_t>(saturate_cast<std::int64_t>(x)) & 0xFF; };
  const double value = crit_flags ? static_cast<double>(low_byte(n->value)) : *c.bounded_real(1);
  set_field(c.game, *weapon, key, ScriptValue::num(value));
  return lutana_number(0);
}

// The form of argument 0 (the reference 0 without one) into an activator's
// field. The ACTI test takes the resolved id itself: a TempCloneForm copy of
// an activator has no record and takes no station or looping sound.
CommandResult set_activator_ref(const LutanaCall& c, std::string_view key) {
  // A placed reference is resolved first, so the edit lands on its base form and not on the one
  // reference.
  const std::optional<FormId> activator = resolved(c.game, c.form_or_caller(1));
  if (has_type(c.game, activator, "ACTI"))
    set_field(c.game, *activator, key, ScriptValue::ref(c.form(0).value_or(0)));
  return lutana_number(0);
}

}  // namespace

namespace lutana {

CommandResult radius(const LutanaCall& c) {
  // A given form settles the answer: if it has no numeric radius the result is 0, and the caller
  // is not tried.
  if (const std::optional<FormId> light = c.form(0)) {
    const std::optional<ScriptValue> v = get_form_field(c.game, *light, "DATA", "radius");
    const auto* n = v ? v->as_num() : nullptr;
    return lutana_number(n != nullptr ? n->value : 0);
  }
  if (!c.caller) return lutana_number(0);
  const std::optional<float> r = reference_radius(c.game, *c.caller);
  return lutana_number(r ? canonical_float(*r) : 0);
}

// A light record takes a whole radius; a light reference called without a
// form its own radius.
CommandResult set_radius(const LutanaCall& c) {
  // The number is checked before either target, so a bad one changes nothing.
  const std::optional<double> r = c.bounded_real(0);
  if (!r) return lutana_number(0);
  const std::optional<FormId> light = c.form(1);
  if (has_type(c.game, light, "LIGH")) {
    set_field(c.game, *light, "DATA/radius", ScriptValue::num(saturate_cast<std::int32_t>(*r)));
  } else if (!light && c.caller) {
    // This is reached only when no form was given; a form that is not a light changes nothing. The
    // override is kept under the caller's id, so other references to the same light are not
    // affected.
    c.game.radius_overrides[*c.caller] = static_cast<float>(*r);
  }
  return lutana_number(0);
}

// No type is tested here: whatever has no WMI1 form reads as reference 0.
CommandResult load_screen_type(const LutanaCall& c) {
  const std::optional<FormId> screen = c.form(0);
  return lutana_reference(screen ? read_form_wmi1(c.game, *screen).value_or(0) : 0);
}

// Both forms must have the right type, so a type can be replaced but not removed: a missing second
// argument fails the test.
CommandResult set_load_screen_type(const LutanaCall& c) {
  const std::optional<FormId> screen = c.form(0);
  const std::optional<FormId> type = c.form(1);
  if (has_type(c.game, screen, "LSCR") && has_type(c.game, type, "LSCT"))
    set_field(c.game, *screen, "WMI1/", ScriptValue::ref(*type));
  return lutana_number(0);
}

// The station is read from the base of a placed reference, the same form that the setter writes
// to.
CommandResult activator_radio_station(const LutanaCall& c) {
  const std::optional<FormId> activator = resolved(c.game, c.form_or_caller(0));
  return lutana_reference(activator ? read_form_rnam(c.game, *activator).value_or(0) : 0);
}

CommandResult set_activator_radio_station(const LutanaCall& c) { return set_activator_ref(c, "RNAM/"); }
CommandResult set_activator_sound_looping(const LutanaCall& c) { return set_activator_ref(c, "SNAM/"); }

// Unlike the two setters above, this one accepts clones, since both types are tested on the
// source. The edit is still stored under the activator's own id, so the source keeps its sound. A
// sound is required, so this cannot clear the field.
CommandResult set_activator_sound_activate(const LutanaCall& c) {
  const std::optional<FormId> activator = resolved(c.game, c.form_or_caller(1));
  const std::optional<FormId> sound = c.form(0);
  if (source_has_type(c.game, activator, "ACTI") && source_has_type(c.game, sound, "SOUN"))
    set_field(c.game, *activator, "VNAM/", ScriptValue::ref(*sound));
  return lutana_number(0);
}

CommandResult set_weapon_kill_impulse(const LutanaCall& c) { return set_weapon_number(c, "DNAM/kill_impulse", false); }
CommandResult set_weapon_impulse_distance(const LutanaCall& c) {
  return set_weapon_number(c, "DNAM/impulse_dist", false);
}
CommandResult set_weapon_crit_flags(const LutanaCall& c) { return set_weapon_number(c, "CRDT/flags", true); }

// Without a spell the weapon's VATS effect goes.
CommandResult set_weapon_vats_effect(const LutanaCall& c) {
  const std::optional<FormId> weapon = c.form(0);
  if (!is_weapon_form(weapon, c.game).is) return lutana_number(0);
  // The number of arguments tells a spell left out from a bad one: only the first clears the
  // effect, while an argument that is no spell leaves it alone.
  if (c.args.size() < 2) {
    set_field(c.game, *weapon, "VATS/effect", ScriptValue::ref(0));
  } else if (const std::optional<FormId> spell = c.form(1); is_spell_form(spell, c.game)) {
    set_field(c.game, *weapon, "VATS/effect", ScriptValue::ref(*spell));
  }
  return lutana_number(0);
}

}  // namespace lutana

}  // namespace ziz::game
