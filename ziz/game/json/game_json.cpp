#include "ziz/game/json/game_json.hpp"

#include "ziz/game/json/snapshot_shape.hpp"

namespace ziz::game {

Result<std::string> serialize_game_snapshot(const GameSnapshot& snapshot) {
  JsonOut out;
  shape::Rec::put(out, snapshot);
  if (out.failed()) return std::unexpected(*out.error());
  return out.take();
}

}  // namespace ziz::game
