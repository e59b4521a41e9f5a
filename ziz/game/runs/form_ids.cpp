/*
 * Scans the range upward for an id absent from four tables; nothing is reserved, so a repeated
 * call returns the same id until the caller stores it.
 */
#include "ziz/game/runs/form_ids.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<FormId> free_form_id(const Game& game, FormId from, FormId to) {
  for (std::uint64_t id = from; id < to; ++id) {
    const auto f = static_cast<FormId>(id);
    if (game.data.record_types.contains(f) || game.data.plugin_records.records.contains(f)) continue;
    if (game.lambda_handles.contains(f) || game.compiled_scripts.contains(f)) continue;
    return f;
  }
  return std::nullopt;
}

}  // namespace ziz::game
