/*
 * Resolves which encounter zone applies to a reference, cell or worldspace, and derives levels
 * from it. Lookups go from the narrowest source to the widest, asking the world's override map
 * before the loaded data at each step. ref_level takes its base from that zone, or from the
 * player, and scales it by the placed reference's modifier. fix_zone_level stores results in
 * zone_levels, which ref_level reads back when told to use fixed levels.
 */
#include "ziz/sim/world/zones.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::sim {

namespace {

// Fallbacks indexed by the level modifier, 0 to 3, in step with LEVELED_ACTOR_MULT_SETTINGS.
inline constexpr std::array<float, 4> LEVEL_MULT_DEFAULTS{0.5f, 0.75f, 1.25f, 2.0f};

std::uint16_t at_least_one(std::uint16_t level) { return std::max<std::uint16_t>(level, 1); }

}  // namespace

std::optional<FormId> worldspace_zone(const World& w, FormId worldspace) {
  if (auto it = w.worldspace_zone_overrides.find(worldspace);
      it != w.worldspace_zone_overrides.end())
    return it->second;
  if (auto it = w.world_data->worldspace_zones.find(worldspace);
      it != w.world_data->worldspace_zones.end())
    return it->second;
  return std::nullopt;
}

std::optional<FormId> zone_of(const World& w, FormId cell) {
  // The entry's presence decides, not its value: an entry holding none ends the search before the
  // worldspace is asked.
  if (auto it = w.cell_zone_overrides.find(cell); it != w.cell_zone_overrides.end())
    return it->second;
  if (auto it = w.world_data->cell_zones.find(cell); it != w.world_data->cell_zones.end())
    return it->second;
  if (auto ws = cell_worldspace(*w.world_data, cell)) return worldspace_zone(w, *ws);
  return std::nullopt;
}

std::optional<FormId> ref_own_zone(const World& w, FormId ref) {
  if (auto it = w.ref_zone_overrides.find(ref); it != w.ref_zone_overrides.end()) return it->second;
  if (const snap::PlacedRef* p = placed_ref(*w.world_data, ref)) return p->extras->encounter_zone;
  return std::nullopt;
}

std::optional<FormId> ref_zone(const World& w, FormId ref) {
  if (std::optional<FormId> own = ref_own_zone(w, ref)) return own;
  if (const snap::PlacedRef* p = placed_ref(*w.world_data, ref); p != nullptr && p->cell())
    return zone_of(w, *p->cell());
  return std::nullopt;
}

std::optional<snap::EncounterZone> encounter_zone(const World& w, FormId zone) {
  auto it = w.sim->encounter_zones.find(zone);
  if (it == w.sim->encounter_zones.end()) return std::nullopt;
  // A copy, so the overrides below never reach the zone table in w.sim.
  snap::EncounterZone z = it->second;
  // The override says whether the zone respawns, the opposite sense of never_resets, hence the
  // negation.
  if (auto r = w.zone_respawns.find(zone); r != w.zone_respawns.end()) z.never_resets = !r->second;
  if (auto m = w.zone_min_level_overrides.find(zone); m != w.zone_min_level_overrides.end())
    z.min_level = m->second;
  if (auto m = w.zone_match_pc_overrides.find(zone); m != w.zone_match_pc_overrides.end())
    z.match_pc_below_min = m->second;
  return z;
}

std::optional<std::uint16_t> recorded_zone_level(const World& w, FormId zone) {
  if (auto it = w.zone_levels.find(zone); it != w.zone_levels.end()) return it->second;
  return std::nullopt;
}

std::uint16_t zone_level_from_data(const World& w, FormId zone, std::uint16_t player_level) {
  if (auto z = encounter_zone(w, zone)) {
    const int minimum = z->effective_min_level();
    // With a minimum of 10 and a player at 4 this gives 10, or 4 when the zone matches the player.
    // A minimum that passes the test is above an unsigned level, so the cast never sees a negative
    // number.
    if (player_level < minimum && !z->match_pc_below_min)
      return static_cast<std::uint16_t>(minimum);
  }
  return at_least_one(player_level);
}

// Returns a level only when the record changed. Unless levels follow the player, the first one
// recorded stays.
std::optional<std::uint16_t> fix_zone_level(World& w, FormId zone, std::uint16_t player_level) {
  if (!w.zone_levels_follow_player && w.zone_levels.contains(zone)) return std::nullopt;
  std::uint16_t level = zone_level_from_data(w, zone, player_level);
  auto it = w.zone_levels.find(zone);
  if (it != w.zone_levels.end() && it->second == level) return std::nullopt;
  w.zone_levels.insert_or_assign(zone, level);
  return level;
}

RefLevel ref_level(const World& w, FormId ref, std::uint16_t player_level,
                   bool use_fixed_zone_levels) {
  // A recorded level wins over the zone, the modifier and both parameters.
  if (auto it = w.ref_levels.find(ref); it != w.ref_levels.end()) return it->second;
  std::uint16_t base = at_least_one(player_level);
  if (auto zone = ref_zone(w, ref)) {
    auto fixed = w.zone_levels.find(*zone);
    base = use_fixed_zone_levels && fixed != w.zone_levels.end()
               ? fixed->second
               : zone_level_from_data(w, *zone, player_level);
  }
  const snap::PlacedRef* p = placed_ref(*w.world_data, ref);
  std::uint64_t percent = 100;
  bool all_levels = false;
  const snap::PackedOptional<std::int32_t> modifier =
      p != nullptr ? p->extras->level_modifier : snap::PackedOptional<std::int32_t>{};
  // A modifier outside 0 to 3 leaves the level at 100 percent, like no modifier.
  if (modifier && *modifier >= 0 && *modifier <= 3) {
    auto m = static_cast<std::size_t>(*modifier);
    float mult = LEVEL_MULT_DEFAULTS[m];
    const std::optional<float> v = game_setting_f32(w, snap::LEVELED_ACTOR_MULT_SETTINGS[m]);
    if (v && std::isfinite(*v) && *v >= 0.0f) mult = *v;
    // Scaling uses whole percents, so a multiplier of 0.001 rounds to 0 and the level ends at 1
    // below.
    percent = saturate_cast<std::uint32_t>(std::round(mult * 100.0f));
    all_levels = m == 0;
  }
  std::uint64_t scaled = std::uint64_t{base} * percent;
  // The division drops the fraction: 10 x 125 = 1250 gives 12. Results under 1 become 1, which
  // also covers a fixed level of 0, and large ones stop at 65535.
  std::uint16_t level =
      scaled < 100 ? 1 : static_cast<std::uint16_t>(std::min<std::uint64_t>(scaled / 100, 65535));
  return {level, all_levels};
}

RefLevel ref_level_now(const World& w, FormId ref) {
  return ref_level(w, ref, w.player_level(), !w.zone_levels_follow_player);
}

// A form that is not a zone is ignored. A level already in zone_levels is not recomputed here.
void set_zone_min_level(World& w, FormId zone, std::int8_t minimum) {
  if (w.sim->encounter_zones.contains(zone))
    w.zone_min_level_overrides.insert_or_assign(zone, minimum);
}

void set_zone_match_pc(World& w, FormId zone, bool value) {
  if (w.sim->encounter_zones.contains(zone))
    w.zone_match_pc_overrides.insert_or_assign(zone, value);
}

}  // namespace ziz::sim
