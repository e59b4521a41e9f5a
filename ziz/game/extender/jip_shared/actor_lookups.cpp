/*
 * Answers small questions about forms and actors from the game's tables and records; only
 * refs_to_array changes the game, by making a new array. Record fields come through
 * get_form_field, so a script's edit wins over the loaded record. A missing field or entry is an
 * ordinary answer here, not an error. The pair from actor_last_hit_part holds the actor and part
 * that hit_part_node_name takes.
 */
#include "ziz/game/extender/jip_shared/actor_lookups.hpp"

#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_shared/body_parts.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/extender/jip_shared/list_helpers.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool listed_in_game_data_lists(std::optional<FormId> form, const Game& game) {
  return form && need_stage_row(game.data, *form) != nullptr;
}

// The entry in game.extra is looked up before ref_is_enabled, so a reference without one passes
// even when its world state says disabled.
bool reference_not_disabled(std::uint32_t tag, FormId reference, const Game& game) {
  if (tag != 1) return false;
  if (!game.extra.contains(reference)) return true;
  return ref_is_enabled(game, reference);
}

bool is_spell_form(std::optional<FormId> form, const Game& game) {
  return form_has_type_resolved(game, form, "SPEL").is;
}

bool is_leveled_actor_list(std::optional<FormId> form, const Game& game) {
  return form_has_type(form, game.data, "LVLC").is || form_has_type(form, game.data, "LVLN").is;
}

bool is_spell_or_enchantment(std::optional<FormId> form, const Game& game) {
  return form_has_type(form, game.data, "SPEL").is || form_has_type(form, game.data, "ENCH").is;
}

// A result of 0 can mean a stored zero, a negative number, a text or no field; a caller that must
// tell them apart has to read the field itself.
std::uint64_t record_field_u64(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return 0;
  if (const auto* n = v->as_num()) return flags_u64(n->value);
  if (const auto* r = v->as_ref()) return r->id;
  return 0;
}

std::optional<ArmorOnSlots> first_armor_with_slots(std::span<const FormId> ids, const Game& game,
                                                   std::uint64_t slot_mask) {
  for (FormId id : ids) {
    if (!is_armor_record(game, id)) continue;
    const std::optional<script::ScriptValue> v = get_form_field(game, id, "BMDT", "biped_flags");
    if (!v || (v->as_num() == nullptr && v->as_ref() == nullptr)) continue;
    const std::uint64_t flags = record_field_u64(game, id, "BMDT", "biped_flags");
    // One shared bit is enough: flags 12 against mask 5 give 4, a match. A mask of 0 matches
    // nothing.
    if ((flags & slot_mask) != 0) return ArmorOnSlots{id, flags};
  }
  return std::nullopt;
}

std::vector<FormId> combat_targets(const Game& game, FormId actor) {
  std::vector<FormId> out;
  // Combat is checked first, so targets still held in awareness are not returned for an actor out
  // of combat.
  if (!is_in_combat(game, actor)) return out;
  if (auto it = game.awareness.find(actor); it != game.awareness.end())
    for (const auto& [target, info] : it->second.targets) out.push_back(target);
  return out;
}

script::ScriptValue refs_to_array(Game& game, std::span<const FormId> references) {
  std::vector<script::ScriptValue> values;
  values.reserve(references.size());
  for (FormId id : references) values.push_back(script::ScriptValue::ref(id));
  return new_array_from_values_alt(game, std::move(values));
}

// The comparison is strict, so a value equal to the number does not count, and an empty map gives
// false.
bool any_value_above(double number, const std::map<std::uint32_t, float>& values) {
  for (const auto& [key, value] : values)
    if (value > number) return true;
  return false;
}

std::optional<std::pair<FormId, std::int32_t>> actor_last_hit_part(const Game& game, FormId actor) {
  const ActorEntry* entry = actor_entry(game, actor);
  if (entry == nullptr || !entry->last_hit) return std::nullopt;
  return std::pair{actor, entry->last_hit->location};
}

std::optional<std::string> hit_part_node_name(const Game& game, FormId actor, std::int32_t part) {
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return std::nullopt;
  const std::optional<script::ScriptValue> data = get_form_field(game, *base, "PNAM", "");
  const auto* ref = data ? data->as_ref() : nullptr;
  // PNAM must hold a form, and the base itself must be CREA: an NPC_ base can carry PNAM too and
  // is turned away here.
  if (ref == nullptr || record_type(game.data, *base) != "CREA") return std::nullopt;
  std::optional<std::string> name = body_part_field(game, ref->id, part, "BPNN");
  if (!name || name->empty()) return std::nullopt;
  return name;
}

}  // namespace ziz::game
