#include "ziz/sim/world/refs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/failing_new.hpp"
#include "testing/heap_in_use.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/result.hpp"
#include "ziz/sim/world/cell_index.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/live_ids.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/placing.hpp"
#include "ziz/sim/world/ref_placed.hpp"
#include "ziz/sim/world/ref_pool.hpp"
#include "ziz/sim/world/state_taking.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::sample;

class Refs : public ::testing::Test {
 protected:
  testing::SnapWorld snap = testing::sample_snap_world();
  World w = new_world(snap.sim, snap.world, {.seed = 9, .player_level = 3});
};

TEST_F(Refs, ThePlayerMaterialisesWithItsBaseInventory) {
  std::uint64_t stamp = w.change_stamp;
  RefState* p = *ref_mut(w, PLAYER_REF);
  EXPECT_EQ(p->base, PLAYER_BASE);
  EXPECT_EQ(p->pos, (Vec3{0, 0, 0}));
  EXPECT_EQ(p->cell, std::nullopt);
  EXPECT_TRUE(p->enabled);
  EXPECT_EQ(w.change_stamp, stamp + 1);
  EXPECT_EQ(w.change_journal, (std::vector<JournalEntry>{{stamp + 1, PLAYER_REF}}));
  // The always-worn armour goes on at once.
  ASSERT_TRUE(p->inventory);
  EXPECT_EQ(p->inventory->equipped_index, (std::vector<FormId>{PIP_BOY}));
  EXPECT_EQ(item_units(*p->inventory, STIMPAK), 3);
  EXPECT_TRUE(w.changed_ids.contains(PLAYER_REF));
}

TEST_F(Refs, PlacedReferencesCopyTheirRecord) {
  std::uint64_t stamp = w.change_stamp;
  RefState* door = *ref_mut(w, DOOR_REF);
  EXPECT_FALSE(door->enabled);
  EXPECT_EQ(door->cell, CELL);
  EXPECT_EQ(door->rot, (Vec3{0, 0, 1.5f}));
  EXPECT_EQ(w.change_stamp, stamp);
  EXPECT_TRUE(w.change_journal.empty());

  RefState* gun = *ref_mut(w, PISTOL_REF);
  EXPECT_EQ(gun->count, 5);
  EXPECT_EQ(gun->extra.condition, 0.5f);
  EXPECT_EQ(gun->extra.owner, PLAYER_REF);
  EXPECT_FALSE(gun->inventory);

  EXPECT_TRUE((*ref_mut(w, SAFE_REF))->open);
  EXPECT_FALSE((*ref_mut(w, CHEST_REF))->open);
}

// A first touch makes the whole state from the placed record, every field
// the record does not give at its default, also in a pool slot that an
// erased state held with every field set, and by the look-ahead's hashed id
// as by the id alone.
TEST_F(Refs, AFirstTouchMakesTheWholeStateInASlotGivenBack) {
  struct Case {
    const char* name;
    FormId id;
    RefState want;
  };
  const Case cases[] = {
      {"counted, worn and owned", PISTOL_REF,
       RefState{.base = PISTOL,
                .cell = CELL,
                .pos = {104, 200, 10},
                .rot = {0, 0, 1.5f},
                .count = 5,
                .extra = {.condition = 0.5f, .owner = PLAYER_REF}}},
      {"disabled", DOOR_REF,
       RefState{.base = ROCK, .cell = CELL, .enabled = false, .pos = {102, 200, 10}, .rot = {0, 0, 1.5f}}},
  };
  for (const bool hashed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (hashed ? ", hashed" : ""));
      World v = new_world(snap.sim, snap.world, {.seed = 9, .player_level = 3});
      RefState* old = *ref_mut(v, ROCK_REF);
      *old = RefState{.base = CHEST,
                      .cell = INTERIOR,
                      .enabled = false,
                      .deleted = true,
                      .open = true,
                      .pos = {1, 2, 3},
                      .rot = {4, 5, 6},
                      .count = 7,
                      .extra = {.condition = 0.25f, .owner = 9, .equipped = true, .mods = 3, .live = true, .magazine = 8},
                      .scale = 1.5f,
                      .lock = RefLock{.level = 25, .key = 0x555u, .locked = true},
                      .outfitted = true,
                      .player_drop = true,
                      .shot = true};
      old->inventory.emplace();
      old->rare.edit().made_rot = Vec3{1, 1, 1};
      old->rare.edit().dropped_by = PLAYER_REF;
      old->rare.edit().last_restock = 2.5f;
      ASSERT_EQ(v.live_refs.erase(ROCK_REF), 1u);
      const snap::PlacedRef& placed = *placed_ref(*v.world_data, c.id);
      RefState* made =
          hashed ? *ref_mut_placed(v, v.live_refs.home_of(c.id), placed) : *ref_mut_placed(v, c.id, placed);
      EXPECT_EQ(made, old) << "the slot given back is taken again";
      EXPECT_EQ(*made, c.want);
    }
  }
}

TEST_F(Refs, CountFallsBackToTheItemDefault) {
  snap::WorldData wd = testing::sample_world_data();
  wd.refs[0x1100] = wd.refs.at(ROCK_REF);
  wd.refs[0x1100].base = STIMPAK;
  auto s = testing::written_snap_world(snap.sim, wd);
  World v = new_world(s.sim, s.world, {});
  EXPECT_EQ((*ref_mut(v, 0x1100))->count, 4);
  EXPECT_EQ((*ref_mut(v, ROCK_REF))->count, 1);
}

TEST_F(Refs, LeveledLocksRiseWithTheRecordedLevel) {
  struct Case {
    std::optional<std::uint16_t> recorded;
    std::uint8_t plugin_level;
    std::uint8_t want;
  };
  const Case cases[] = {
      {31, 50, 100},  {21, 50, 100}, {11, 50, 75},
      {1, 50, 50},    {0, 50, 50},   {std::nullopt, 50, 50},  // the configured player level 3
      {60, 101, 101},                                         // above 100 it never rises
  };
  for (const Case& c : cases) {
    snap::WorldData wd = testing::sample_world_data();
    snap::RefLock chest_lock = *wd.refs.at(CHEST_REF).lock();
    chest_lock.level = c.plugin_level;
    wd.refs.at(CHEST_REF).set_lock(chest_lock);
    auto s = testing::written_snap_world(snap.sim, wd);
    World v = new_world(s.sim, s.world, {.player_level = 3});
    if (c.recorded) v.ref_levels[CHEST_REF] = {*c.recorded, false};
    RefState* chest = *ref_mut(v, CHEST_REF);
    ASSERT_TRUE(chest->lock);
    EXPECT_EQ(chest->lock->level, c.want) << int(c.plugin_level) << " " << c.recorded.value_or(99);
    EXPECT_TRUE(chest->lock->locked);
    EXPECT_EQ(chest->lock->key, 0x555u);
  }
}

TEST_F(Refs, SecondAccessReturnsTheLiveStateUnchanged) {
  RefState* first = *ref_mut(w, CHEST_REF);
  first->pos = {1, 2, 3};
  std::vector<FormId> out;
  live_refs_in_cell(w, CELL, out);  // builds the cell index
  std::uint64_t stamp = w.change_stamp;
  RefState* again = *ref_mut(w, CHEST_REF);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->pos, (Vec3{1, 2, 3}));
  EXPECT_EQ(w.change_stamp, stamp);
  EXPECT_EQ(w.cell_index->index.pending, (std::vector<FormId>{CHEST_REF}));
  EXPECT_EQ(w.live_ids.size(), 1u);
}

// A change records the reference in `changed_ids` whatever made its state:
// a first touch, a state put in directly, a created reference, or a world
// rebuilt from a saved one, whose changed set starts empty. Touched again, it
// stays recorded.
TEST_F(Refs, EveryChangedReferenceIsRecordedHoweverItsStateWasMade) {
  ASSERT_TRUE(ref_mut(w, CHEST_REF));
  w.live_refs.emplace(ROCK_REF, RefState{.base = ROCK});
  w.live_ids.insert(ROCK_REF);
  EXPECT_FALSE(w.changed_ids.contains(ROCK_REF));
  const FormId made = *place_at(w, ROCK, CELL, {1, 2, 3}, {}, 1);
  for (const FormId id : {CHEST_REF, ROCK_REF, made, CHEST_REF, ROCK_REF, made}) {
    ASSERT_TRUE(ref_mut(w, id));
    EXPECT_TRUE(w.changed_ids.contains(id)) << std::hex << id;
  }

  SimState saved = take_snapshot_world(w);
  World again = *build_world_taking_refs(snap.sim, snap.world, saved);
  for (const FormId id : {CHEST_REF, ROCK_REF, made}) {
    ASSERT_TRUE(again.is_live(id));
    EXPECT_FALSE(again.changed_ids.contains(id)) << std::hex << id;
    ASSERT_TRUE(ref_mut(again, id));
    EXPECT_TRUE(again.changed_ids.contains(id)) << std::hex << id;
  }
}

// A change whose record runs out of memory leaves the reference to be
// recorded by the next change: each allocation of a run of changes fails in
// turn, for live states no change has recorded yet, placed or created.
TEST_F(Refs, AChangeWhoseRecordFailsIsRecordedByTheNext) {
  constexpr FormId RUN = 40;
  for (const FormId first : {FormId{0x2000}, FormId{DYNAMIC_FIRST + 0x800}}) {
    bool failed = true;
    for (std::int64_t n = 0; failed; ++n) {
      World fresh = new_world(snap.sim, snap.world, {.seed = 9, .player_level = 3});
      for (FormId id = first; id < first + RUN; ++id) {
        fresh.live_refs.emplace(id, RefState{.base = ROCK});
        fresh.live_ids.insert(id);
      }
      ziz::testing::allocations_left = n;
      try {
        for (FormId id = first; id < first + RUN; ++id) ziz::ignore(ref_mut(fresh, id),
                                                                    "the test counts the allocations the reads make");
        failed = false;
      } catch (const std::bad_alloc&) {
      }
      ziz::testing::allocations_left = -1;
      for (FormId id = first; id < first + RUN; ++id) {
        ASSERT_TRUE(ref_mut(fresh, id));
        EXPECT_TRUE(fresh.changed_ids.contains(id)) << std::hex << id << " after allocation " << std::dec << n;
      }
    }
  }
}

// The ids of `s` in order; the walk stops past the ids there should be: a
// broken block list may never reach its end.
std::vector<FormId> ids_of(const LiveIds& s, std::size_t want) {
  std::vector<FormId> out;
  for (auto it = s.begin(); it != s.end() && out.size() <= want; ++it) out.push_back(*it);
  return out;
}

// The live set of first touches that runs out of memory loses no id: each
// allocation fails in turn while an id opens a block past the last full one,
// or while ids put aside split full blocks as they are merged in. The set
// then holds what it held and the ids whose add returned, and takes more.
TEST(LiveIdsOutOfMemory, ARunOutOfMemoryKeepsEveryId) {
  struct Case {
    const char* name;
    std::vector<FormId> added;  // over 64 full blocks of the even ids below 0x10000
  };
  const std::vector<Case> cases = {
      {"past the last, opening a block", {0x20000}},
      {"put aside, splitting full blocks at the merge", {0x0101, 0x5001, 0x9001, 0xF001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = true;
    for (std::int64_t n = 0; failed; ++n) {
      LiveIds s;
      std::set<FormId> model;
      for (FormId id = 0; id < 0x10000; id += 2) {
        s.insert(s.end(), id);
        model.insert(id);
      }
      std::size_t returned = 0;
      ziz::testing::allocations_left = n;
      try {
        for (const FormId id : c.added) {
          s.add(id);
          ++returned;
        }
        (void)s.size();
        failed = false;
      } catch (const std::bad_alloc&) {
      }
      ziz::testing::allocations_left = -1;
      model.insert(c.added.begin(), c.added.begin() + static_cast<std::ptrdiff_t>(returned));
      ASSERT_EQ(ids_of(s, model.size()), std::vector<FormId>(model.begin(), model.end()))
          << "after allocation " << n;
      s.add(0x30000);
      s.add(0x0003);
      model.insert({0x30000, 0x0003});
      ASSERT_EQ(ids_of(s, model.size()), std::vector<FormId>(model.begin(), model.end()))
          << "after allocation " << n;
    }
  }
}

// A first touch that runs out of memory leaves no state outside the live
// ids: each allocation of a run of first touches (placed references and the
// player) fails in turn; every state then made has its id in the live set,
// and the touches done again make each reference live once.
TEST_F(Refs, AFirstTouchThatFailsLeavesNoStateWithoutItsId) {
  const std::vector<FormId> ids = {CHEST_REF, RAIDER_REF, DOOR_REF, ROCK_REF, PISTOL_REF, SAFE_REF, PLAYER_REF};
  bool failed = true;
  for (std::int64_t n = 0; failed; ++n) {
    World fresh = new_world(snap.sim, snap.world, {.seed = 9, .player_level = 3});
    ziz::testing::allocations_left = n;
    try {
      for (const FormId id : ids) ziz::ignore(ref_mut(fresh, id), "the test counts the allocations the reads make");
      failed = false;
    } catch (const std::bad_alloc&) {
    }
    ziz::testing::allocations_left = -1;
    for (const auto& [id, s] : fresh.live_refs)
      EXPECT_TRUE(fresh.live_ids.contains(id)) << std::hex << id << " after allocation " << std::dec << n;
    for (const FormId id : ids) ASSERT_TRUE(ref_mut(fresh, id)) << std::hex << id;
    EXPECT_EQ(fresh.live_refs.size(), ids.size()) << "after allocation " << n;
    EXPECT_EQ(fresh.live_ids.size(), ids.size()) << "after allocation " << n;
  }
}

// A set made afresh that runs out of memory is the set it was, or, once
// `assign` returned, the whole set it was made into, ids out of order among
// the run included: each allocation fails in turn, while the run fills its
// blocks, while the ids out of order are put aside, or while they merge in.
TEST(LiveIdsOutOfMemory, AnAssignOutOfMemoryLeavesTheOldSetOrTheNew) {
  std::vector<FormId> run;
  for (FormId id = 0x100; id < 0x100 + 3 * 1024; id += 2) run.push_back(id);
  run.insert(run.begin() + 700, {0x0101, 0x0103, 0x0105, 0x0107, 0x0109, 0x010B, 0x010D});
  const std::set<FormId> made(run.begin(), run.end());
  const std::vector<FormId> before = {0x0001, 0x20000, 0xFF000001};
  bool failed = true;
  for (std::int64_t n = 0; failed; ++n) {
    LiveIds s;
    for (const FormId id : before) s.insert(id);
    bool assigned = false;
    ziz::testing::allocations_left = n;
    try {
      s.assign(run);
      assigned = true;
      (void)s.size();
      failed = false;
    } catch (const std::bad_alloc&) {
    }
    ziz::testing::allocations_left = -1;
    std::set<FormId> model = assigned ? made : std::set<FormId>(before.begin(), before.end());
    ASSERT_EQ(ids_of(s, model.size()), std::vector<FormId>(model.begin(), model.end()))
        << "after allocation " << n << (assigned ? ", assigned" : ", not assigned");
    s.add(0x30000);
    s.add(0x0003);
    model.insert({0x30000, 0x0003});
    ASSERT_EQ(ids_of(s, model.size()), std::vector<FormId>(model.begin(), model.end()))
        << "after allocation " << n;
  }
}

// A pool made ready for many states fails a put for want of memory only
// where one made ready for a block's worth would: each allocation of a first
// put fails in turn, while the block comes from the heap or the pool turns
// to huge pages (a fresh heap block, the heap's free memory given back
// first). Either pool then takes states past a block and holds each one.
TEST(RefPoolOutOfMemory, HugePagesNeverFailAPutTheHeapServes) {
  bool failed = true;
  for (std::int64_t n = 0; failed; ++n) {
    SCOPED_TRACE(::testing::Message() << "allocation " << n);
    RefPool few(RefPool::Pages::AtOnce);
    few.reserve(RefPool::BLOCK);
    RefPool many(RefPool::Pages::AtOnce);
    many.reserve(60'000);
    const auto first_put_fails = [n](RefPool& pool) {
      ziz::testing::give_back_free_heap();
      ziz::testing::allocations_left = n;
      bool threw = false;
      try {
        EXPECT_EQ(pool.put(1, RefState{.base = 1}), 0u);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      ziz::testing::allocations_left = -1;
      return threw;
    };
    const bool few_failed = first_put_fails(few);
    failed = first_put_fails(many);
    EXPECT_EQ(failed, few_failed);
    for (RefPool* pool : {&few, &many}) {
      const FormId first = pool->used() == 0 ? 1 : 2;
      for (FormId id = first; id <= 300; ++id) ASSERT_EQ(pool->put(id, RefState{.base = id}), id - 1);
      for (std::uint32_t at = 0; at < 300; ++at) {
        ASSERT_EQ(pool->slot(at)->first, at + 1);
        pool->give_back(at);
      }
    }
  }
}

// A state that owns heap memory, so that a state lost or destroyed twice
// shows under the sanitizers.
RefState owning(FormId id) {
  RefState s{.base = id};
  s.rare.edit().actor_values.emplace("a value name longer than any inline string buffer", static_cast<float>(id));
  return s;
}

// A pool handed from the saved states to a live table, and back, that runs
// out of memory at each allocation in turn: a failed build's saved states
// are whole, a failed save's live table empty, no state lost or destroyed
// twice; and each side's pool keeps its own way with new blocks (the live
// one's pages at once, the saved one's as touched), not the other's.
TEST(RefsOutOfMemory, AHandOverOfThePoolThatFailsLeavesEachSideAsItWas) {
  const auto pages_of = [](auto&& hand_over) {
    RefPool::Pages pages{};
    try {
      hand_over([&pages](RefPool& pool, auto&&) {
        pages = pool.pages();
        throw std::runtime_error("looked");
      });
    } catch (const std::runtime_error&) {
    }
    return pages;
  };
  const auto saved_pages = [&](SavedRefs& s) { return pages_of([&](auto&& take) { s.hand_over(take); }); };
  const auto live_pages = [&](LiveRefs& l) {
    return pages_of([&](auto&& take) { l.hand_over([](FormId, const RefState&) { return true; }, take); });
  };
  // Ids in several descending runs, some erased: holes in the pool, and an
  // order that takes the byte sort.
  std::map<FormId, FormId> model;
  SavedRefs saved_model;
  saved_model.fill(600, [&](auto&& put) {
    for (FormId i = 0; i < 600; ++i) put((i % 20) * 1000 + (600 - i), owning(i));
  });
  saved_model.erase_if([](const auto& e) { return e.first % 9 == 0; });
  for (const auto& [id, s] : saved_model) model.emplace(id, s.base);
  const auto states = [](const auto& refs) {
    std::map<FormId, FormId> got;
    for (const auto& [id, s] : refs) got.emplace(id, s.base);
    return got;
  };

  bool failed = true;
  for (std::int64_t n = 0; failed; ++n) {
    SCOPED_TRACE(n);
    SavedRefs saved;
    saved.fill(600, [&](auto&& put) {
      for (FormId i = 0; i < 600; ++i) put((i % 20) * 1000 + (600 - i), owning(i));
    });
    saved.erase_if([](const auto& e) { return e.first % 9 == 0; });
    LiveRefs live;
    ziz::testing::allocations_left = n;
    try {
      saved.hand_over([&](RefPool& pool, std::span<const SavedRefs::Placed> placed) { live.adopt(pool, placed); });
      failed = false;
    } catch (const std::bad_alloc&) {
    }
    ziz::testing::allocations_left = -1;
    if (failed) {
      EXPECT_TRUE(live.empty());
      EXPECT_EQ(live_pages(live), RefPool::Pages::AtOnce);
      EXPECT_EQ(states(saved), model);
      EXPECT_EQ(saved_pages(saved), RefPool::Pages::AsTouched);
      continue;
    }
    EXPECT_EQ(states(live), model);
    EXPECT_EQ(live_pages(live), RefPool::Pages::AtOnce);

    // And back: the saved states of the live table.
    for (std::int64_t m = 0;; ++m) {
      SCOPED_TRACE(m);
      LiveRefs again;
      for (const auto& [id, s] : saved_model) again.emplace(id, owning(s.base));
      for (FormId id = 0x40000; id < 0x40100; ++id) again.emplace(id, owning(id));
      for (FormId id = 0x40000; id < 0x40100; id += 3) again.erase(id);
      std::map<FormId, FormId> kept = model;
      for (FormId id = 0x40000; id < 0x40100; ++id)
        if ((id - 0x40000) % 3 != 0 && id % 5 != 0) kept.emplace(id, id);
      SavedRefs out;
      ziz::testing::allocations_left = m;
      try {
        again.hand_over([](FormId id, const RefState&) { return id < 0x40000 || id % 5 != 0; },
                        [&](RefPool& pool, std::vector<SavedRefs::Placed>& placed) { out.adopt(pool, placed); });
        ziz::testing::allocations_left = -1;
        EXPECT_EQ(states(out), kept);
        EXPECT_EQ(saved_pages(out), RefPool::Pages::AsTouched);
        break;
      } catch (const std::bad_alloc&) {
      }
      ziz::testing::allocations_left = -1;
      EXPECT_TRUE(again.empty());
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(saved_pages(out), RefPool::Pages::AsTouched);
      EXPECT_EQ(live_pages(again), RefPool::Pages::AtOnce);
    }
  }
}

TEST_F(Refs, RefusesDeletedAndUnknownIds) {
  w.deleted_created[0xFF000005] = ROCK;
  EXPECT_EQ(ref_mut(w, 0xFF000005).error(), SimError::deleted(0xFF000005));
  EXPECT_EQ(ref_mut(w, 0xFF000006).error(), SimError::unknown_ref(0xFF000006));
  EXPECT_EQ(ref_mut(w, 0x1234).error().message(), "unknown reference 0x00001234");
  EXPECT_TRUE(w.live_refs.empty());
  EXPECT_TRUE(w.live_ids.empty());

  ASSERT_TRUE(set_deleted(w, CHEST_REF, true));
  EXPECT_EQ(ref_inventory(w, CHEST_REF).error(), SimError::deleted(CHEST_REF));
  EXPECT_EQ(ref_inventory(w, ROCK_REF).error().message(), "0x00001003 has no inventory");
}

TEST_F(Refs, InventoryComesFromTheRecordedSource) {
  w.inventory_sources[ROCK_REF] = RAIDER;
  EXPECT_EQ(item_units(*(*ref_inventory(w, ROCK_REF))->inventory, PISTOL), 1);
  // Created sources win over the placed ones.
  w.created_inventory_sources[DOOR_REF] = CHEST;
  w.inventory_sources[DOOR_REF] = RAIDER;
  EXPECT_EQ(item_units(*(*ref_inventory(w, DOOR_REF))->inventory, STIMPAK), 2);
  // A contents error makes no state.
  w.inventory_sources[PISTOL_REF] = SELF_LIST;
  w.content_overrides[SELF_LIST] = {ItemEntry{{}, SELF_LIST, 1}};
  EXPECT_EQ(ref_mut(w, PISTOL_REF).error(), SimError::leveled_nesting(SELF_LIST));
  EXPECT_FALSE(w.is_live(PISTOL_REF));
}

TEST_F(Refs, DeathItemIsGivenOnceEvenWhenItFails) {
  w.death_items[RAIDER_REF] = SELF_LIST;
  EXPECT_EQ(ref_mut(w, RAIDER_REF).error(), SimError::leveled_nesting(SELF_LIST));
  EXPECT_FALSE(w.death_items.contains(RAIDER_REF));
  RefState* raider = *ref_mut(w, RAIDER_REF);
  EXPECT_EQ(item_units(*raider->inventory, PISTOL), 1);
}

TEST_F(Refs, DynamicReferencesAndTheirIds) {
  RefState rock;
  rock.base = ROCK;
  w.live_refs[0xFF000000] = rock;
  w.live_ids.insert(0xFF000000);
  std::uint64_t changes = w.dynamic_object_changes;
  ASSERT_TRUE(ref_mut(w, 0xFF000000));
  EXPECT_EQ(w.dynamic_object_changes, changes + 1);
  EXPECT_TRUE(w.dynamic_object_refs.contains(0xFF000000));
  RefState raider;
  raider.base = RAIDER;
  w.live_refs[0xFF000001] = raider;
  w.live_ids.insert(0xFF000001);
  ASSERT_TRUE(ref_mut(w, 0xFF000001));
  EXPECT_FALSE(w.dynamic_object_refs.contains(0xFF000001));
}

TEST_F(Refs, NewDynamicIdsPassOverIdsInUse) {
  // A saved counter may stand below the range or on ids in use.
  w.next_dynamic = 0x14;
  w.live_refs[0xFF000000] = RefState{};
  w.live_ids.insert(0xFF000000);
  w.deleted_created[0xFF000001] = ROCK;
  EXPECT_EQ(*take_dynamic_id(w), 0xFF000002u);
  EXPECT_EQ(w.next_dynamic, 0xFF000003u);
  EXPECT_EQ(*take_dynamic_id(w), 0xFF000003u);

  // At the end of the range the counter stops instead of wrapping to 0.
  w.next_dynamic = 0xFFFFFFFE;
  EXPECT_EQ(*take_dynamic_id(w), 0xFFFFFFFEu);
  EXPECT_EQ(*take_dynamic_id(w), 0xFFFFFFFFu);
  w.live_refs[0xFFFFFFFF] = RefState{};
  w.live_ids.insert(0xFFFFFFFF);
  auto none = take_dynamic_id(w);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "0xFFFFFFFF is taken, or not a dynamic FormID");
  EXPECT_EQ(w.next_dynamic, 0xFFFFFFFFu);
}

TEST_F(Refs, RespawningContainersAmongIds) {
  for (FormId id : {CHEST_REF, ROCK_REF, SAFE_REF}) ASSERT_TRUE(ref_mut(w, id));
  const FormId ids[] = {0x7777, ROCK_REF, CHEST_REF, SAFE_REF};
  std::size_t cursor = 0;
  EXPECT_EQ(next_respawning_container(w, ids, cursor), CHEST_REF);
  EXPECT_EQ(cursor, 3u);
  w.container_respawn_overrides[CHEST] = false;
  EXPECT_EQ(next_respawning_container(w, ids, cursor), std::nullopt);
  EXPECT_EQ(cursor, 4u);
}

}  // namespace
}  // namespace ziz::sim
