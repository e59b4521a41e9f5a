#include "ziz/game/extender/nvse_lutana/casinos.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<snap::CasinoData> casino_record(const Game& game, FormId casino) {
  auto it = game.data.casinos.find(casino);
  if (it == game.data.casinos.end()) return std::nullopt;
  return it->second;
}

}  // namespace ziz::game
