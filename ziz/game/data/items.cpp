#include "ziz/game/data/items.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

FormId instance_source(const Game& game, FormId form) { return clone_source(game, form); }

const snap::ItemData* item_data(const Game& game, FormId form) {
  auto it = game.data.item_records.find(clone_source(game, form));
  return it == game.data.item_records.end() ? nullptr : &it->second;
}

}  // namespace ziz::game
