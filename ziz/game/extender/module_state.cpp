#include "ziz/game/extender/module_state.hpp"

#include <memory>

#include "ziz/game/state/game.hpp"

namespace ziz::game {

ExtenderModuleState& module_state(Game& game) {
  if (!game.module_state) game.module_state = std::make_unique<ExtenderModuleState>();
  return *game.module_state;
}

const ExtenderModuleState* module_state_if(const Game& game) { return game.module_state.get(); }

MenuUiState& menu_ui(Game& game) { return module_state(game).menus; }

}  // namespace ziz::game
