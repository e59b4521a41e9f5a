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

namespace ziz::game {

void fire_on_remove_imod(Game& game, FormId modifier) {
  auto& list = game.image_modifiers;
  for (auto it = std::ranges::find(list, modifier, &ImageModifierEntry::modifier); it != list.end();
       it = std::ranges::find(list, modifier, &ImageModifierEntry::modifier)) {
    run_event_handler(game, "OnRemoveIMOD", {ScriptValue::ref(modifier)}, std::nullopt);
    list.erase(std::ranges::find(list, modifier, &ImageModifierEntry::modifier));
  }
}

}  // namespace ziz::game
