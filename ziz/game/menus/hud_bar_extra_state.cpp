#include "ziz/game/menus/hud_bar_extra_state.hpp"

namespace ziz::game {

void handler_twin(const FinishHandler& h, HandlerIdentity& id) { id.value(h.handler); }

}  // namespace ziz::game
