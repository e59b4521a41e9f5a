#include "ziz/game/menus/ui_state.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

// Held in the game's module store: made on first use, not saved.
MenuUiState& menu_ui(Game& game) { return game.modules.get<MenuUiState>(); }

}  // namespace ziz::game
