#pragma once
// Sample first and second "game.snap" parts: one that carries every record
// family and every optional field, and a synthetic world of a chosen size.

#include <cstddef>

#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::testing {

snap::Signature sig(const char (&four)[5]);

// Every base-data variant, every setting kind, zones, globals and text maps.
snap::SimData full_sim_data();
// A reference with every optional present and one with none, and every map.
snap::PlacedRef full_placed_ref();
snap::PlacedRef bare_placed_ref();
snap::WorldData full_world_data();

// `refs` references spread over `cells` exterior cells of one worldspace,
// in the proportions a real load order has (a third with extra data).
snap::WorldData synthetic_world_data(std::size_t refs, std::size_t cells);

}  // namespace ziz::testing
