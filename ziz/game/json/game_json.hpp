#pragma once
// The game-state file of a port save slot, "tmr.json": one saved game state
// as compact JSON text, written in one pass straight from the record.

#include <cstdint>

#include "ziz/base/result.hpp"
#include "ziz/game/json/out.hpp"
#include "ziz/game/state/snapshot.hpp"

namespace ziz::game {

// Keys in their fixed order, form ids as "0x" texts, floats from the
// shortest digits of their own width, keys left out where the form says;
// handed to `sink` a piece at a time as it is made, so that no more than
// about `bound` bytes of it are held at once. Gives the text's length.
// Fails for script code the file could not hold (nesting past 127 levels, a
// character that is not a Unicode scalar), or with the sink's own error.
Result<std::uint64_t> stream_game_snapshot(const GameSnapshot& snapshot, const JsonSink& sink,
                                           std::size_t bound = JSON_SINK_BOUND);

}  // namespace ziz::game
