#pragma once
// Two lookups over the cooked snapshot's static data that the importer's
// summary of a converted save makes: the player's weapon, and where the
// door of an interior cell comes out in the Mojave.

#include <cstdint>
#include <optional>
#include <span>

#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

// The worldspace whose doors give the summary a position outside.
inline constexpr std::uint32_t WASTELAND_WORLDSPACE = 0x000DA726;

// Whether `id` is a base form of the snapshot that is a weapon: an item of
// the weapon kind. Forms cloned at run time are not in the snapshot.
bool is_snapshot_weapon(const snap::SimData& sim, std::uint32_t id);

// The first id of `equipped` (the player's equipped index, lowest id first)
// whose base form in the snapshot is a weapon. Forms cloned at run time are
// not in the snapshot and never qualify.
std::optional<std::uint32_t> first_weapon_id(std::span<const std::uint32_t> equipped,
                                             const snap::SimData& sim);

// The teleport link of the lowest placed reference of `cell` whose
// destination door stands in a cell of the wasteland worldspace; only the
// snapshot's placed references count.
const snap::RefTeleport* exit_door_destination(std::uint32_t cell, const snap::WorldData& world);

}  // namespace ziz::game
