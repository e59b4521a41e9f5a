/*
 * Keeps one editable copy per form list in the game state and hands out a reference to it, so that
 * callers change the stored copy directly.
 */
#include "ziz/game/extender/form_list_edits.hpp"

#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

FormList& form_list_mut(Game& game, FormId list) {
  // An existing copy wins, so earlier edits are not overwritten by a fresh read of the members.
  if (auto it = game.form_list_copies.find(list); it != game.form_list_copies.end()) return it->second;
  FormList members = form_list_members(game, list);
  return game.form_list_copies.emplace(list, std::move(members)).first->second;
}

}  // namespace ziz::game
