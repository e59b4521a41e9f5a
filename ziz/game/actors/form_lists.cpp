#include "ziz/game/actors/form_lists.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::vector<FormId> form_list_members(const Game& game, FormId list) {
  if (auto it = game.form_lists.find(list); it != game.form_lists.end()) return it->second;
  if (auto it = game.data.form_lists.find(list); it != game.data.form_lists.end())
    return std::vector<FormId>(it->second.begin(), it->second.end());
  return {};
}

}  // namespace ziz::game
