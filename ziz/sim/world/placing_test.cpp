/*
 * Checks placements, scene copies and drops against a small sample world. Besides the returned
 * ids, the tests look at the world's book-keeping: the id counter, the change stamp, the live and
 * changed sets and the dynamic objects. Failing calls are checked for what they leave untouched as
 * well as for their error.
 */
#include "ziz/sim/world/placing.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/sim_world_fixtures.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

constexpr FormId ALIAS = 0xABC00;
constexpr Vec3 HERE{10, 20, 30};
constexpr Vec3 TURNED{0, 0, 1};

// Each test gets a fresh world. `snap` has to stay declared before `w`, since members are built in
// declaration order and `w` is made from its data.
class Placing : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  World w = new_world(snap.sim, snap.world, {.seed = 5, .player_level = 3});
};

TEST_F(Placing, NewReferencesTakeConsecutiveDynamicIds) {
  struct Case {
    std::int32_t count;
    std::int32_t stored;
  };
  // Counts below 2 are stored as 1, and from 2 upwards they are kept.
  const Case cases[] = {{0, 1}, {-4, 1}, {1, 1}, {2, 2}, {40, 40}};
  FormId want = DYNAMIC_FIRST;
  for (const Case& c : cases) {
    std::uint64_t stamp = w.change_stamp;
    auto id = place_at(w, ROCK, CELL, HERE, TURNED, c.count);
    ASSERT_TRUE(id);
    // `want` starts at DYNAMIC_FIRST and moves on with each placement, so a skipped or reused id
    // fails here.
    EXPECT_EQ(*id, want++);
    const RefState& s = w.live_refs.at(*id);
    EXPECT_EQ(s.count, c.stored) << c.count;
    EXPECT_EQ(s.base, ROCK);
    EXPECT_EQ(s.rare->made_at, (MadeAt{CELL, HERE}));
    EXPECT_EQ(s.rare->made_rot, TURNED);
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.inventory);
    EXPECT_EQ(w.change_stamp, stamp + 1);
    // Only dynamic enable parents are journalled.
    EXPECT_TRUE(w.change_journal.empty());
    EXPECT_TRUE(w.live_ids.contains(*id));
    EXPECT_TRUE(w.changed_ids.contains(*id));
  }
  EXPECT_EQ(w.next_dynamic, want);
}

TEST_F(Placing, OnlyNonActorsJoinTheDynamicObjects) {
  std::uint64_t changes = w.dynamic_object_changes;
  FormId rock = *place_at(w, ROCK, CELL, HERE, TURNED, 1);
  // The rock raises the change counter by one. The raider placed next must leave both the counter
  // and the set as they are.
  EXPECT_EQ(w.dynamic_object_changes, changes + 1);
  FormId raider = *place_at(w, RAIDER, CELL, HERE, TURNED, 1);
  EXPECT_EQ(w.dynamic_object_changes, changes + 1);
  EXPECT_EQ(w.dynamic_object_refs, (std::set<FormId>{rock}));
  // An actor gets its base's contents and counts as dressed.
  const RefState& r = w.live_refs.at(raider);
  ASSERT_TRUE(r.inventory);
  EXPECT_EQ(item_units(*r.inventory, PISTOL), 1);
  EXPECT_TRUE(r.outfitted);
}

TEST_F(Placing, AContainerRollsItsListOnce) {
  // The chest's list: a percentage word, then the choice among one candidate.
  const std::uint64_t before = w.rng.word_pos().lo;
  FormId chest = *place_at(w, CHEST, CELL, HERE, TURNED, 1);
  // Exactly two words are used up. A second roll of the list would move the generator further and
  // change later results for the same seed.
  EXPECT_EQ(w.rng.word_pos().lo, before + 2);
  const RefState& s = w.live_refs.at(chest);
  EXPECT_EQ(item_units(*s.inventory, PISTOL), 1);
  EXPECT_EQ(item_units(*s.inventory, STIMPAK), 2);
  EXPECT_FALSE(s.outfitted);  // not an actor
}

TEST_F(Placing, ANewReferenceNeverReplacesALiveOne) {
  FormId first = *place_at(w, ROCK, CELL, HERE, TURNED, 7);
  w.next_dynamic = first;  // as a saved state may hold it
  // The counter now points at the live rock, so the allocator has to step over it and hand out the
  // next id.
  FormId second = *place_at(w, STIMPAK, std::nullopt, HERE, TURNED, 1);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(w.live_refs.at(first).count, 7);
  EXPECT_EQ(w.live_refs.at(first).base, ROCK);
}

TEST_F(Placing, TheLastDynamicIdIsHandedOutOnce) {
  // Two ids are left in the range, 0xFFFFFFFE and 0xFFFFFFFF, so the third placement is the first
  // to fail.
  w.next_dynamic = 0xFFFFFFFE;
  EXPECT_EQ(place_at(w, ROCK, CELL, HERE, TURNED, 1), 0xFFFFFFFEu);
  EXPECT_EQ(place_at(w, ROCK, CELL, HERE, TURNED, 2), 0xFFFFFFFFu);
  // The counter never wraps to 0 or into placed ids.
  EXPECT_EQ(place_at(w, ROCK, CELL, HERE, TURNED, 3).error().kind, SimErrorKind::DynamicIdTaken);
  // Drops draw from the same counter, so they fail in the same way as placements.
  EXPECT_EQ(drop_stacks(w, PLAYER_REF, HAT, {ItemStack{1, {}}}, false).error().kind,
            SimErrorKind::DynamicIdTaken);
  // The failed calls neither overwrote the holder of the last id, which still has count 2, nor
  // moved the counter.
  EXPECT_EQ(w.live_refs.at(0xFFFFFFFF).count, 2);
  EXPECT_EQ(w.next_dynamic, 0xFFFFFFFFu);
}

// A world holds at most MADE_REFS_LIMIT references made during play, live
// or made and deleted: past it a placement and a drop fail as when the
// dynamic range is used up, and nothing is made.
TEST_F(Placing, TheWorldHoldsABoundedNumberOfMadeReferences) {
  const FormId first = *place_at(w, ROCK, CELL, HERE, TURNED, 1);
  // Adds MADE_REFS_LIMIT - 3 deleted entries, which with the one live rock makes two fewer than
  // the limit. Writing i + 3 on the left avoids an unsigned subtraction. The ids ascend, so the
  // end is the right hint on every pass.
  for (std::size_t i = 0; i + 3 < MADE_REFS_LIMIT; ++i)
    w.deleted_created.emplace_hint(w.deleted_created.end(), 0xFF800000 + static_cast<FormId>(i), ROCK);
  ASSERT_EQ(made_refs_held(w), MADE_REFS_LIMIT - 2);
  EXPECT_TRUE(dynamic_ids_left(w, 2));
  EXPECT_FALSE(dynamic_ids_left(w, 3));
  // This placement and the drop after it take the last two places.
  EXPECT_TRUE(place_at(w, ROCK, CELL, HERE, TURNED, 1));
  EXPECT_TRUE(drop_stacks(w, PLAYER_REF, HAT, {ItemStack{1, {}}}, false));
  EXPECT_FALSE(dynamic_ids_left(w, 1));
  // Read once the world is full, so that the two refused calls can be shown to add no reference
  // and use no id.
  const std::size_t live = w.live_refs.size();
  const FormId next = w.next_dynamic;
  EXPECT_EQ(place_at(w, ROCK, CELL, HERE, TURNED, 1).error().kind, SimErrorKind::DynamicIdTaken);
  EXPECT_EQ(drop_stacks(w, PLAYER_REF, HAT, {ItemStack{1, {}}}, false).error().kind, SimErrorKind::DynamicIdTaken);
  EXPECT_EQ(w.live_refs.size(), live);
  EXPECT_EQ(w.next_dynamic, next);
  // A reference that goes makes room for one.
  w.deleted_created.erase(w.deleted_created.begin());
  EXPECT_TRUE(place_at(w, ROCK, CELL, HERE, TURNED, 1));
  // One entry went and one came, so the world is exactly at its limit again.
  EXPECT_EQ(made_refs_held(w), MADE_REFS_LIMIT);
  EXPECT_TRUE(w.live_ids.contains(first));
}

TEST_F(Placing, FailuresLeaveNothingBehind) {
  FormId before = w.next_dynamic;
  EXPECT_EQ(place_at(w, 0x9999, CELL, HERE, TURNED, 1).error(), SimError::unknown_base(0x9999));
  // The base is checked before an id is taken, so the counter has not moved.
  EXPECT_EQ(w.next_dynamic, before);

  // Contents that never resolve: the id stays used, nothing becomes live.
  w.content_overrides[ROCK] = {ItemEntry{{}, SELF_LIST, 1}};
  EXPECT_EQ(place_at(w, ROCK, CELL, HERE, TURNED, 1).error(), SimError::leveled_nesting(SELF_LIST));
  EXPECT_EQ(w.next_dynamic, before + 1);
  EXPECT_TRUE(w.live_refs.empty());
}

TEST_F(Placing, SceneCopiesNeedAStaticSourceAndAFreshAlias) {
  struct Case {
    const char* what;
    FormId alias;
    SceneSource source;
  };
  // Each case breaks one condition: a source with the wrong signature, a source without a record,
  // and an alias that is already a form.
  const Case refused[] = {
      {"actor source", ALIAS, {std::nullopt, RAIDER}},
      {"unknown source", ALIAS, {std::nullopt, 0x9999}},
      {"alias is a real form", ROCK, {std::nullopt, ROCK}},
  };
  for (const Case& c : refused) {
    auto id = place_scene_copy(w, c.alias, c.source, CELL, HERE, TURNED, 1);
    ASSERT_FALSE(id) << c.what;
    // The error carries the alias even where the source is at fault.
    EXPECT_EQ(id.error(), SimError::unsupported_scene_base(c.alias)) << c.what;
    EXPECT_EQ(id.error().message(),
              fmt::format("0x{:08X} is not a supported temporary scene base", c.alias));
  }
  EXPECT_TRUE(w.live_refs.empty());

  auto id = place_scene_copy(w, ALIAS, {"Boulder", ROCK}, CELL, HERE, TURNED, 1);
  ASSERT_TRUE(id);
  // The reference holds the alias as its base. The real form is found only through `scene_copies`.
  EXPECT_EQ(w.live_refs.at(*id).base, ALIAS);
  EXPECT_EQ(w.scene_copies.at(ALIAS), (SceneSource{"Boulder", ROCK}));
  // The same copy again is fine; another name or source under the alias is not.
  EXPECT_TRUE(place_scene_copy(w, ALIAS, {"Boulder", ROCK}, CELL, HERE, TURNED, 1));
  // Names are compared exactly, so a different letter case counts as another source, and so does a
  // missing name.
  EXPECT_FALSE(place_scene_copy(w, ALIAS, {"boulder", ROCK}, CELL, HERE, TURNED, 1));
  EXPECT_FALSE(place_scene_copy(w, ALIAS, {std::nullopt, ROCK}, CELL, HERE, TURNED, 1));
}

// One stack per count, in the given order and with empty extra data.
ItemStacks stacks_of(std::initializer_list<std::int32_t> counts) {
  ItemStacks out;
  for (std::int32_t n : counts) out.push_back(ItemStack{n, {}});
  return out;
}

// x and y come out of sine and cosine and get a fixed tolerance. z is a plain sum, so the tighter
// float comparison is enough.
void expect_at(const RefState& s, float x, float y, float z) {
  EXPECT_NEAR(s.pos[0], x, 1e-3);
  EXPECT_NEAR(s.pos[1], y, 1e-3);
  EXPECT_FLOAT_EQ(s.pos[2], z);
}

TEST_F(Placing, SpreadDropsWalkAroundEarlierStacks) {
  (*ref_mut(w, PLAYER_REF))->pos = {0, 0, 5};
  ItemStacks stacks = stacks_of({1, 2, 3});
  stacks[1].extra.condition = 0.5f;
  auto ids = drop_stacks(w, PLAYER_REF, STIMPAK, stacks, true);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 3u);
  // The first stack lies straight ahead at (0, 50). The second finds that point taken and goes an
  // eighth of a turn to one side, at about (35.36, 35.36), and the third goes to the other side.
  // Neighbours are about 38 apart, beyond the obstacle radius of 20. The height is 5 + 85 = 90.
  const float d = 50.0f * std::sin(0.7853982f);
  expect_at(w.live_refs.at((*ids)[0]), 0, 50, 90);
  expect_at(w.live_refs.at((*ids)[1]), d, d, 90);
  expect_at(w.live_refs.at((*ids)[2]), -d, d, 90);
  const RefState& second = w.live_refs.at((*ids)[1]);
  // Count and condition belong to the second stack, which shows that ids come back in stack order.
  EXPECT_EQ(second.count, 2);
  EXPECT_EQ(second.extra.condition, 0.5f);
  EXPECT_TRUE(second.player_drop);
  EXPECT_EQ(second.rot, (Vec3{0, 0, 0}));
  // Unlike `place_at`, a drop records no place of making.
  EXPECT_FALSE(second.rare->made_at);
  EXPECT_EQ(w.dynamic_object_refs.size(), 3u);
}

// A dropped reference keeps its extra data packed: each member of the
// stack's comes back out as it went in, and only that stack's compares equal.
TEST_F(Placing, DropsKeepEveryMemberOfTheStacksExtraData) {
  ItemExtra all;
  all.condition = 0.25f;
  all.owner = 0x1234;
  all.equipped = true;
  all.mods = 5;
  all.live = true;
  // A present zero, which has to stay distinct from the absent magazine in a later case.
  all.magazine = 0;
  struct Case {
    const char* what;
    ItemExtra extra;
  };
  ItemExtra absent_condition = all;
  absent_condition.condition.reset();
  ItemExtra absent_magazine = all;
  absent_magazine.magazine.reset();
  const Case cases[] = {{"every member", all},
                        {"no condition", absent_condition},
                        {"no magazine", absent_magazine},
                        {"nothing", ItemExtra{}}};
  for (const Case& c : cases) {
    ItemStacks stacks = stacks_of({2});
    stacks[0].extra = c.extra;
    auto ids = drop_stacks(w, PLAYER_REF, STIMPAK, stacks, true);
    ASSERT_TRUE(ids) << c.what;
    const RefState& s = w.live_refs.at(ids->at(0));
    EXPECT_EQ(ItemExtra(s.extra), c.extra) << c.what;
    // Cases are told apart by address, so each one must equal itself and none of the others. Two
    // cases with the same extra data would fail here.
    for (const Case& other : cases) EXPECT_EQ(s.extra == other.extra, &other == &c) << c.what << " / " << other.what;
  }
}

TEST_F(Placing, PlainDropsShareOnePoint) {
  // A copy, so the expected point stays fixed while the drops add to `live_refs`.
  const RefState raider = **ref_mut(w, RAIDER_REF);
  auto ids = drop_stacks(w, RAIDER_REF, PISTOL, stacks_of({1, 1}), false);
  ASSERT_TRUE(ids);
  for (FormId id : *ids) {
    const RefState& s = w.live_refs.at(id);
    // Without `spread` no search for free ground is made, so both stacks land 50 ahead of the
    // raider and 30 above it.
    expect_at(s, raider.pos[0] + std::sin(raider.rot[2]) * 50,
              raider.pos[1] + std::cos(raider.rot[2]) * 50, raider.pos[2] + 30);
    EXPECT_EQ(s.cell, CELL);
    EXPECT_FALSE(s.player_drop);
  }
}

TEST_F(Placing, AGoneDropperDropsNothing) {
  constexpr FormId GONE = 0xFF00AAAA;
  w.deleted_created[GONE] = ROCK;
  FormId before = w.next_dynamic;
  // A reference that was made and then deleted gives a different error from an id that was never
  // known.
  EXPECT_EQ(drop_stacks(w, GONE, PISTOL, stacks_of({1}), false).error(), SimError::deleted(GONE));
  EXPECT_EQ(drop_stacks(w, 0x9998, PISTOL, stacks_of({1}), false).error(),
            SimError::unknown_ref(0x9998));
  // The dropper is looked up before any id is taken.
  EXPECT_EQ(w.next_dynamic, before);
}

}  // namespace
}  // namespace ziz::sim
