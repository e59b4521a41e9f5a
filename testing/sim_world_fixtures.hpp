#pragma once
// Small first and second "game.snap" parts for world tests, passed through
// the snapshot writers and readers so the world runs on what a file holds.

#include <cstdint>

#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::testing {

struct SnapWorld {
  snap::SimData sim;
  snap::WorldData world;
};

// Both parts written back to back and read again.
SnapWorld written_snap_world(const snap::SimData& sim, const snap::WorldData& world);

// Ids of the sample world.
namespace sample {
inline constexpr std::uint32_t GAME_YEAR = 0x35, GAME_MONTH = 0x36, GAME_DAY = 0x37,
                               GAME_HOUR = 0x38, DAYS_PASSED = 0x39, CHANCE_GLOBAL = 0x3A;
inline constexpr std::uint32_t PISTOL = 0x100;     // weapon
inline constexpr std::uint32_t PIP_BOY = 0x101;    // always-worn armour, slot 0x4
inline constexpr std::uint32_t HAT = 0x102;        // armour, slot 0x6
inline constexpr std::uint32_t STIMPAK = 0x103;    // kind 5
inline constexpr std::uint32_t HOLOTAPE = 0x104;   // quest item
inline constexpr std::uint32_t LOOT_LIST = 0x300;  // leveled: pistol or stimpaks
inline constexpr std::uint32_t SELF_LIST = 0x301;  // leveled: contains itself
inline constexpr std::uint32_t CHEST = 0x400;      // container: loot list and two stimpaks
inline constexpr std::uint32_t RAIDER = 0x500;     // NPC_ with a pistol
inline constexpr std::uint32_t ROCK = 0x600;       // STAT
inline constexpr std::uint32_t TERMINAL = 0x700;   // known form with no base record
inline constexpr std::uint32_t ZONE_MIN10 = 0x800, ZONE_MATCH = 0x801;
inline constexpr std::uint32_t CELL = 0x2000, CELL_WEST = 0x2001, INTERIOR = 0x2002;
inline constexpr std::uint32_t WORLDSPACE = 0x3000;
// Placed references, all in CELL except the interior one.
inline constexpr std::uint32_t CHEST_REF = 0x1000;   // leveled lock of level 50
inline constexpr std::uint32_t RAIDER_REF = 0x1001;  // ACHR, hard, zone ZONE_MIN10
inline constexpr std::uint32_t DOOR_REF = 0x1002;    // disabled, parent ROCK_REF inverted
inline constexpr std::uint32_t ROCK_REF = 0x1003;
inline constexpr std::uint32_t PISTOL_REF = 0x1004;  // count 5, condition 0.5, owned by the player
inline constexpr std::uint32_t SAFE_REF = 0x1005;    // in INTERIOR, default open
}  // namespace sample

snap::SimData sample_sim_data();
snap::WorldData sample_world_data();
SnapWorld sample_snap_world();

}  // namespace ziz::testing
