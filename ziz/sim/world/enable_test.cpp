#include "ziz/sim/world/enable.hpp"

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/result.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

class Enable : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  World w = new_world(snap.sim, snap.world, {});

  // A live reference with its own flag.
  void live(FormId id, bool enabled) {
    RefState s;
    s.base = ROCK;
    s.enabled = enabled;
    w.live_refs[id] = s;
    w.live_ids.insert(id);
  }
  void link(FormId child, FormId parent, bool invert) {
    w.enable_parent_overrides[child] = EnableLink{parent, std::uint8_t(invert ? 1 : 0), 0};
  }
};

TEST_F(Enable, OwnFlagsOfPlacedAndLiveReferences) {
  // The door is initially disabled and its parent, the rock, enabled and inverted.
  EXPECT_EQ(ref_enabled(w, ROCK_REF), true);
  EXPECT_EQ(ref_enabled(w, DOOR_REF), false);
  ASSERT_TRUE(set_enabled(w, ROCK_REF, false));
  EXPECT_EQ(ref_enabled(w, DOOR_REF), true);
  EXPECT_EQ(ref_enabled(w, 0x7777).error(), SimError::unknown_ref(0x7777));
  // Clearing the placed link leaves the door's own flag.
  set_enable_parent(w, DOOR_REF, std::nullopt);
  EXPECT_EQ(ref_enabled(w, DOOR_REF), false);
}

TEST_F(Enable, ChainWalks) {
  constexpr FormId A = 0xB000, B = 0xB001, C = 0xB002, X = 0xB0FF;
  struct Case {
    const char* name;
    bool a_own, b_own, c_own;
    std::vector<std::tuple<FormId, FormId, bool>> links;
    std::vector<FormId> explicit_refs;
    bool want;
  };
  const Case cases[] = {
      {"inverted parent", true, true, true, {{A, B, true}}, {}, false},
      {"two inversions cancel", false, true, true, {{A, B, true}, {B, C, true}}, {}, true},
      {"cycle keeps the own flag", false, true, true, {{A, B, false}, {B, A, false}}, {}, false},
      {"dangling parent keeps the own flag", false, true, true, {{A, X, false}}, {}, false},
      {"explicit child ignores its parent", true, false, true, {{A, B, false}}, {A}, true},
      {"explicit parent ends the walk",
       true,
       false,
       true,
       {{A, B, true}, {B, C, false}},
       {B},
       true},
      {"three links", true, true, false, {{A, B, false}, {B, C, false}}, {}, false},
  };
  for (const Case& c : cases) {
    World v = new_world(snap.sim, snap.world, {});
    w = std::move(v);
    live(A, c.a_own);
    live(B, c.b_own);
    live(C, c.c_own);
    for (auto [child, parent, invert] : c.links) link(child, parent, invert);
    for (FormId e : c.explicit_refs) w.explicit_state_refs.insert(e);
    EXPECT_EQ(ref_enabled(w, A), c.want) << c.name;
  }
}

TEST_F(Enable, LongChainsEndAtTheirRoot) {
  for (FormId i = 0; i < 20; ++i) {
    live(0xC000 + i, false);
    if (i > 0) link(0xC000 + i - 1, 0xC000 + i, true);
  }
  w.live_refs[0xC000 + 19].enabled = true;
  w.live_refs[0xC000].enabled = true;
  // Nineteen inversions over a root that is enabled.
  EXPECT_EQ(ref_enabled(w, 0xC000), false);
  link(0xC000 + 19, 0xC000 + 5, false);  // now a cycle back into the chain
  EXPECT_EQ(ref_enabled(w, 0xC000), true);
}

// A script can hang thousands of references under one another; the walk
// stays linear in the chain, so ten times the links cost about ten times as
// much, never a hundred.
TEST_F(Enable, AChainOfManyLinksIsWalkedInLinearTime) {
  constexpr FormId FIRST = 0x100000;
  const auto chain = [&](FormId links) {
    World v = new_world(snap.sim, snap.world, {});
    w = std::move(v);
    for (FormId i = 0; i <= links; ++i) {
      live(FIRST + i, i == links);
      if (i > 0) link(FIRST + i - 1, FIRST + i, true);
    }
  };
  struct Case {
    FormId links;
    bool want;  // the root is enabled; every link inverts
  };
  std::chrono::nanoseconds small{}, large{};
  for (const Case& c : {Case{4000, true}, Case{40001, false}}) {
    chain(c.links);
    EXPECT_EQ(ref_enabled(w, FIRST), c.want) << c.links;
    (c.links < 10000 ? small : large) = ziz::testing::cpu_time_per_call([&] { ziz::ignore(ref_enabled(w, FIRST),
        "the test times the call, checked above"); });
  }
  EXPECT_LT(large, 30 * small);
}

// Giving many references one dynamic parent in turn keeps the set of
// dynamic parents without walking every link at each call; the set drops a
// parent when its last child leaves it.
TEST_F(Enable, ManyChildrenOfOneDynamicParent) {
  constexpr FormId PARENT = 0xFF000100, OTHER = 0xFF000200;
  const auto give = [&](FormId children) {
    World v = new_world(snap.sim, snap.world, {});
    w = std::move(v);
    for (FormId i = 0; i < children; ++i) set_enable_parent(w, 0x200000 + i, i % 2 ? PARENT : OTHER);
  };
  const auto small = ziz::testing::cpu_time_per_call([&] { give(3000); });
  const auto large = ziz::testing::cpu_time_per_call([&] { give(30000); });
  EXPECT_LT(large, 30 * small);
  give(3000);
  EXPECT_EQ(w.dynamic_enable_parents, (std::set<FormId>{PARENT, OTHER}));
  set_enable_parent(w, 0x200000 + 1, OTHER);
  set_enable_parent(w, 0x200000 + 3, std::nullopt);
  EXPECT_EQ(w.dynamic_enable_parents, (std::set<FormId>{PARENT, OTHER}));
  for (FormId i = 1; i < 3000; i += 2) set_enable_parent(w, 0x200000 + i, 0x10);
  EXPECT_EQ(w.dynamic_enable_parents, (std::set<FormId>{OTHER}));
  // The same parent given again is still one child of it.
  set_enable_parent(w, 0x200000, OTHER);
  for (FormId i = 0; i < 3000; i += 2) set_enable_parent(w, 0x200000 + i, std::nullopt);
  EXPECT_TRUE(w.dynamic_enable_parents.empty());
}

TEST_F(Enable, FlagChangesStampAndJournal) {
  std::uint64_t stamp = w.change_stamp;
  ASSERT_TRUE(set_enabled(w, ROCK_REF, true));  // already enabled
  EXPECT_EQ(w.change_stamp, stamp);
  EXPECT_TRUE(w.change_journal.empty());
  ASSERT_TRUE(set_enabled(w, ROCK_REF, false));
  EXPECT_EQ(w.change_journal, (std::vector<JournalEntry>{{stamp + 1, ROCK_REF}}));

  // A dynamic reference is journalled only while it is an enable parent.
  live(0xFF000010, true);
  ASSERT_TRUE(set_enabled(w, 0xFF000010, false));
  EXPECT_EQ(w.change_stamp, stamp + 2);
  EXPECT_EQ(w.change_journal.size(), 1u);
  set_enable_parent(w, ROCK_REF, 0xFF000010);
  EXPECT_EQ(w.dynamic_enable_parents, (std::set<FormId>{0xFF000010}));
  EXPECT_TRUE(w.change_journal.empty());
  EXPECT_EQ(w.journal_reset_stamp, stamp + 3);
  ASSERT_TRUE(set_deleted(w, 0xFF000010, true));
  EXPECT_EQ(w.change_journal, (std::vector<JournalEntry>{{stamp + 4, 0xFF000010}}));
  set_enable_parent(w, ROCK_REF, ROCK_REF + 1);
  EXPECT_TRUE(w.dynamic_enable_parents.empty());

  EXPECT_EQ(set_enabled(w, 0x7777, true).error(), SimError::unknown_ref(0x7777));
}

TEST_F(Enable, NewParentKeepsTheSecondFlagAndClearsExplicitState) {
  w.explicit_state_refs.insert(DOOR_REF);
  set_enable_parent(w, DOOR_REF, CHEST_REF);
  EXPECT_EQ(w.enable_parent_overrides.at(DOOR_REF), (EnableLink{CHEST_REF, 0, 1}));
  EXPECT_FALSE(w.explicit_state_refs.contains(DOOR_REF));
  std::uint64_t stamp = w.change_stamp;
  mark_state_explicit(w, DOOR_REF);
  mark_state_explicit(w, DOOR_REF);
  EXPECT_EQ(w.change_stamp, stamp + 1);
  EXPECT_EQ(w.change_journal, (std::vector<JournalEntry>{{stamp + 1, DOOR_REF}}));
}

TEST_F(Enable, FullJournalEmptiesOnTheNextEntry) {
  for (std::size_t i = 0; i < JOURNAL_CAPACITY; ++i) journal_change(w, 0x10, i + 1);
  EXPECT_EQ(w.change_journal.size(), JOURNAL_CAPACITY);
  journal_change(w, 0x11, 5000);
  EXPECT_TRUE(w.change_journal.empty());
  EXPECT_EQ(w.journal_reset_stamp, 5000u);
}

}  // namespace
}  // namespace ziz::sim
