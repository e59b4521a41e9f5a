// A world changed through placing, item, equipping, lock, value and clock
// operations survives its saved form: rebuilt, it answers the same and goes
// on with the same ids and the same words.

#include <gtest/gtest.h>

#include "testing/copying_save.hpp"
#include "testing/sim_state_text.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/clock.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"
#include "ziz/sim/world/state_taking.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

TEST(Operations, SurviveTheSavedForm) {
  snap::SimData sim = testing::sample_sim_data();
  std::get<snap::BaseActor>(sim.bases.at(PLAYER_BASE).data).special =
      std::array<std::uint8_t, 7>{5, 5, 5, 5, 5, 5, 5};
  auto snap = testing::written_snap_world(sim, testing::sample_world_data());
  World w = new_world(snap.sim, snap.world, {.seed = 77, .player_level = 4});

  FormId rock = *place_at(w, ROCK, CELL, {1, 2, 3}, {0, 0, 1}, 3);
  FormId raider = *place_at(w, RAIDER, CELL, {4, 5, 6}, {}, 1);
  ASSERT_TRUE(add_item(w, PLAYER_REF, LOOT_LIST, 2, AddCondition::set(0.5f)));
  ASSERT_TRUE(add_item_plain(w, PLAYER_REF, HAT, 1, {}));
  ASSERT_TRUE(equip_item(w, PLAYER_REF, PISTOL, {}, false));
  ASSERT_TRUE(set_equip_lock(w, PLAYER_REF, PISTOL, EquipLock::NoUnequip));
  auto dropped = drop_items(w, PLAYER_REF, HAT, 1, {});
  ASSERT_TRUE(dropped);
  ASSERT_TRUE(set_lock_key(w, ROCK_REF, 0x777));
  ASSERT_TRUE(unlock_ref(w, CHEST_REF));
  ASSERT_TRUE(set_default_open(w, SAFE_REF, false));
  ASSERT_TRUE(set_special_value(w, PLAYER_REF, "Luck", 9));
  ASSERT_TRUE(advance_clock_globals(w, 2.5));

  const std::string text = testing::sim_state_text(testing::snapshot_world(w));
  auto back = testing::build_world(snap.sim, snap.world, testing::snapshot_world(w));
  ASSERT_TRUE(back) << back.error().message;
  World& v = *back;
  EXPECT_EQ(testing::sim_state_text(testing::snapshot_world(v)), text);

  for (World* x : {&w, &v}) {
    EXPECT_EQ(special_value(*x, PLAYER_REF, "luck"), 9.0f);
    EXPECT_EQ(ref_is_locked(*x, CHEST_REF), false);
    EXPECT_EQ(ref_lock(*x, ROCK_REF), (RefLock{0, 0x777u, false}));
    EXPECT_EQ(default_open_of(*x, SAFE_REF), false);
    EXPECT_EQ(check_unequip_lock(*x, PLAYER_REF, PISTOL).error(),
              SimError::script_locked(PISTOL, true));
    EXPECT_EQ(x->live_refs.at(rock).count, 3);
    EXPECT_EQ(x->live_refs.at((*dropped)[0]).base, HAT);
    EXPECT_TRUE(x->live_refs.at(raider).outfitted);
    EXPECT_EQ(clock_globals(*x)->hour, 2.5f);
  }
  EXPECT_EQ(v.live_refs.at(PLAYER_REF), w.live_refs.at(PLAYER_REF));
  EXPECT_EQ(v.clock_days_passed, w.clock_days_passed);
  // Both go on alike: the same next id and the same leveled rolls.
  EXPECT_EQ(place_at(v, ROCK, CELL, {}, {}, 1), place_at(w, ROCK, CELL, {}, {}, 1));
  EXPECT_EQ(add_item(v, PLAYER_REF, LOOT_LIST, 1, AddCondition::keep()),
            add_item(w, PLAYER_REF, LOOT_LIST, 1, AddCondition::keep()));
  EXPECT_EQ(v.rng.word_pos(), w.rng.word_pos());
}

// The importer takes the states out of a world it plays on no more: the
// saved form must be the copy's, with inventories, deleted created
// references left out but remembered, and ids in ascending order.
TEST(Operations, TakingTheSavedFormGivesTheCopy) {
  auto snap = testing::written_snap_world(testing::sample_sim_data(), testing::sample_world_data());
  World w = new_world(snap.sim, snap.world, {.seed = 5, .player_level = 2});
  FormId kept = *place_at(w, ROCK, CELL, {1, 2, 3}, {}, 2);
  FormId gone = *place_at(w, RAIDER, CELL, {4, 5, 6}, {}, 1);
  ASSERT_TRUE(add_item(w, PLAYER_REF, LOOT_LIST, 2, AddCondition::set(0.5f)));
  ASSERT_TRUE(add_item_plain(w, CHEST_REF, HAT, 3, {}));
  ASSERT_TRUE(set_deleted(w, gone, true));
  ASSERT_TRUE(set_lock_key(w, ROCK_REF, 0x777));

  const SimState copied = testing::snapshot_world(w);
  ASSERT_TRUE(copied.refs.contains(kept));
  ASSERT_FALSE(copied.refs.contains(gone));
  ASSERT_TRUE(copied.deleted_created.contains(gone));
  ASSERT_TRUE(copied.refs.at(CHEST_REF).inventory.has_value());
  EXPECT_EQ(take_snapshot_world(w), copied);
}

TEST(Operations, AWorldBuiltTakingTheStatesIsTheWorldBuiltFromACopy) {
  auto snap = testing::written_snap_world(testing::sample_sim_data(), testing::sample_world_data());
  World w = new_world(snap.sim, snap.world, {.seed = 5, .player_level = 2});
  ASSERT_TRUE(place_at(w, ROCK, CELL, {1, 2, 3}, {}, 2));
  ASSERT_TRUE(place_at(w, RAIDER, CELL, {4, 5, 6}, {}, 1));  // a created actor: its place is marked on build
  ASSERT_TRUE(add_item_plain(w, CHEST_REF, HAT, 3, {}));
  ASSERT_TRUE(set_lock_key(w, ROCK_REF, 0x777));
  const SimState saved = testing::snapshot_world(w);

  auto copied = testing::build_world(snap.sim, snap.world, saved);
  ASSERT_TRUE(copied) << copied.error().message;
  SimState taken_from = saved;
  auto taken = build_world_taking_refs(snap.sim, snap.world, taken_from);
  ASSERT_TRUE(taken) << taken.error().message;
  EXPECT_EQ(testing::snapshot_world(*taken), testing::snapshot_world(*copied));
  EXPECT_EQ(taken->dynamic_object_refs, copied->dynamic_object_refs);
  EXPECT_TRUE(taken_from.refs.empty());
  taken_from.refs = saved.refs;
  EXPECT_EQ(taken_from, saved);  // all but the states stays

  // A state that does not build gives its states back untouched.
  SimState bad = saved;
  bad.rng_word_pos = "twelve";
  ASSERT_FALSE(build_world_taking_refs(snap.sim, snap.world, bad));
  EXPECT_EQ(bad.refs, saved.refs);
}

}  // namespace
}  // namespace ziz::sim
