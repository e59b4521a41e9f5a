#include "ziz/game/data/activation.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/convert/actor_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::game {

void activation_followup(Game& game, std::optional<FormId> cell) {
  FormSet cells;
  if (cell) cells.insert(*cell);
  cell_change_update(game, std::move(cells));
}

void cell_change_update(Game& game, FormSet cells) {
  std::vector<FormId> in, out;
  std::ranges::set_difference(cells, game.loaded_cells, std::back_inserter(in));
  std::ranges::set_difference(game.loaded_cells, cells, std::back_inserter(out));

  for (FormId cell : out)
    if (auto clock = sim::clock_globals(game.sim)) game.sim.detached_cells.insert_or_assign(cell, clock->days_passed);

  for (FormId cell : in) game.forms.visited_cells.insert(cell);

  const double recorded =
      game.player.level ? static_cast<double>(*game.player.level) : static_cast<double>(game.sim.player_level());
  const auto level = static_cast<std::uint16_t>(std::clamp(recorded, 1.0, 65535.0));
  const snap::WorldData& wd = *game.sim.world_data;
  for (FormId cell : in) {
    std::vector<FormId> zones;
    if (auto zone = sim::zone_of(game.sim, cell)) zones.push_back(*zone);
    auto refs = wd.cell_refs.find(cell);
    if (refs != wd.cell_refs.end()) {
      for (FormId ref : refs->second) {
        std::optional<FormId> zone;
        if (auto o = game.sim.ref_zone_overrides.find(ref); o != game.sim.ref_zone_overrides.end()) zone = o->second;
        else if (const snap::PlacedRef* p = wd.placed_ref(ref)) zone = p->encounter_zone;
        if (zone) zones.push_back(*zone);
      }
    }
    for (FormId zone : zones) (void)sim::fix_zone_level(game.sim, zone, level);
    if (refs != wd.cell_refs.end())
      for (FormId ref : refs->second) present_placed_ref(game, ref, level, 0);
  }
  game.loaded_cells = std::move(cells);
}

}  // namespace ziz::game
