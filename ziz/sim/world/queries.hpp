#pragma once
// Small look-ups and setters game modules call by name: SPECIAL values, worn
// items, worldspaces, per-base setters, and queries over dropped references,
// dynamic ids, scene aliases, weapon mods and active effects.

#include <algorithm>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/base/actor_values.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// The seven SPECIAL names in the order actor records store them.
inline constexpr auto SPECIAL_NAMES = SPECIAL_VALUE_NAMES;

SimResult<float> special_value(const World& w, FormId ref, std::string_view name);
SimResult<void> set_special_value(World& w, FormId ref, std::string_view name, float value);
// What the actor wears, or for one never dressed what it would put on.
std::optional<std::vector<FormId>> worn_items(const World& w, FormId ref);
WeightRules weight_rules_of(const World& w, FormId actor);
void set_container_respawn(World& w, FormId base, bool respawns);
bool add_clone_alias(World& w, FormId clone, FormId source);
void set_base_override(World& w, FormId base, BaseOverride record);

// Enabled, undeleted references made during play that `dropper` dropped.
std::vector<FormId> refs_dropped_by(const World& w, FormId dropper);
inline auto dynamic_ref_ids(const World& w) {
  return std::ranges::subrange(w.live_ids.lower_bound(DYNAMIC_FIRST), w.live_ids.end());
}
bool is_scene_alias(const World& w, FormId id);
// A base's health: the running game's edit first, else the item data's.
std::optional<std::int32_t> base_health_of(const World& w, FormId base);
// Sum of the values of the mods installed in the slots `mods` names (bits 0..2).
std::int32_t weapon_mods_value(const snap::SimData& sim, FormId weapon, std::uint8_t mods);

// The ids of the active effects on `actor` among `ids`, once per entry, in
// list order. `Effects` is any range of entries with `target` and `id`.
template <class Effects>
auto effect_ids_on_actor(const Effects& effects, FormId actor, std::span<const std::uint32_t> ids) {
  return effects | std::views::filter([actor, ids](const auto& e) {
           return e.target == actor && std::ranges::find(ids, e.id) != ids.end();
         }) |
         std::views::transform([](const auto& e) -> std::uint32_t { return e.id; });
}

}  // namespace ziz::sim
