#include "ziz/game/actors/dialogue_menu_entries.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

DialogueMenuEntries& dialogue_menu_entries(Game& game) { return game.modules.get<DialogueMenuEntries>(); }

const DialogueMenuEntries& dialogue_menu_entries(const Game& game) { return game.modules.get_or_empty<DialogueMenuEntries>(); }

}  // namespace ziz::game
