#pragma once
// Saved game states for the writer's tests and benchmark: one with every
// record family and every optional member present, and a large one shaped
// like a late save (many changed references, many actor entries).

#include <cstddef>
#include <string>

#include "ziz/base/result.hpp"
#include "ziz/game/state/snapshot.hpp"

namespace ziz::testing {

// Every key of the root and of every nested record written, optional values
// present, with edge values where the form has them (negative keys and
// counts, ids above 0xFF000000, non-finite and negative-zero floats, texts
// that need escaping, 64-bit numbers above 2^53).
game::GameSnapshot full_game_snapshot();

// `refs` changed references (a third with inventories, some locked, some
// with extra data and actor values) and `actors` actor entries with a few
// members each, the rest of the state small; reproducible.
game::GameSnapshot large_game_snapshot(std::size_t refs, std::size_t actors);

// The game-state file's whole text, as the importer streams it to the file.
Result<std::string> game_json_text(const game::GameSnapshot& snapshot);

}  // namespace ziz::testing
