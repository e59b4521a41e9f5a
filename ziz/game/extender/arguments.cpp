/*
 * Turns script values into form ids, codes, flags and numbers, and answers questions about forms
 * by layering what scripts changed over what the records hold. Argument readers give none for
 * input they cannot use, and target_form then falls back to the receiver. The weapon questions
 * look first at scripted field edits, then at other per-game state, and at the record last, trying
 * a clone's own id before its source's. Only the actor-value reader and the two array makers take
 * the game as mutable; the other queries read it as const, and the setters write just the override
 * they are handed.
 */
#include "ziz/game/extender/arguments.hpp"

#include <cmath>
#include <optional>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/state/actor_entry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// npc_race compares against this, so a template that is another kind of actor base ends its walk.
constexpr snap::Signature NPC_ = esm::make_signature("NPC_");
// Bounds the walk in npc_race, so templates that point at each other in a circle cannot loop
// forever.
constexpr int MAX_TRAIT_TEMPLATE_LINKS = 16;

const snap::ActorBaseData* npc_record(const Game& game, FormId form) {
  auto it = game.data.actor_bases.find(form);
  return it != game.data.actor_bases.end() && it->second.signature == NPC_ ? &it->second : nullptr;
}

// An edit that is not a finite number counts as no edit, which lets weapon_flags1 go on to the
// clone source. An edit of 0 is still an edit and comes back as an engaged 0.
std::optional<std::uint32_t> edited_flags1(const Game& game, FormId form) {
  const ScriptValue* v = game.field_edits.find(form, "DNAM/flags1");
  if (v == nullptr) return std::nullopt;
  const auto* n = v->as_num();
  if (n == nullptr || !std::isfinite(n->value)) return std::nullopt;
  return saturate_cast<std::uint32_t>(n->value);
}

}  // namespace

std::optional<FormId> value_form_id(const ScriptValue* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* r = value->as_ref()) return r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
  if (const auto* n = value->as_num()) {
    // Written as a negated comparison so that NaN is refused too. 2.5 fails the truncation test
    // and gives none, while 5000000000 passes both tests and is clamped to 4294967295.
    if (!(n->value >= 1) || std::trunc(n->value) != n->value) return std::nullopt;
    return saturate_cast<FormId>(n->value);
  }
  return std::nullopt;
}

std::optional<FormId> arg_form_id(std::span<const ScriptValue> args, std::size_t index) {
  return index < args.size() ? value_form_id(&args[index]) : std::nullopt;
}

std::optional<std::uint16_t> actor_value_code_arg(Game& game, std::span<const ScriptValue> args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  if (const ScriptValue::Str* s = args[index].as_str()) {
    // A text that cannot be parsed becomes none here, so the caller does not see the error itself.
    const Result<std::uint16_t> code = parse_paid_actor_value(game, s->text);
    return code ? std::optional<std::uint16_t>(*code) : std::nullopt;
  }
  const ScriptValue::Num* n = args[index].as_num();
  if (n == nullptr || !(n->value >= 0)) return std::nullopt;  // NaN names none either
  return saturate_cast<std::uint16_t>(n->value);
}

std::optional<FormId> target_form(std::span<const ScriptValue> args, std::optional<FormId> receiver,
                                  const Game& game, std::size_t index) {
  std::optional<FormId> id = arg_form_id(args, index);
  // An argument that is present but names no form, such as 0 or the null reference, also falls
  // back to the receiver, just as a missing one does.
  if (!id) id = receiver;
  if (!id) return std::nullopt;
  // An id that does not resolve is kept as it is, so the result is none only when there was
  // neither an argument nor a receiver.
  return resolve_form_id(game, *id).value_or(*id);
}

BitIndex arg1_bit_index(std::span<const ScriptValue> args) {
  if (args.size() < 2) return {};
  const auto* n = args[1].as_num();
  if (n == nullptr || !std::isfinite(n->value)) return {};
  const double x = n->value;
  // The value is filled in even when the index is not valid: 300 gives 255 with valid false.
  // Callers must test valid before shifting by it.
  const auto value = saturate_cast<std::uint8_t>(x);
  return {std::trunc(x) == x && x >= 0 && x < 32, value};
}

FormId parse_form_id_value(const esm::Value& value, FormId fallback) {
  if (!value.is_string()) return fallback;
  const std::string& text = value.get_ref<const std::string&>();
  // The prefix may stand anywhere in the text: in "id 0x1F" it is found at 3, and the digits are
  // read from position 5. Only a lower-case x matches.
  const std::size_t at = text.find("0x");
  if (at == std::string::npos) return fallback;
  return parse_hex_u32(std::string_view(text).substr(at + 2)).value_or(fallback);
}

ScriptValue new_array_from_values(Game& game, std::vector<ScriptValue> values) {
  std::vector<script::ArrayElement> elements;
  elements.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    elements.emplace_back(script::ArrayKey(static_cast<double>(i)), std::move(values[i]));
  // The elements go into the game's array store, and the returned value carries just the new
  // array's id.
  return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(elements)));
}

ScriptValue new_array_from_values_alt(Game& game, std::vector<ScriptValue> values) {
  // No array is created in this case, so the store stays untouched.
  if (values.empty()) return ScriptValue::array(0);
  return new_array_from_values(game, std::move(values));
}

FormId base_form_of_ref(const Game& game, FormId id) {
  // An id that names no reference is taken as the base itself, and a templated
  // base still gives the template that supplies its base data.
  const FormId r = resolve_form_id(game, id).value_or(id);
  // Both the resolved form and the original id are passed, since the template may depend on the
  // reference and not just on its base. A zero base in the answer means no template applies, and
  // the resolved form stands.
  const TemplateAnswer t = template_source(game, r, id, TemplateAspect::BaseData);
  return t.base != 0 ? t.base : r;
}

std::optional<FormId> reference_cell(const Game& game, FormId reference) { return current_cell(game, reference); }

std::optional<FormId> form_script(const Game& game, FormId form) {
  // An override entry ends the search whatever it holds, so SCRI is read only for forms without
  // one.
  if (auto it = game.script_overrides.find(form); it != game.script_overrides.end()) return it->second;
  const esm::Value* v = record_value(game.data, form, "SCRI", "");
  if (v == nullptr) return std::nullopt;
  // The field can arrive as an unsigned number or as a "0x" text, and both are accepted; any other
  // shape gives none.
  if (v->is_number_unsigned()) return static_cast<FormId>(v->get<std::uint64_t>());
  if (v->is_string() && v->get_ref<const std::string&>().starts_with("0x"))
    return parse_hex_u32(std::string_view(v->get_ref<const std::string&>()).substr(2));
  return std::nullopt;
}

double hair_color_component(const Game& game, FormId form, std::string_view component) {
  // A form without the field and one whose component is 0 look the same to the caller.
  return form_field_number(game, form, "HCLR", component).value_or(0);
}

std::optional<FormId> equipped_in_slot(std::span<const FormId> items, const Game& game, std::uint32_t slot) {
  // Keeps the slot within the 32 biped bits, and the shift below well inside its 64-bit operand.
  if (slot > 31) return std::nullopt;
  for (FormId item : items) {
    const std::optional<ScriptValue> v = get_form_field(game, item, "BMDT", "biped_flags");
    const auto* n = v ? v->as_num() : nullptr;
    // Slot 5 tests bit 0x20, so flags of 0x24 match slots 2 and 5. When several items cover the
    // slot, their order in the list decides.
    if (n != nullptr && ((flags_u64(n->value) >> slot) & 1) != 0) return item;
  }
  return std::nullopt;
}

std::optional<FormId> npc_race(const Game& game, FormId base) {
  FormId form = base;
  for (int links = 0; links < MAX_TRAIT_TEMPLATE_LINKS; ++links) {
    const snap::ActorBaseData* r = npc_record(game, form);
    // Each link is followed only if the record takes its traits from the template and that
    // template is itself an NPC record; otherwise the current form supplies the race.
    if (r == nullptr || !r->template_id || !r->template_traits || npc_record(game, *r->template_id) == nullptr) break;
    form = *r->template_id;
  }
  const std::optional<ScriptValue> race = get_form_field(game, form, "RNAM", "");
  return race ? value_form_id(&*race) : std::nullopt;
}

const std::string* rank_name_override(const Game& game, FormId faction, std::int64_t rank, bool female) {
  auto it = game.rank_titles.find({faction, rank, female});
  // The pointer refers to the title inside the game's table, not to a copy, so it must not be kept
  // after that entry is removed.
  return it != game.rank_titles.end() ? &it->second : nullptr;
}

std::optional<std::uint32_t> weapon_flags1(const Game& game, FormId form) {
  if (!is_weapon_id(game, form)) return std::nullopt;
  const FormId source = clone_source(game, form);
  // The form's own edit wins even when it is 0, because the test is whether a value exists, not
  // whether a bit is set.
  if (std::optional<std::uint32_t> own = edited_flags1(game, form)) return own;
  return edited_flags1(game, source);
}

std::optional<std::uint32_t> weapon_flags1_of_weapon(const Game& game, FormId form) {
  if (!is_weapon_id(game, form)) return std::nullopt;
  const std::optional<ScriptValue> v = get_form_field(game, form, "DNAM", "flags1");
  const auto* n = v ? v->as_num() : nullptr;
  // A weapon whose field is missing or not finite answers 0, so none from this function always
  // means that the form is not a weapon.
  if (n == nullptr || !std::isfinite(n->value)) return 0;
  return saturate_cast<std::uint32_t>(n->value);
}

namespace {

// The playable map's state and the world's override of a weapon: the
// form's own, else its clone source's, as a clone reads its source.
std::optional<bool> mapped_playable(const Game& game, FormId form, FormId source) {
  // The form comes before its source, so a clone's own entry hides the one it would otherwise
  // inherit.
  for (const FormId id : {form, source})
    if (auto it = game.playable.find(id); it != game.playable.end()) return it->second;
  return std::nullopt;
}

std::optional<bool> overridden_non_playable(const Game& game, FormId form, FormId source) {
  for (const FormId id : {form, source})
    if (const sim::BaseOverride* o = sim::base_override(game.sim, id); o != nullptr && o->non_playable)
      return *o->non_playable;
  return std::nullopt;
}

}  // namespace

bool weapon_is_playable(const Game& game, FormId weapon) {
  // The edited flags settle the answer alone: 0x81 has bit 0x80 set and is not playable, 0x01 is
  // playable.
  if (std::optional<std::uint32_t> flags = weapon_flags1(game, weapon)) return (*flags & 0x80) == 0;
  const FormId source = clone_source(game, weapon);
  if (std::optional<bool> playable = mapped_playable(game, weapon, source)) return *playable;
  const snap::BaseItem* record = sim::base_data_static(*game.sim.sim, source);
  if (record == nullptr) return false;
  // The override and the record store the opposite sense, non-playable, so both are negated here,
  // while the map above stores playable directly.
  if (std::optional<bool> off = overridden_non_playable(game, weapon, source)) return !*off;
  return !record->non_playable;
}

// Only a weapon is ever a non-playable weapon: an armour made non-playable
// stays among what an actor wears.
bool weapon_non_playable(const Game& game, FormId weapon) {
  // Without this test an armour with a non-playable state of its own would be reported by the
  // lookups below, which do not check the kind of form.
  if (!is_weapon_id(game, weapon)) return false;
  if (std::optional<std::uint32_t> flags = weapon_flags1(game, weapon)) return (*flags & 0x80) != 0;
  const FormId source = clone_source(game, weapon);
  if (std::optional<bool> playable = mapped_playable(game, weapon, source)) return !*playable;
  if (std::optional<bool> off = overridden_non_playable(game, weapon, source)) return *off;
  const snap::BaseItem* record = sim::base_data_static(*game.sim.sim, source);
  return record != nullptr && record->non_playable;
}

bool ref_vats_targetable(const Game& game, FormId reference) {
  if (const ActorEntry* e = actor_entry(game, reference)) {
    // Being alerted outranks the actor's own setting, so this test has to come first.
    if (e->alerted) return false;
    // Only a setting that was made ends the search; an unset one falls through to the destruction
    // data of the base.
    if (e->vats_target) return *e->vats_target;
  }
  const std::optional<FormId> base = resolve_form_id(game, reference);
  const snap::DestructionData* d = base ? destruction_data(game, *base) : nullptr;
  return d != nullptr && d->targetable;
}

void set_base_dt(sim::BaseOverride& o, double value) { o.damage_threshold = static_cast<float>(value); }
// The rating is given in percent and stored as a fraction: 25 becomes 0.25. No range is enforced
// here.
void set_base_dr(sim::BaseOverride& o, double value) { o.armour_rating = static_cast<float>(value) / 100.0f; }
void set_base_weight(sim::BaseOverride& o, double value) { o.weight = static_cast<float>(std::max(value, 0.0)); }
void set_base_health(sim::BaseOverride& o, double value) {
  // A negative health is raised to 0 first, and one too large for 32 bits is clamped to
  // 2147483647.
  o.health = saturate_cast<std::int32_t>(std::max(value, 0.0));
}

std::vector<std::string> opcode_names(std::uint32_t opcode) { return names_by_opcode(opcode); }

std::optional<double> value_as_number(const ScriptValue& value) {
  const script::VmResult<double> x = script::value_to_number(value);
  if (!x) return std::nullopt;
  return *x;
}

std::optional<double> value_into_number(ScriptValue&& value) {
  // Moving into a local ends the value's life when this function returns, instead of leaving its
  // contents with the caller.
  const ScriptValue taken = std::move(value);
  return value_as_number(taken);
}

std::vector<FormId> ids_or_empty(sim::SimResult<std::vector<FormId>>&& result) {
  if (!result) return {};
  return std::move(*result);
}

std::uint64_t flags_u64(double x) {
  // Handles NaN explicitly, along with zero and negatives, so only positive numbers reach the
  // cast.
  if (std::isnan(x) || x <= 0) return 0;
  return saturate_cast<std::uint64_t>(x);
}

bool value_truthy(const ScriptValue& value) { return script::value_truth(value); }

}  // namespace ziz::game
