/*
 * Keeps the dialogue menu's entries among the game's modules, looked up by type.
 */
#include "ziz/game/actors/dialogue_menu_entries.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

DialogueMenuEntries& dialogue_menu_entries(Game& game) { return game.modules.get<DialogueMenuEntries>(); }

}  // namespace ziz::game
