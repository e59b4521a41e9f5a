#pragma once
// Reads "game.snap" primitives in an order the stream itself chooses: each
// step takes one byte that picks the next primitive or generic reader. Fuzz
// programs drive every primitive with it, over any byte source.

#include <cstddef>

#include "ziz/snap/reader.hpp"

namespace ziz::testing {

// Walks until a read fails, the data ends or `max_steps` steps were taken;
// the number of steps that read.
std::size_t walk_snap_primitives(snap::SnapReader& r, std::size_t max_steps = 4096);

}  // namespace ziz::testing
