/*
 * Walks the snapshot once through its shape into a bounded buffer; finish() yields length or
 * error.
 */
#include "ziz/game/json/game_json.hpp"

#include "ziz/game/json/snapshot_shape.hpp"

namespace ziz::game {

Result<std::uint64_t> stream_game_snapshot(const GameSnapshot& snapshot, const JsonSink& sink, std::size_t bound) {
  JsonOut out(sink, bound);
  shape::Rec::put(out, snapshot);
  return out.finish();
}

}  // namespace ziz::game
