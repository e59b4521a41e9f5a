/*
 * Empties the targets of one observer's awareness entry while keeping the entry itself; an unknown
 * observer gets no entry.
 */
#include "ziz/game/ai/dropped_detections.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

void drop_detections_by_observer(Game& game, FormId observer) {
  if (auto it = game.awareness.find(observer); it != game.awareness.end()) it->second.targets.clear();
}

}  // namespace ziz::game
