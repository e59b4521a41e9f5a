#include "ziz/sim/world/zones.hpp"

#include <gtest/gtest.h>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

class Zones : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  World w = new_world(snap.sim, snap.world, {});
};

TEST_F(Zones, ReferenceCellAndWorldspaceZones) {
  EXPECT_EQ(ref_zone(w, RAIDER_REF), ZONE_MIN10);  // its own
  EXPECT_EQ(ref_zone(w, CHEST_REF), ZONE_MATCH);   // its cell's
  EXPECT_EQ(ref_zone(w, SAFE_REF), std::nullopt);
  EXPECT_EQ(ref_zone(w, 0x9999), std::nullopt);

  w.worldspace_zone_overrides[WORLDSPACE] = ZONE_MIN10;
  EXPECT_EQ(zone_of(w, CELL_WEST), ZONE_MIN10);
  // An empty override makes the cell zoneless, its worldspace's zone too.
  w.cell_zone_overrides[CELL_WEST] = std::nullopt;
  EXPECT_EQ(zone_of(w, CELL_WEST), std::nullopt);
  // An empty reference override skips the reference's own zone for its cell's.
  w.ref_zone_overrides[RAIDER_REF] = std::nullopt;
  EXPECT_EQ(ref_zone(w, RAIDER_REF), ZONE_MATCH);
  w.ref_zone_overrides[RAIDER_REF] = ZONE_MIN10;
  EXPECT_EQ(ref_zone(w, RAIDER_REF), ZONE_MIN10);
}

TEST_F(Zones, ZoneLevelFromMinimumAndMatchFlag) {
  struct Case {
    const char* name;
    FormId zone;
    std::int8_t min_override;
    std::uint16_t player;
    std::uint16_t want;
  };
  const Case cases[] = {
      {"below the minimum", ZONE_MIN10, 10, 4, 10},
      {"matching the player", ZONE_MATCH, 10, 4, 4},
      {"above the minimum", ZONE_MIN10, 10, 12, 12},
      {"negative minimum counts as 0", ZONE_MIN10, -5, 0, 1},
      {"not a zone", 0x9999, 0, 0, 1},
  };
  for (const Case& c : cases) {
    World v = new_world(snap.sim, snap.world, {});
    set_zone_min_level(v, c.zone, c.min_override);
    v.zone_levels_follow_player = true;
    EXPECT_EQ(fix_zone_level(v, c.zone, c.player), c.want) << c.name;
  }
}

TEST_F(Zones, FixedLevelsStayUnlessTheyFollowThePlayer) {
  EXPECT_EQ(fix_zone_level(w, ZONE_MIN10, 4), 10);
  EXPECT_EQ(fix_zone_level(w, ZONE_MIN10, 30), std::nullopt);
  EXPECT_EQ(recorded_zone_level(w, ZONE_MIN10), 10);
  w.zone_levels_follow_player = true;
  EXPECT_EQ(fix_zone_level(w, ZONE_MIN10, 8), std::nullopt);  // still 10
  EXPECT_EQ(fix_zone_level(w, ZONE_MIN10, 30), 30);
}

TEST_F(Zones, ReferenceLevelScalesByModifier) {
  // Hard raider in a zone fixed at 8: 8 x 125% = 10.
  w.zone_levels[ZONE_MIN10] = 8;
  EXPECT_EQ(ref_level(w, RAIDER_REF, 3, true), (RefLevel{10, false}));
  // Not using fixed levels: the zone's minimum of 10 x 125%.
  EXPECT_EQ(ref_level(w, RAIDER_REF, 3, false), (RefLevel{12, false}));
  // A negative multiplier falls back to the built-in 1.25.
  ASSERT_TRUE(set_game_setting(w, "fLeveledActorMultHard", -1.0f));
  EXPECT_EQ(ref_level(w, RAIDER_REF, 3, true), (RefLevel{10, false}));
  ASSERT_TRUE(set_game_setting(w, "fLeveledActorMultHard", 0.001f));
  EXPECT_EQ(ref_level(w, RAIDER_REF, 3, true), (RefLevel{1, false}));
  // A recorded level is taken unscaled.
  w.ref_levels[RAIDER_REF] = {7, true};
  EXPECT_EQ(ref_level(w, RAIDER_REF, 3, true), (RefLevel{7, true}));
  // No zone at all: the player level, at least 1.
  EXPECT_EQ(ref_level(w, SAFE_REF, 0, true), (RefLevel{1, false}));
}

TEST_F(Zones, NeverResetsFlagAndRespawnOverride) {
  ASSERT_EQ(zone_of(w, CELL), ZONE_MATCH);
  EXPECT_TRUE(encounter_zone(w, ZONE_MATCH)->never_resets);
  w.zone_respawns[ZONE_MATCH] = true;
  EXPECT_FALSE(encounter_zone(w, ZONE_MATCH)->never_resets);
  EXPECT_EQ(zone_of(w, INTERIOR), std::nullopt);
}

}  // namespace
}  // namespace ziz::sim
