#pragma once
// Cell, marker and sky lookups of the cell and worldspace commands: the
// exterior cell at a grid position, a reference's heading, the north marker
// among references, and the moon's texture of a phase.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ziz/snap/world_data.hpp"

namespace ziz::sim {
struct World;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Each coordinate cut toward zero into 32 bits (NaN 0).
std::optional<FormId> grid_cell_at(double x, double y, const snap::CellGrid& grid);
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

// "\Textures\Sky\Masser_<phase name>.dds"; the new moon (phase 4) has none.
std::string moon_texture_path(std::uint32_t phase);

}  // namespace ziz::game
