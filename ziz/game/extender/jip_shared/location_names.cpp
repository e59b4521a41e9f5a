/*
 * Puts the whereabouts of a reference into words. Both naming functions find its cell, then try
 * the interior's own name or the first named region; after that one falls back on the worldspace's
 * name and the other on the nearest named map marker. Names that scripts set are looked up before
 * those of the game data, and the game is only read.
 */
#include "ziz/game/extender/jip_shared/location_names.hpp"

#include <cmath>
#include <compare>

#include <fmt/format.h>

#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_shared/form_keys.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::string_view UNKNOWN = "somewhere unknown";
constexpr std::uint8_t MAP_MARKER_FLAG = 0x01;

std::string full_name(const Game& game, FormId form) {
  // A missing name and one that is not a string both give an empty text, which callers treat as
  // nameless.
  const esm::Value* v = record_value(game.data, form, "FULL", "");
  return v != nullptr && v->is_string() ? v->get<std::string>() : std::string{};
}

std::string marker_name(const Game& game, FormId marker) {
  if (auto it = game.map_marker_names.find(marker); it != game.map_marker_names.end()) return it->second;
  const auto& names = data_marker_names(game.data);
  auto it = names.find(marker);
  return it == names.end() ? std::string{} : it->second;
}

}  // namespace

std::optional<std::string> region_map_name(const Game& game, FormId region) {
  // An edit ends the lookup even when empty, so a script can blank a region's name;
  // cell_region_name then moves on to the next region.
  if (auto it = game.region_map_name_edits.find(region); it != game.region_map_name_edits.end()) return it->second;
  auto it = game.data.regions.find(region);
  if (it == game.data.regions.end() || !it->second.map) return std::nullopt;
  return it->second.map->map_name;
}

const snap::FormTable<std::string>& data_marker_names(const snap::GameData& data) { return data.map_marker_names; }

bool marker_has_name(const snap::GameData& data, const HashMap<FormId, std::string>& names, FormId marker) {
  return names.contains(marker) || data_marker_names(data).contains(marker);
}

std::optional<std::string> cell_region_name(const Game& game, FormId cell) {
  for (FormId region : cell_regions(game, cell))
    if (std::optional<std::string> name = region_map_name(game, region); name && !name->empty()) return name;
  return std::nullopt;
}

std::string location_name_of(const Game& game, FormId reference) {
  const std::optional<FormId> cell = reference_cell(game, reference);
  if (!cell) return {};
  if (cell_is_interior(game, *cell)) return full_name(game, *cell);
  if (std::optional<std::string> region = cell_region_name(game, *cell)) return *region;
  const std::optional<FormId> worldspace = sim::cell_worldspace(*game.sim.world_data, *cell);
  return worldspace ? full_name(game, *worldspace) : std::string{};
}

std::string location_name(const Game& game, FormId reference) {
  const std::optional<FormId> cell = reference_cell(game, reference);
  if (!cell) return std::string{UNKNOWN};
  if (cell_is_interior(game, *cell)) {
    // For an interior this returns the cell's own name, so empty means a nameless room and no
    // wider place is tried.
    const std::string name = location_name_of(game, reference);
    return name.empty() ? std::string{UNKNOWN} : fmt::format("inside {}", name);
  }
  if (std::optional<std::string> region = cell_region_name(game, *cell)) return fmt::format("around {}", *region);

  const snap::WorldData& wd = *game.sim.world_data;
  const std::optional<FormId> worldspace = sim::cell_worldspace(wd, *cell);
  std::optional<Vec3> at;
  // The live position goes first, so that a reference moved during play is measured from where it
  // stands now.
  if (const sim::RefState* live = game.sim.live_ref(reference)) at = live->pos;
  else if (const snap::PlacedRef* placed = wd.placed_ref(reference)) at = placed->pos;
  if (!worldspace || !at) return std::string{UNKNOWN};

  std::optional<FormId> best;
  double best_distance = 0;
  for (const auto& [id, placed] : wd.refs) {  // ascending ids: the lower id wins a tie
    const auto& marker = placed.extras->map_marker;
    if (!marker || (marker->flags & MAP_MARKER_FLAG) == 0 || !placed.cell()) continue;
    // The worldspace is known to be set here, so a marker whose cell has none cannot match.
    if (sim::cell_worldspace(wd, *placed.cell()) != worldspace) continue;
    if (!marker_has_name(game.data, game.map_marker_names, id)) continue;
    // Height is ignored. Offsets of 300 and 400 give a distance of 500, and the widening to double
    // comes before the subtraction to keep precision.
    const double d = std::hypot(double{placed.pos[0]} - (*at)[0], double{placed.pos[1]} - (*at)[1]);
    // Only a strictly smaller distance replaces the best, which is what makes the lower id win.
    // The strong order gives even a NaN distance a fixed rank.
    if (!best || std::strong_order(d, best_distance) < 0) {
      best = id;
      best_distance = d;
    }
  }
  if (!best) return std::string{UNKNOWN};
  return fmt::format("near {}", marker_name(game, *best));
}

}  // namespace ziz::game
