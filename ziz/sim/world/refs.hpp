#pragma once
// The door to a reference's live state: the first change copies a placed
// reference (or the player) into the world's own map, with its contents.

#include <cstddef>
#include <optional>
#include <span>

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
// Advances `cursor` past the next live reference of a respawning container base.
std::optional<FormId> next_respawning_container(const World& w, std::span<const FormId> ids,
                                                std::size_t& cursor);

}  // namespace ziz::sim
