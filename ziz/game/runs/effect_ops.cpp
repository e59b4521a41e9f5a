/*
 * Keeps the game's list of active image-space modifiers in step with the script events about them.
 * Applying raises the event first, then appends to the list and records the change. Removing takes
 * instances out one by one, raising the event before each, and records the change once at the end.
 * Since handlers run in the middle of both, the list is read afresh after each call into a script.
 */
#include "ziz/game/runs/effect_ops.hpp"

#include <algorithm>

#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

auto first_of(std::vector<ImageModifierEntry>& list, FormId modifier) {
  return std::ranges::find(list, modifier, &ImageModifierEntry::modifier);
}

}  // namespace

void fire_on_apply_imod(Game& game, FormId modifier) {
  // The lookup takes the normalized key, while the run normalizes the spelled name itself.
  if (has_event_handler(game, "onapplyimod"))
    (void)run_event_handler(game, "OnApplyIMOD", {ScriptValue::ref(modifier)}, false, 0);
  auto& list = game.image_modifiers;
  // Counted after the handlers ran, so instances they applied count too. With 64 present the
  // earliest entry goes and the new one makes 64 again.
  if (static_cast<std::size_t>(std::ranges::count(list, modifier, &ImageModifierEntry::modifier)) >= IMOD_INSTANCES)
    list.erase(first_of(list, modifier));
  list.push_back(ImageModifierEntry{modifier, 0});
  record_event(game, event::ImageSpaceModifierApplied{modifier});
}

bool fire_on_remove_imod(Game& game, FormId modifier) {
  auto& list = game.image_modifiers;
  // The count is fixed before any handler runs, so a handler that applies the modifier again
  // cannot keep the loop going: with 2 active, at most 2 turns are made.
  const auto active = std::ranges::count(list, modifier, &ImageModifierEntry::modifier);
  bool removed = false;
  // A handler may apply or remove instances meanwhile: each turn looks the
  // first instance up again.
  for (std::ptrdiff_t i = 0; i < active; ++i) {
    // Checked before the event, so none is raised for an instance an earlier handler already took
    // away.
    if (first_of(list, modifier) == list.end()) break;
    if (has_event_handler(game, "onremoveimod"))
      (void)run_event_handler(game, "OnRemoveIMOD", {ScriptValue::ref(modifier)}, false, 0);
    auto it = first_of(list, modifier);
    if (it == list.end()) break;
    list.erase(it);
    removed = true;
  }
  if (removed) record_event(game, event::ImageSpaceModifierRemoved{modifier, 0});
  return removed;
}

}  // namespace ziz::game
