/*
 * Answers questions about forms from the game data, with run-time state laid over it where a Game
 * is passed. Each lookup goes through its sources in a fixed order and stops at the first that
 * answers. The dialogue part works in two steps: topic_info_ids gives a topic's infos, and
 * info_for_speaker picks one from such a list. Sorted form lists are the one result kept between
 * calls, in a cache inside the game data.
 */
#include "ziz/game/data/form_lookups.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <tuple>
#include <variant>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The record types of inventory items; their numbers are the game's form
// type codes.
constexpr std::array<std::string_view, 10> ITEM_FORM_TYPES{"ARMO", "BOOK", "INGR", "LIGH", "MISC",
                                                           "WEAP", "AMMO", "KEYM", "ALCH", "NOTE"};

// A GetIsID condition of the form "the subject is `ref`": on the subject,
// equal to the number 1, its first parameter a reference.
std::optional<FormId> get_is_id_target(const snap::Condition& c) {
  if (c.function != GET_IS_ID_CONDITION || !std::holds_alternative<snap::RunOnSubject>(c.run_on) ||
      c.cmp != snap::Cmp::Equal)
    return std::nullopt;
  const double* number = std::get_if<double>(&c.operand);
  // The empty check must come before front() below. The operand has to be exactly 1.0, since a
  // comparison with 0 would mean that the subject is someone else.
  if (number == nullptr || *number != 1.0 || c.params.empty()) return std::nullopt;
  const auto* value = std::get_if<snap::Value>(&c.params.front());
  if (value == nullptr) return std::nullopt;
  // The id sits two variants deep: the parameter must hold a Value, and that Value an unsigned
  // 32-bit number.
  const auto* id = std::get_if<std::uint32_t>(value);
  if (id == nullptr) return std::nullopt;
  return *id;
}

// Both comparisons set an optional against a plain id, so an info without a speaker, or a
// condition that names no one, does not match.
bool names_speaker(const snap::DialogueInfo& info, FormId speaker) {
  if (info.speaker == speaker) return true;
  return std::ranges::any_of(info.conditions, [&](const snap::Condition& c) { return get_is_id_target(c) == speaker; });
}

// Conditions that get_is_id_target reads as naming no one do not count here, so an info whose
// GetIsID is compared as "not equal" is still generic.
bool is_generic(const snap::DialogueInfo& info) {
  return !info.speaker &&
         std::ranges::none_of(info.conditions, [](const snap::Condition& c) { return get_is_id_target(c).has_value(); });
}

}  // namespace

std::optional<std::string> form_full_name(const Game& game, FormId form) {
  if (auto it = game.name_edits.find(form); it != game.name_edits.end()) return it->second;
  if (auto it = game.forms.saved_names.find(form); it != game.forms.saved_names.end()) return it->second;
  // The two tables above are keyed by the form itself and only this last lookup follows the clone
  // chain, so a clone does not take over a renaming of its parent.
  const FormId source = clone_source(game, form);
  if (auto it = game.data.display_names.find(source); it != game.data.display_names.end()) return it->second;
  return std::nullopt;
}

std::vector<std::string> form_plugins(const snap::GameData& data, FormId form) {
  std::vector<std::uint8_t> indices;
  if (auto it = data.plugin_overrides.find(form); it != data.plugin_overrides.end()) {
    indices = it->second;
  } else if (data.record_types.contains(form)) {
    indices = {static_cast<std::uint8_t>(form >> 24)};
  }
  std::vector<std::string> out;
  // Indices past the loaded plugins are dropped: with three plugins, {0, 2, 1, 9} gives the names
  // of 0, 2 and 1 in that order.
  for (std::uint8_t i : indices)
    if (i < data.plugin_names.size()) out.push_back(data.plugin_names[i]);
  return out;
}

std::vector<FormId> sorted_form_ids(const snap::GameData& data, std::int32_t form_type) {
  // The cache is keyed by the type alone, so a cached list stays right only while record_types and
  // form_sort_keys keep the values it was built from.
  if (auto cached = data.sorted_list_cache.find(form_type)) return *std::move(cached);
  std::vector<FormId> ids;
  for (const auto& [id, signature] : data.record_types)
    if (auto type = form_type_of_signature(signature); type && *type == form_type) ids.push_back(id);
  // Equal ranks keep the order of their ids.
  std::ranges::sort(ids);
  std::ranges::stable_sort(ids, [&](FormId a, FormId b) { return form_rank_less(data.form_sort_keys, a, b); });
  data.sorted_list_cache.insert(form_type, ids);
  return ids;
}

bool destruction_stage_reached(const snap::DestructionStage& stage, double health, double damage) {
  // The allowance lets a damage computed to exactly the threshold in
  // floating point count as reaching it.
  const double threshold = (100.0 - stage.health_percent) * health / 100.0;
  // A stage at 75 percent of a health of 100 has its threshold at 25 damage.
  return damage >= threshold - health * std::ldexp(1.0, -49);
}

std::optional<std::uint8_t> destruction_stage(const Game& game, FormId ref) {
  const std::optional<FormId> base = resolve_form_id(game, ref);
  if (!base) return std::nullopt;
  const snap::DestructionData* d = destruction_data(game, *base);
  if (d == nullptr) return std::nullopt;
  const ActorEntry* entry = actor_entry(game, ref);
  // No recorded damage gives no answer at all, while recorded damage that reaches no stage gives 0
  // at the end. The damage belongs to the reference, the stages to its base.
  if (entry == nullptr || !entry->damage) return std::nullopt;
  auto largest = [](auto&& stages) {
    std::uint8_t best = 0;
    for (const snap::DestructionStage& s : stages) best = std::max(best, s.index);
    return best;
  };
  // Below a health of 1 the damage is not compared with anything: the highest stage index answers,
  // or 0 when there are no stages.
  if (d->health < 1) return largest(d->stages);
  std::optional<std::uint8_t> reached;
  // Stages need not be sorted, as the highest index among the reached ones is kept.
  for (const snap::DestructionStage& s : d->stages)
    if (destruction_stage_reached(s, d->health, *entry->damage))
      reached = std::max<std::uint8_t>(reached.value_or(0), s.index);
  return reached.value_or(0);
}

// The span points into the game data and copies nothing, so it must not outlive a change to the
// topic's list. A topic found in topic_infos answers from there even when that list is empty.
std::span<const FormId> topic_info_ids(const snap::GameData& data, FormId topic) {
  if (auto it = data.topic_infos.find(topic); it != data.topic_infos.end()) return it->second;
  if (auto it = data.fallback_topic_infos.find(topic); it != data.fallback_topic_infos.end()) return it->second;
  return {};
}

std::optional<FormId> info_for_speaker(std::span<const FormId> candidates, const snap::GameData& data,
                                       FormId speaker) {
  auto info = [&](FormId id) -> const snap::DialogueInfo* {
    auto it = data.dialogue_entries.find(id);
    return it == data.dialogue_entries.end() ? nullptr : &it->second;
  };
  // Each pass covers the whole list before the next begins, so a late info that names the speaker
  // beats an early generic one. Ids without a dialogue entry are skipped in every pass.
  for (FormId id : candidates)
    if (const auto* i = info(id); i != nullptr && names_speaker(*i, speaker)) return id;
  for (FormId id : candidates)
    if (const auto* i = info(id); i != nullptr && is_generic(*i)) return id;
  for (FormId id : candidates)
    if (info(id) != nullptr) return id;
  return std::nullopt;
}

std::optional<std::uint8_t> form_type_of_signature(const snap::Signature& signature) {
  // The signature has no terminating zero, so its length is passed along.
  const std::string_view type(reinterpret_cast<const char*>(signature.data()), signature.size());
  if (std::ranges::find(ITEM_FORM_TYPES, type) == ITEM_FORM_TYPES.end()) return std::nullopt;
  return static_cast<std::uint8_t>(script::form_type_code(type).value_or(0));
}

}  // namespace ziz::game
