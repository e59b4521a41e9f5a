#pragma once
// The world's table of placed references, by reference id.

#include <cstdint>

#include "ziz/snap/flat_map.hpp"
#include "ziz/snap/placed_ref.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

using PlacedRefTable = FlatMap<std::uint32_t, PlacedRef>;

// As `read_flat_map_in_place` of reference ids and `read_placed_ref_into`:
// the same table, the same errors.
Result<PlacedRefTable> read_placed_ref_table(SnapReader& r);

}  // namespace ziz::snap
