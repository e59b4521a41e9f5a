#include "ziz/game/menus/ui_state.hpp"

#include "ziz/game/extender/module_state.hpp"

namespace ziz::game {

MenuUiState& menu_ui(Game& game) { return module_state(game).menus; }

}  // namespace ziz::game
