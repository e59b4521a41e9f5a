#include "ziz/game/data/clones.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool combat_style_source(const Game& game, FormId clone) {
  FormId form = clone;
  for (std::size_t steps = 0; steps < game.instance_parents.size(); ++steps) {
    auto it = game.instance_parents.find(form);
    if (it == game.instance_parents.end()) break;
    form = it->second;
  }
  return game.data.combat_styles.contains(form);
}

bool is_eyes_record(const snap::GameData& data, std::optional<FormId> form) {
  if (!form) return false;
  auto it = data.record_types.find(*form);
  return it != data.record_types.end() && it->second == snap::Signature{'E', 'Y', 'E', 'S'};
}

}  // namespace ziz::game
