#include "ziz/game/extender/module_state.hpp"

#include <memory>

#include "ziz/game/state/game.hpp"

namespace ziz::game {

// Held in the game's module store: made on first use, not saved.
ExtenderModuleState& module_state(Game& game) { return game.modules.get<ExtenderModuleState>(); }

ExtenderModuleState* module_state_if(Game& game) { return game.modules.find<ExtenderModuleState>(); }
const ExtenderModuleState* module_state_if(const Game& game) { return game.modules.find<ExtenderModuleState>(); }

}  // namespace ziz::game
