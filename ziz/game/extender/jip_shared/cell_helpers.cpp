/*
 * Small lookups over cells, references, markers and moon phases that report a miss as none, an
 * empty text or a default result. They read the game state without changing it, except that
 * ref_heading needs a mutable world. find_north_marker keeps its place in the caller's position,
 * so repeated calls walk on through the same list. is_internal_marker leaves the judging of a
 * model path to is_marker_model.
 */
#include "ziz/game/extender/jip_shared/cell_helpers.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

// The set merges the two sources, so a cell that is both buffered and loaded appears once.
std::set<FormId> buffered_cells(const Game& game) {
  std::set<FormId> cells(game.buffered_cell_ids.begin(), game.buffered_cell_ids.end());
  cells.insert(game.loaded_cells.begin(), game.loaded_cells.end());
  return cells;
}

bool is_cell_buffered(const Game& game, FormId cell) {
  return game.buffered_cell_ids.contains(cell) || game.loaded_cells.contains(cell);
}

FormTest buffered_cell(std::optional<FormId> cell, const Game& game) {
  if (!cell) return {};
  return {is_cell_buffered(game, *cell), *cell};
}

std::optional<FormId> worldspace_persistent_cell(const snap::WorldData& world, FormId worldspace) {
  // The world data's map from a worldspace to its persistent cell.
  auto it = world.worldspace_persistent_cells.find(worldspace);
  if (it == world.worldspace_persistent_cells.end()) return std::nullopt;
  return it->second;
}

// Cutting toward zero puts -0.5 at 0, not -1, and saturation turns 1e20 into 2147483647 where a
// plain cast would be undefined.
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
    // The position moves before the checks, so skipped references are passed as well and a second
    // call resumes behind the last match.
    const FormId reference = references[position++];
    const std::optional<FormId> base = resolve_form_id(game, reference);
    if (!base) continue;
    auto id = game.data.editor_ids.find(*base);
    if (id != game.data.editor_ids.end() && iequals(id->second, "northmarker")) return {true, reference};
  }
  return {};
}

bool is_marker_model(std::string_view path) {
  std::string p = ascii_lowercase(path);
  for (char& c : p)
    if (c == '/') c = '\\';
  const std::size_t slash = p.rfind('\\');
  const std::string_view file = slash == std::string::npos ? std::string_view(p) : std::string_view(p).substr(slash + 1);
  // Both folder tests are needed: a leading folder has no slash before it, and further in the
  // slash keeps "mymarkers\" from matching.
  return file.starts_with("marker") || p.starts_with("markers\\") || p.find("\\markers\\") != std::string::npos;
}

// The first source with an answer ends the search: a form with the model Rocks\Rock01.nif is no
// marker even when its editor id is CampMarker.
bool is_internal_marker(const Game& game, FormId form) {
  if (auto it = game.internal_marker_overrides.find(form); it != game.internal_marker_overrides.end())
    return it->second;
  if (const std::optional<std::string> model = model_path(game, form)) return is_marker_model(*model);
  auto id = game.data.editor_ids.find(form);
  return id != game.data.editor_ids.end() && ascii_lowercase(id->second).find("marker") != std::string::npos;
}

std::string moon_texture_path(std::uint32_t phase) {
  static constexpr std::array<std::string_view, 8> PHASES{"full",    "three_wan", "half_wan", "one_wan",
                                                          "new",     "one_wax",   "half_wax", "three_wax"};
  // The new moon keeps its table entry so that phase 5 still reads "one_wax". Phases from 8 up
  // also give an empty path.
  if (phase == 4 || phase >= PHASES.size()) return {};
  return fmt::format("\\Textures\\Sky\\Masser_{}.dds", PHASES[phase]);
}

}  // namespace ziz::game
