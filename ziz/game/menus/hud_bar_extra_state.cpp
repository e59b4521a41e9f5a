/*
 * Feeds the fields that identify an entry into a HandlerIdentity; timing and progress stay out, so
 * they never make two entries differ.
 */
#include "ziz/game/menus/hud_bar_extra_state.hpp"

#include "ziz/base/ascii.hpp"

namespace ziz::game {

void handler_twin(const BlockInterpolation& e, HandlerIdentity& id) {
  id.form(e.receiver);
  id.number(e.kind);
  id.number(e.flag ? 1 : 0);
  // Lower-casing makes "Arm" and "arm" the same block.
  id.text(ascii_lowercase(e.block));
}
void handler_kind(const BlockInterpolation& e, HandlerIdentity& id) { id.form(e.receiver); }

void handler_twin(const FinishHandler& h, HandlerIdentity& id) { id.value(h.handler); }

}  // namespace ziz::game
