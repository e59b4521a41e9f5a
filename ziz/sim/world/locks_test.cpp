/*
 * Checks locks and default-open state on a sample world extended with two doors that lead to each
 * other, of which just the back one is locked. The fixture builds that world afresh for each test,
 * and the level test builds further ones with other chest levels. Results are read both through
 * the query functions and from the world's own maps and counter, which shows where a change was
 * stored.
 */
#include "ziz/sim/world/locks.hpp"

#include <gtest/gtest.h>

#include "testing/copying_save.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

constexpr FormId DOOR = 0x620, FRONT_DOOR = 0x1010, BACK_DOOR = 0x1011, KEY = 0x555;

// A door without a lock leading to a locked one, beside the sample world.
testing::SnapWorld door_world(std::uint8_t chest_level = 50) {
  snap::SimData sim = testing::sample_sim_data();
  // A copy, so the insertion into the same table below can't disturb it.
  snap::BaseRecord door = sim.bases.at(ROCK);
  door.form_id = DOOR;
  door.signature = {'D', 'O', 'O', 'R'};
  door.data = snap::BaseDoor{};
  sim.bases[DOOR] = door;
  // form_signature reads this table rather than the base record; without the entry lock_holder
  // would not take the front reference for a door.
  sim.form_types[DOOR] = door.signature;
  snap::WorldData wd = testing::sample_world_data();
  snap::RefLock chest_lock = *wd.refs.at(CHEST_REF).lock();
  chest_lock.level = chest_level;
  wd.refs.at(CHEST_REF).set_lock(chest_lock);
  snap::PlacedRef front = wd.refs.at(ROCK_REF);
  front.base = DOOR;
  front.extras.edit().teleport = snap::RefTeleport{BACK_DOOR, {1, 2, 3}, {0, 0, 0}, false};
  wd.refs[FRONT_DOOR] = front;
  // Copied from the front door, so it shares its base and differs in its destination and lock.
  snap::PlacedRef back = front;
  back.extras.edit().teleport = snap::RefTeleport{FRONT_DOOR, {4, 5, 6}, {0, 0, 0}, false};
  back.set_lock(snap::RefLock{30, std::nullopt, false});
  wd.refs[BACK_DOOR] = back;
  return testing::written_snap_world(sim, wd);
}

class Locks : public ::testing::Test {
 protected:
  // Must stay declared before w: members are initialised in declaration order, and w is built from
  // this one.
  testing::SnapWorld snap = door_world();
  World w = new_world(snap.sim, snap.world, {.player_level = 3});
};

TEST_F(Locks, LeveledLocksReadTheReferenceLevel) {
  struct Case {
    std::uint8_t stored;
    std::optional<std::uint16_t> level;
    std::uint8_t want;
  };
  // Stored 20 at level 21 gives 20 + 2 * 25 = 70, and at 41 the sum 120 is capped. Levels 1 and 0
  // both add nothing. Without a level of its own the chest takes the player's 3, which adds
  // nothing either. A stored 101 passes through unchanged, while 100 at level 11 would be 125 and
  // stays at 100.
  const Case cases[] = {{20, 21, 70},           {20, 41, 100},   {20, 1, 20},   {20, 0, 20},
                        {20, std::nullopt, 20}, {101, 200, 101}, {100, 11, 100}};
  for (const Case& c : cases) {
    auto s = door_world(c.stored);
    World v = new_world(s.sim, s.world, {.player_level = 3});
    // Set before the live pass, because ref_lock returns a live state's lock as stored and doesn't
    // work out the level again.
    if (c.level) v.ref_levels[CHEST_REF] = RefLevel{*c.level, false};
    // Read from the placed record, then from the live state its first
    // change makes.
    for (const bool live : {false, true}) {
      SCOPED_TRACE(live ? "live" : "placed");
      if (live) {
        ASSERT_TRUE(ref_mut(v, CHEST_REF));
      }
      auto lock = ref_lock(v, CHEST_REF);
      ASSERT_TRUE(lock);
      EXPECT_EQ(lock->level, c.want) << int{c.stored} << " at " << c.level.value_or(0);
      EXPECT_TRUE(lock->locked);
      EXPECT_EQ(lock->key, KEY);
    }
  }
  EXPECT_FALSE(ref_lock(w, ROCK_REF));
  // A lock without a key has none in the live state either.
  ASSERT_TRUE(ref_mut(w, BACK_DOOR));
  auto back = ref_lock(w, BACK_DOOR);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->level, 30);
  EXPECT_FALSE(back->key);
}

TEST_F(Locks, ADoorIsGuardedByTheDoorItLeadsTo) {
  EXPECT_EQ(lock_holder(w, FRONT_DOOR), BACK_DOOR);
  EXPECT_EQ(lock_holder(w, BACK_DOOR), BACK_DOOR);
  EXPECT_EQ(ref_is_locked(w, FRONT_DOOR), true);
  std::uint64_t changes = w.lock_changes;
  ASSERT_TRUE(unlock_ref(w, FRONT_DOOR));
  EXPECT_EQ(w.lock_changes, changes + 1);
  EXPECT_EQ(ref_is_locked(w, BACK_DOOR), false);
  // The change lands on the back door's live state; the front door, through which it was asked,
  // gets none.
  EXPECT_FALSE(w.live_refs.at(BACK_DOOR).lock->locked);
  EXPECT_FALSE(w.is_live(FRONT_DOOR));
  // Nothing to unlock: the counter stays.
  ASSERT_TRUE(unlock_ref(w, ROCK_REF));
  EXPECT_EQ(w.lock_changes, changes + 1);
  // The player has no lock yet is a known reference, so the answer is false and not an error.
  EXPECT_EQ(ref_is_locked(w, PLAYER_REF), false);
  EXPECT_EQ(ref_is_locked(w, 0x9999).error(), SimError::unknown_ref(0x9999));
}

TEST_F(Locks, AKeyOnALocklessReferenceMakesAnOpenLock) {
  std::uint64_t changes = w.lock_changes;
  ASSERT_TRUE(set_lock_key(w, ROCK_REF, 0x777));
  // Level 0 and not locked: the key alone was added.
  EXPECT_EQ(w.live_refs.at(ROCK_REF).lock, (RefLock{0, 0x777u, false}));
  EXPECT_EQ(w.lock_changes, changes + 1);
  EXPECT_EQ(set_lock_key(w, 0x9999, 1).error(), SimError::unknown_ref(0x9999));
}

TEST_F(Locks, DefaultOpenKeepsOnlyDifferences) {
  EXPECT_EQ(default_open_of(w, SAFE_REF), true);
  ASSERT_TRUE(set_default_open(w, SAFE_REF, false));
  EXPECT_EQ(default_open_of(w, SAFE_REF), false);
  // The safe is open in its placed record, so false is a difference and is kept; setting true
  // again removes the entry.
  EXPECT_EQ(testing::snapshot_world(w).default_open, (std::map<FormId, bool>{{SAFE_REF, false}}));
  ASSERT_TRUE(set_default_open(w, SAFE_REF, true));
  EXPECT_TRUE(testing::snapshot_world(w).default_open.empty());

  // The player's default is closed, so here true is the value that gets stored.
  EXPECT_EQ(default_open_of(w, PLAYER_REF), false);
  ASSERT_TRUE(set_default_open(w, PLAYER_REF, true));
  EXPECT_EQ(default_open_of(w, PLAYER_REF), true);

  ASSERT_TRUE(set_deleted(w, ROCK_REF, true));
  // A deleted created reference is found through this map, unlike the rock, whose deletion is
  // marked on its live state.
  w.deleted_created[0xFF000100] = ROCK;
  struct Case {
    FormId ref;
    SimError want;
  };
  for (const Case& c : {Case{ROCK_REF, SimError::deleted(ROCK_REF)},
                        Case{0xFF000100, SimError::deleted(0xFF000100)},
                        Case{0x9999, SimError::unknown_ref(0x9999)}}) {
    // Reading and writing must fail alike, as both check the placed value first.
    EXPECT_EQ(default_open_of(w, c.ref).error(), c.want);
    EXPECT_EQ(set_default_open(w, c.ref, true).error(), c.want);
  }
}

}  // namespace
}  // namespace ziz::sim
