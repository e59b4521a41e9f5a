#pragma once
// Which of a weapon's mods an NPC's weapon comes with: a deterministic roll
// from the world's seed, the actor, the weapon and the actor's resurrection
// counter, with a chance that grows with the actor's level.

#include <cstdint>

namespace ziz::game {

// The mask of chosen mods, a subset of `available` (bits 1, 2 and 4 for the
// weapon's three mod slots); 0 when the weapon gets none.
std::uint8_t weapon_mod_roll(std::uint64_t seed, std::uint32_t actor, std::uint32_t weapon, std::uint32_t counter,
                             std::int32_t level, std::uint8_t available);

}  // namespace ziz::game
