/*
 * Puts a reference where a marker stands, shifted by an offset. The marker's live state is
 * preferred to its placed record, and the moved reference is written only after the marker has
 * been found.
 */
#include "ziz/game/actors/move.hpp"

#include "ziz/game/state/game.hpp"
#include "ziz/game/state/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::game {

Result<void> move_to_marker(Game& game, FormId moved, FormId marker, const std::array<double, 3>& offset) {
  std::optional<FormId> cell;
  sim::Vec3 at{};
  if (const sim::RefState* live = game.sim.live_ref(marker)) {
    cell = live->cell;
    at = live->pos;
  } else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(marker)) {
    cell = placed->cell;
    at = placed->pos;
  } else {
    return fail("move to marker {}: no such reference", hex_id(marker));
  }
  // The marker's place is already held by value, so moving a reference onto itself just adds the
  // offset.
  auto target = sim::ref_mut(game.sim, moved);
  if (!target) return fail_text(target.error().message());
  for (std::size_t i = 0; i < 3; ++i)
    (*target)->pos[i] = sim::narrow_to_f32(static_cast<double>(at[i]) + offset[i]);
  (*target)->cell = cell;
  game.moved.insert(moved);
  return {};
}

}  // namespace ziz::game
