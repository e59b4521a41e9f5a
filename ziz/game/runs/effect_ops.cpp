#include "ziz/game/runs/effect_ops.hpp"

#include <algorithm>

#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void fire_on_apply_imod(Game& game, FormId modifier) {
  constexpr std::size_t LIMIT = 64;
  run_event_handler(game, "OnApplyIMOD", {ScriptValue::ref(modifier)}, false, 0);
  auto& list = game.image_modifiers;
  if (list.size() >= LIMIT) {
    auto oldest = std::ranges::find(list, modifier, &ImageModifierEntry::modifier);
    if (oldest != list.end()) list.erase(oldest);
  }
  list.push_back(ImageModifierEntry{modifier, 0});
  record_event(game, event::ImageSpaceModifierApplied{modifier});
}

}  // namespace ziz::game
