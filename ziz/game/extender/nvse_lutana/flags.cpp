// Record flags, AI service flags, playable state, aggro radius and combat
// style of table entry 8.

#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/nvse_lutana/lutana_call.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

// Ends the walk in aspect_base even if two bases name each other as template.
constexpr int MAX_TEMPLATE_MOVES = 16;
// The two bits have opposite senses: this one set means not playable, PLAYABLE_BIT set means
// playable. That is why set_playable passes !on for weapons and on for the rest.
constexpr std::uint32_t WEAPON_NOT_PLAYABLE = 0x80;
constexpr std::uint32_t PLAYABLE_BIT = 0x01;

const snap::ActorBaseData* actor_base_entry(const Game& game, FormId id) {
  auto it = game.data.actor_bases.find(id);
  return it == game.data.actor_bases.end() ? nullptr : &it->second;
}

// A reference counts if it is live in the simulation or placed in the world data, which may be
// absent and is therefore tested first.
bool is_reference(const Game& game, FormId id) {
  return game.sim.is_live(id) || (game.sim.world_data != nullptr && game.sim.world_data->placed_ref(id) != nullptr);
}

// A reference gives the form it resolves to, a base gives itself, and any other id gives nothing.
// What a reference resolves to is not tested to be an actor.
std::optional<FormId> actor_base_of(const Game& game, FormId id) {
  if (is_reference(game, id)) return resolve_form_id(game, id);
  if (actor_base_entry(game, id) != nullptr) return id;
  return std::nullopt;
}

// The base a template chain hands the aspect to: for a reference the game's
// own walk, for a base the plain links of the actor-base table.
std::optional<FormId> aspect_base(const Game& game, FormId id, TemplateAspect aspect,
                                  bool snap::ActorBaseData::* linked) {
  if (is_reference(game, id)) {
    const std::optional<FormId> base = resolve_form_id(game, id);
    if (!base) return std::nullopt;
    // The reference's id goes along with its base, and an answer of base 0 means that there is
    // none.
    const TemplateAnswer answer = template_source(game, *base, id, aspect);
    return answer.base != 0 ? std::optional<FormId>(answer.base) : std::nullopt;
  }
  const snap::ActorBaseData* entry = actor_base_entry(game, id);
  if (entry == nullptr) return std::nullopt;
  FormId current = id;
  // A base with a template still uses its own data when the flag for this aspect is off. If A
  // links to B and B to C, but B's flag is off, the walk stops at B.
  for (int moves = 0; moves < MAX_TEMPLATE_MOVES && entry->template_id && entry->*linked; ++moves) {
    const snap::ActorBaseData* next = actor_base_entry(game, *entry->template_id);
    // A template id that is no actor base ends the walk at the last entry found, so the result is
    // still usable.
    if (next == nullptr) break;
    current = *entry->template_id;
    entry = next;
  }
  return current;
}

// The actor-base entry that supplies the AI data.
const snap::ActorBaseData* ai_data_entry(const Game& game, FormId base) {
  // The aspect serves the reference walk and the member pointer the plain one, so both have to
  // name the same kind of data.
  const std::optional<FormId> ai =
      aspect_base(game, base, TemplateAspect::AiData, &snap::ActorBaseData::template_ai_data);
  return ai ? actor_base_entry(game, *ai) : nullptr;
}

// The AIDT service flags and aggro radius sit in the actor base's two
// words after its AI numbers.
std::uint32_t service_flags_of(const Game& game, FormId base) {
  // Overrides are kept under the base that was asked for and looked up before the template walk.
  // An edit to a template therefore does not reach the bases that draw on it.
  if (auto it = game.service_flag_overrides.find(base); it != game.service_flag_overrides.end()) return it->second;
  const snap::ActorBaseData* entry = ai_data_entry(game, base);
  return entry != nullptr ? entry->aux_u32_1 : 0;
}

// No value means that no actor-base entry was found, which is kept apart from a radius of 0 until
// the command answers.
std::optional<std::uint32_t> aggro_radius_of(const Game& game, FormId base) {
  if (auto it = game.aggro_radius_overrides.find(base); it != game.aggro_radius_overrides.end()) return it->second;
  const snap::ActorBaseData* entry = ai_data_entry(game, base);
  return entry != nullptr ? std::optional<std::uint32_t>(entry->aux_u32_2) : std::nullopt;
}

// Keeps the low 32 bits, so -1 selects every bit and 4294967296 selects none.
std::uint32_t flag_bits(std::int64_t flag) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(flag)); }

// With word 5 and bits 4, on leaves 5 and off leaves 1; bits outside the mask are kept.
std::uint32_t switched(std::uint32_t word, std::uint32_t bits, bool on) { return on ? word | bits : word & ~bits; }

// A field that is missing or holds no number counts as 0, with no bit set.
std::uint32_t field_bits(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  const auto* n = v ? v->as_num() : nullptr;
  return n != nullptr ? saturate_cast<std::uint32_t>(n->value) : 0;
}

// The type comes from a clone's source, but callers go on to read and write under the clone's own
// id. An empty result means a form with no playable state.
std::string_view playable_type(const Game& game, FormId form) {
  const FormId source = clone_source(game, form);
  for (std::string_view type : {"WEAP", "ARMO", "AMMO", "EYES", "HAIR", "RACE", "PERK"})
    if (has_record_type(game.data, source, type)) return type;
  return {};
}

// The branches have to match those of set_playable, so that what one writes the other reads. Forms
// of any other type answer false.
bool is_playable(const Game& game, FormId form) {
  const std::string_view type = playable_type(game, form);
  if (type == "WEAP" || type == "ARMO" || type == "AMMO") return weapon_is_playable(game, form);
  if (type == "EYES" || type == "HAIR") return (field_bits(game, form, "DATA", "") & PLAYABLE_BIT) != 0;
  if (type == "RACE") return (field_bits(game, form, "DATA", "flags") & PLAYABLE_BIT) != 0;
  if (type == "PERK") {
    const snap::PerkData* perk = perk_record(game, form);
    return perk != nullptr && perk->playable;
  }
  return false;
}

void set_playable(Game& game, FormId form, bool on) {
  const std::string_view type = playable_type(game, form);
  if (type == "WEAP") {
    // Only the one bit changes: flags 0x81 become 0x01 when switched on, and 0x01 becomes 0x81
    // when switched off.
    const std::uint32_t flags = weapon_flags1_of_weapon(game, form).value_or(0);
    set_form_field(game.field_edits, form, "DNAM/flags1",
                   ScriptValue::num(switched(flags, WEAPON_NOT_PLAYABLE, !on)));
    // A weapon's state is held in its flag word, so any entry in the general playable table is
    // dropped and the simulation's mark is set to agree. Without these steps the stores could give
    // different answers.
    game.playable.erase(form);
    game.sim.base_overrides[form].non_playable = !on;
  } else if (type == "ARMO" || type == "AMMO") {
    set_form_playable(game, form, on);
  } else if (type == "EYES" || type == "HAIR") {
    // The present value is read first so that its other bits survive the write.
    set_form_field(game.field_edits, form, "DATA/",
                   ScriptValue::num(switched(field_bits(game, form, "DATA", ""), PLAYABLE_BIT, on)));
  } else if (type == "RACE") {
    set_form_field(game.field_edits, form, "DATA/flags",
                   ScriptValue::num(switched(field_bits(game, form, "DATA", "flags"), PLAYABLE_BIT, on)));
  } else if (type == "PERK") {
    // Perks are changed in their record, not through the field edits, and nothing happens if there
    // is none.
    if (snap::PerkData* perk = perk_record_mut(game, form)) perk->playable = on;
  }
}

std::optional<FormId> resolved(const Game& game, std::optional<FormId> id) {
  if (!id) return std::nullopt;
  return resolve_form_id(game, *id).value_or(*id);
}

// Without a form of that editor id the answer is reference 0.
CommandResult default_combat_style(const Game& game) {
  return lutana_reference(form_by_editor_id(game.data, "DefaultCombatstyle").value_or(0));
}

}  // namespace

namespace lutana {

CommandResult form_flag(const LutanaCall& c) {
  const std::optional<FormId> form = c.form(0);
  const std::optional<std::int64_t> flag = c.whole(1);
  if (!form || !flag) return lutana_number(0);
  // Any shared bit is enough: a flag argument of 3 answers 1 when only one of its two bits is set.
  return lutana_number((form_flags(c.game, *form) & flag_bits(*flag)) != 0 ? 1 : 0);
}

CommandResult set_form_flag(const LutanaCall& c) {
  const std::optional<FormId> form = c.form(0);
  const std::optional<std::int64_t> flag = c.whole(1);
  // The whole resulting word is stored, not just the changed bits, so it has to start from the
  // form's present flags.
  if (form && flag)
    c.game.form_flag_overrides[*form] = switched(form_flags(c.game, *form), flag_bits(*flag), c.switch_on(2));
  return lutana_number(0);
}

CommandResult service_flag(const LutanaCall& c) {
  const std::optional<FormId> form = c.form(0);
  const std::optional<FormId> base = form ? actor_base_of(c.game, *form) : std::nullopt;
  const std::optional<std::int64_t> flag = c.whole(1);
  if (!base || !flag) return lutana_number(0);
  return lutana_number((service_flags_of(c.game, *base) & flag_bits(*flag)) != 0 ? 1 : 0);
}

// The first edit starts from the word the base gets through its templates and stores the result
// for this base. From then on the override answers and the templates are no longer asked.
CommandResult set_service_flag(const LutanaCall& c) {
  const std::optional<FormId> form = c.form(0);
  const std::optional<FormId> base = form ? actor_base_of(c.game, *form) : std::nullopt;
  const std::optional<std::int64_t> flag = c.whole(1);
  if (base && flag)
    c.game.service_flag_overrides[*base] = switched(service_flags_of(c.game, *base), flag_bits(*flag), c.switch_on(2));
  return lutana_number(0);
}

CommandResult is_playable(const LutanaCall& c) {
  const std::optional<FormId> form = resolved(c.game, c.form_or_caller(0));
  // The qualified name is needed: inside this namespace a plain is_playable would find the command
  // itself.
  return lutana_number(form && ziz::game::is_playable(c.game, *form) ? 1 : 0);
}

// The switch comes first and the form second, so a script can leave the form out and call this on
// a reference.
CommandResult set_is_playable(const LutanaCall& c) {
  if (const std::optional<FormId> form = resolved(c.game, c.form_or_caller(1)))
    set_playable(c.game, *form, c.switch_on(0));
  return lutana_number(0);
}

// An actor that cannot be found answers 0, the same as a radius of 0.
CommandResult aggro_radius(const LutanaCall& c) {
  const std::optional<FormId> actor = c.form_or_caller(0);
  const std::optional<FormId> base = actor ? actor_base_of(c.game, *actor) : std::nullopt;
  return lutana_number(base ? aggro_radius_of(c.game, *base).value_or(0) : 0);
}

CommandResult set_aggro_radius(const LutanaCall& c) {
  const auto* radius = c.num(0);
  const std::optional<FormId> actor = c.form_or_caller(1);
  const std::optional<FormId> base = actor ? actor_base_of(c.game, *actor) : std::nullopt;
  // NaN and the infinities are refused here, before the number is cast to an unsigned one.
  if (radius != nullptr && std::isfinite(std::trunc(radius->value)) && base)
    c.game.aggro_radius_overrides[*base] = saturate_cast<std::uint32_t>(radius->value);
  return lutana_number(0);
}

// A base answers from its record; a calling actor as the game sees it.
CommandResult combat_style(const LutanaCall& c) {
  if (const std::optional<FormId> form = c.form(0)) {
    // Only an id in the actor-base table passes, so a reference given as the argument answers 0,
    // not the default style.
    if (actor_base_entry(c.game, *form) == nullptr) return lutana_reference(0);
    const std::optional<FormId> base =
        aspect_base(c.game, *form, TemplateAspect::AiData, &snap::ActorBaseData::template_ai_data);
    const snap::ActorBaseData* entry = base ? actor_base_entry(c.game, *base) : nullptr;
    if (entry != nullptr && entry->combat_style) return lutana_reference(*entry->combat_style);
  } else if (c.caller) {
    // A base or caller without a style of its own, and a call with neither, fall through to the
    // default style.
    if (const std::optional<FormId> style = actor_combat_style(c.game, *c.caller)) return lutana_reference(*style);
  }
  return default_combat_style(c.game);
}

}  // namespace lutana

}  // namespace ziz::game
