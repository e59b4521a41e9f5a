/*
 * Answers small questions about the game state and edits one part of it, the map of pending model
 * reloads. The functions that only read take the game as const and answer a missing entry with
 * none, false or 0. The two collecting passes share item_type_number, so they agree on each form's
 * type, and both append to the caller's vector without clearing it.
 */
#include "ziz/game/extender/game_state_ops.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/item_counts.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/menus/hud_bar_ease.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t MAX_MODEL_RELOADS = 1024;

FormTest form_of_type(std::optional<FormId> form, const Game& game, std::string_view type, bool follow_clones) {
  return follow_clones ? form_has_type_resolved(game, form, type) : form_has_type(form, game.data, type);
}

std::optional<std::int32_t> item_type_number(const Game& game, FormId id) {
  // The id is resolved first, and when that gives nothing the id itself is looked up. An unknown
  // record and a signature without a number both end as none.
  auto it = game.data.record_types.find(resolve_form_id(game, id).value_or(id));
  if (it == game.data.record_types.end()) return std::nullopt;
  const std::optional<std::uint8_t> n = form_type_of_signature(it->second);
  return n ? std::optional<std::int32_t>(*n) : std::nullopt;
}

}  // namespace

FormTest is_weapon_form(std::optional<FormId> form, const Game& game) { return form_of_type(form, game, "WEAP", true); }
FormTest is_reputation_form(std::optional<FormId> form, const Game& game) {
  return form_of_type(form, game, "REPU", false);
}
FormTest is_armor_form(std::optional<FormId> form, const Game& game) { return form_of_type(form, game, "ARMO", true); }
FormTest is_form_list_form(std::optional<FormId> form, const Game& game) {
  return form_of_type(form, game, "FLST", true);
}
FormTest is_static_form(std::optional<FormId> form, const Game& game) { return form_of_type(form, game, "STAT", true); }

std::vector<std::uint32_t> array_form_ids(std::span<const script::ArrayElement> elements) {
  std::vector<std::uint32_t> ids;
  // Keys are ignored and duplicates stay, so an id held twice is given back twice.
  for (const auto& [key, value] : elements)
    if (const auto* r = value.as_ref(); r != nullptr && r->id != 0) ids.push_back(r->id);
  return ids;
}

std::vector<std::int32_t> array_int_values(std::span<const script::ArrayElement> elements) {
  std::vector<std::int32_t> out;
  for (const auto& [key, value] : elements) {
    // A number beyond the range stops at its end: 3000000000 becomes 2147483647.
    if (const auto* n = value.as_num()) out.push_back(saturate_cast<std::int32_t>(n->value));
    else if (const auto* r = value.as_ref()) out.push_back(saturate_cast<std::int32_t>(static_cast<double>(r->id)));
    else if (const auto* a = value.as_array()) out.push_back(saturate_cast<std::int32_t>(static_cast<double>(a->id)));
  }
  return out;
}

std::vector<double> numeric_args(std::span<const script::ScriptValue> args, std::size_t first, std::size_t end) {
  std::vector<double> out;
  // The length depends on first and end alone, so callers can index the result without checking.
  // With two arguments, first 1 and end 4, it holds the second argument's number and two zeros.
  for (std::size_t i = first; i < end; ++i) {
    const auto* n = i < args.size() ? args[i].as_num() : nullptr;
    out.push_back(n != nullptr ? n->value : 0.0);
  }
  return out;
}

std::optional<EquippedStack> equipped_stack_info(const sim::Inventory& inventory, FormId item) {
  auto it = inventory.items.find(item);
  if (it == inventory.items.end()) return std::nullopt;
  for (const sim::ItemStack& stack : it->second)
    if (stack.extra.equipped) return EquippedStack{stack.extra.condition.value_or(1.0f), stack.extra.mods};
  return std::nullopt;
}

bool is_item_unique(const Game& game, FormId item) {
  // The set is asked for the resolved id, so a clone counts as unique when its source is in the
  // set.
  return game.unique_items.contains(resolve_form_id(game, item).value_or(item));
}

bool quest_failed(const Game& game, FormId quest) {
  auto it = game.quests.find(quest);
  return it != game.quests.end() && it->second.failed;
}

std::optional<std::string> map_marker_name(const std::string* override_name,
                                           const snap::FormTable<std::string>& marker_names, FormId marker) {
  // Only a null pointer means that no name was given; an empty override is still returned in place
  // of the table's name.
  if (override_name != nullptr) return *override_name;
  auto it = marker_names.find(marker);
  if (it == marker_names.end()) return std::nullopt;
  return it->second;
}

void collect_forms_of_type(const Game& game, std::span<const FormId> ids, std::int32_t type,
                           std::vector<script::ScriptValue>& out) {
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    if (item_type_number(game, *it) == type) out.push_back(script::ScriptValue::ref(*it));
}

void collect_forms_of_other_types(const Game& game, std::span<const FormId> ids,
                                  std::span<const std::int32_t> types, std::vector<script::ScriptValue>& out) {
  for (FormId id : ids) {
    const std::optional<std::int32_t> type = item_type_number(game, id);
    // When collect_forms_of_type has run once for each distinct wanted type over the same ids,
    // this pass adds exactly the remainder, so no id is lost or added twice.
    if (!type || std::ranges::find(types, *type) == types.end()) out.push_back(script::ScriptValue::ref(id));
  }
}

double tween_channel_value(const Game& game, std::size_t channel, double now, bool animate) {
  if (channel >= game.cursor_traits.size()) return 0.0;
  const CursorTrait& t = game.cursor_traits[channel];
  // The ease gets the time since the tween began: a start of 10 and a now of 12.5 pass 2.5.
  double value = animate && t.mode == CursorTrait::Mode::Gradual
                     ? hud_bar_ease(t.from, t.to, t.duration, t.shape, now - t.start)
                     : t.value;
  // This comes after the choice above, so it covers an eased NaN as well as a stored one. Trait 1
  // takes fallback 0 and trait 2 takes fallback 1; the other traits give the NaN back.
  if (std::isnan(value) && (channel == 1 || channel == 2)) value = game.cursor_trait_fallbacks[channel - 1];
  return value;
}

std::optional<float> reference_radius(const Game& game, FormId reference) {
  // The override is looked up before the world data, so it is found even when no world data is
  // set.
  if (auto it = game.radius_overrides.find(reference); it != game.radius_overrides.end()) return it->second;
  if (game.sim.world_data == nullptr) return std::nullopt;
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference);
  if (placed == nullptr || !placed->extras->radius) return std::nullopt;
  return *placed->extras->radius;
}

void mark_model_reload(Game& game, FormId reference, std::uint32_t slots) {
  // Without this return the indexing at the end would create an entry with no slots, which would
  // take up one of the limited places.
  if (slots == 0) return;
  auto& marks = game.model_reloads;
  // Only a reference not yet in the map can push another out; the player and references already
  // marked just gain slots.
  if (reference != PLAYER_REF && !marks.contains(reference)) {
    const std::size_t others = marks.size() - (marks.contains(PLAYER_REF) ? 1 : 0);
    if (others >= MAX_MODEL_RELOADS) {
      auto lowest = marks.begin();
      // The map's first entry is taken as the lowest id, so this needs a map ordered by id.
      // Stepping past the player is valid because at least 1024 other entries exist here.
      if (lowest->first == PLAYER_REF) ++lowest;
      marks.erase(lowest);
    }
  }
  // A new entry starts at 0 and slots add up over calls: marking 1 and then 4 leaves 5.
  marks[reference] |= slots;
}

}  // namespace ziz::game
