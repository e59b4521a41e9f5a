/*
 * Copies a form's destructible data into the game's edits on first request and answers that same
 * copy afterwards, leaving the game data as it was.
 */
#include "ziz/game/data/destruction_data.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

snap::DestructionData* destruction_data_mut(Game& game, FormId form) {
  if (auto it = game.destruction_edits.find(form); it != game.destruction_edits.end()) return &it->second;
  auto authored = game.data.destructibles.find(form);
  // Checked before inserting, so a form without such data leaves no empty edit behind.
  if (authored == game.data.destructibles.end()) return nullptr;
  return &game.destruction_edits.insert_or_assign(form, authored->second).first->second;
}

}  // namespace ziz::game
