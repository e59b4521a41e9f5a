#include "ziz/game/extender/jip_shared/cell_helpers.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<FormId> grid_cell_at(double x, double y, const snap::CellGrid& grid) {
  auto it = grid.find({saturate_cast<std::int32_t>(x), saturate_cast<std::int32_t>(y)});
  if (it == grid.end()) return std::nullopt;
  return it->second;
}

std::optional<double> ref_heading(sim::World& world, FormId reference) {
  const sim::SimResult<sim::RefState*> state = sim::ref_mut(world, reference);
  if (!state || *state == nullptr) return std::nullopt;
  return (*state)->rot[2];
}

NorthMarker find_north_marker(std::span<const FormId> references, std::size_t& position, const Game& game) {
  while (position < references.size()) {
    const FormId reference = references[position++];
    const std::optional<FormId> base = resolve_form_id(game, reference);
    if (!base) continue;
    auto id = game.data.editor_ids.find(*base);
    if (id != game.data.editor_ids.end() && iequals(id->second, "northmarker")) return {true, reference};
  }
  return {};
}

std::string moon_texture_path(std::uint32_t phase) {
  static constexpr std::array<std::string_view, 8> PHASES{"full",    "three_wan", "half_wan", "one_wan",
                                                          "new",     "one_wax",   "half_wax", "three_wax"};
  if (phase == 4 || phase >= PHASES.size()) return {};
  return fmt::format("\\Textures\\Sky\\Masser_{}.dds", PHASES[phase]);
}

}  // namespace ziz::game
