#include "ziz/game/data/items.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

FormId instance_source(const Game& game, FormId form) {
  for (std::size_t steps = 0; steps < game.instance_parents.size(); ++steps) {
    auto it = game.instance_parents.find(form);
    if (it == game.instance_parents.end()) break;
    form = it->second;
  }
  return form;
}

const snap::ItemData* item_data(const Game& game, FormId form) {
  auto it = game.data.item_records.find(instance_source(game, form));
  return it == game.data.item_records.end() ? nullptr : &it->second;
}

}  // namespace ziz::game

namespace ziz::game {

const snap::IngestibleData* ingestible_data(const Game& game, FormId form) {
  const FormId source = instance_source(game, form);
  auto type = game.data.record_types.find(source);
  if (type == game.data.record_types.end() || type->second != snap::Signature{'A', 'L', 'C', 'H'}) return nullptr;
  auto it = game.data.ingestibles.find(source);
  return it == game.data.ingestibles.end() ? nullptr : &it->second;
}

}  // namespace ziz::game
