#include "ziz/game/json/game_json.hpp"

#include "ziz/game/json/snapshot_shape.hpp"

namespace ziz::game {

namespace {
// More than a reference of plain placement takes, with room for a few items.
constexpr std::size_t REF_TEXT_ROOM = 256;
}  // namespace

Result<std::string> serialize_game_snapshot(const GameSnapshot& snapshot) {
  JsonOut out;
  // The references make up nearly all of the text; room for them at once
  // spares the copies of a doubling buffer (pages never written cost nothing).
  out.reserve(REF_TEXT_ROOM * snapshot.sim.refs.size() + (std::size_t{1} << 16));
  shape::Rec::put(out, snapshot);
  if (out.failed()) return std::unexpected(*out.error());
  return out.take();
}

Result<std::uint64_t> stream_game_snapshot(const GameSnapshot& snapshot, const JsonSink& sink, std::size_t bound) {
  JsonOut out(sink, bound);
  shape::Rec::put(out, snapshot);
  return out.finish();
}

}  // namespace ziz::game
