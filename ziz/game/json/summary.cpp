/*
 * Answers both lookups by scanning in the order given and stopping at the first match, reading the
 * static data without changing it.
 */
#include "ziz/game/json/summary.hpp"

#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

bool is_snapshot_weapon(const snap::SimData& sim, std::uint32_t id) {
  const snap::BaseItem* item = sim::base_data_static(sim, id);
  return item != nullptr && item->kind == snap::ItemKind::Weapon;
}

std::optional<std::uint32_t> first_weapon_id(std::span<const std::uint32_t> equipped,
                                             const snap::SimData& sim) {
  for (std::uint32_t id : equipped) {
    if (is_snapshot_weapon(sim, id)) return id;
  }
  return std::nullopt;
}

const snap::RefTeleport* exit_door_destination(std::uint32_t cell, const snap::WorldData& world) {
  for (const auto& [id, ref] : world.refs) {
    if (ref.cell() != cell || !ref.extras->teleport) continue;
    // The link names only the far door, so that door is looked up for its cell; one not placed, or
    // without a cell, is passed over and the scan goes on.
    const snap::PlacedRef* door = sim::placed_ref(world, ref.extras->teleport->door);
    if (door == nullptr || !door->cell()) continue;
    // The pointer leads into `world`, which must outlive it.
    if (sim::cell_worldspace(world, *door->cell()) == WASTELAND_WORLDSPACE) return &*ref.extras->teleport;
  }
  return nullptr;
}

}  // namespace ziz::game
