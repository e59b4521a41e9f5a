#pragma once
// Cell, marker and sky lookups of the cell and worldspace commands: the
// cell buffer, the exterior cell at a grid position, a worldspace's
// persistent cell, a reference's heading, the north marker among
// references, internal markers, and the moon's texture of a phase.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/runs/form_predicates.hpp"

#include "ziz/snap/world_data.hpp"

namespace ziz::sim {
struct World;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The cell buffer: the buffered cells and the loaded ones, ascending.
std::set<FormId> buffered_cells(const Game& game);
bool is_cell_buffered(const Game& game, FormId cell);
// Passes when the cell is in the buffer; no cell fails with id 0.
FormTest buffered_cell(std::optional<FormId> cell, const Game& game);

// Each coordinate cut toward zero into 32 bits (NaN 0).
std::optional<FormId> grid_cell_at(double x, double y, const snap::CellGrid& grid);
std::optional<FormId> worldspace_persistent_cell(const snap::WorldData& world, FormId worldspace);
// The z rotation (radians) of the reference; a placed one is made live.
std::optional<double> ref_heading(sim::World& world, FormId reference);

struct NorthMarker {
  bool found = false;
  FormId reference = 0;
  friend bool operator==(const NorthMarker&, const NorthMarker&) = default;
};
// From `position` on, the first reference whose base's editor id is
// "NorthMarker" in any case; `position` is left past it.
NorthMarker find_north_marker(std::span<const FormId> references, std::size_t& position, const Game& game);

// A marker's model: the file name starts with "marker", or the path lies
// in a "markers" folder (any case, either slash).
bool is_marker_model(std::string_view path);
// SetInternalMarker's answer for the form, else its model path decides,
// else whether its editor id holds "marker" (any case).
bool is_internal_marker(const Game& game, FormId form);

// "\Textures\Sky\Masser_<phase name>.dds"; the new moon (phase 4) has none.
std::string moon_texture_path(std::uint32_t phase);

}  // namespace ziz::game
