#pragma once
// The door to a reference's live state: the first change copies a placed
// reference (or the player) into the world's own map, with its contents.

#include <cstddef>
#include <optional>
#include <span>

#include "ziz/sim/world/dynamic_ids.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// Also for an already live reference: it is recorded as changed and queued
// for the cell index again.
SimResult<RefState*> ref_mut(World& w, FormId id);
// Moves a placed reference back to its placed cell, position and rotation,
// through `ref_mut` (so recorded as changed); a reference without a placed
// record keeps where it is.
SimResult<void> move_ref(World& w, FormId id);
// `ref_mut`, then `Deleted` or `NoInventory`.
SimResult<RefState*> ref_inventory(World& w, FormId id);
// `touch_recorded` of a created reference: its change counted as well.
RefState* touch_recorded_made(World& w, FormId id, RefState& s);
// What `ref_mut` does to `s`, the live state of `id` already recorded as
// changed, for a caller that holds it from an earlier `ref_mut`: a created
// reference's change counted, the cell index's queue told; no look-up. A
// load-order reference counts no change: its touch only tells the queue.
inline RefState* touch_recorded(World& w, FormId id, RefState& s) {
  if (id >= DYNAMIC_FIRST) return touch_recorded_made(w, id, s);
  note_ref_changed(w, id);
  return &s;
}
// Whether a live state can take items: not deleted, and holding an inventory.
inline bool holds_inventory(const RefState& s) noexcept { return !s.deleted && s.inventory; }
// `s` (the state of `id`) when it can take items: `Deleted` first, then
// `NoInventory`, as `ref_inventory` checks the state it reached.
SimResult<RefState*> inventory_holder(FormId id, RefState& s);
// Advances `cursor` past the next live reference of a respawning container base.
std::optional<FormId> next_respawning_container(const World& w, std::span<const FormId> ids,
                                                std::size_t& cursor);

}  // namespace ziz::sim
