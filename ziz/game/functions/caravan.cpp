/*
 * Appends a card to the player's list after checking it against the game data; a card given twice
 * is listed twice.
 */
#include "ziz/game/functions/caravan.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

Result<void> add_player_card(Game& game, FormId card) {
  if (!game.data.caravan_cards.contains(card)) return fail("{} is not a Caravan card", hex_id(card));
  game.player.caravan.cards.push_back(card);
  return {};
}

}  // namespace ziz::game
