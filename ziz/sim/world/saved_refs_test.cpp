// The saved states against a plain map through a scrambled run of puts,
// assignments and erasures; states that stay where they are while others
// come and go; a bulk fill or a pool adopted in any order; a hand-over of
// the pool that gives every state once, also past erased slots, and leaves
// the store whole when it stops.

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <span>
#include <stdexcept>
#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/sim/world/live_refs.hpp"
#include "ziz/sim/world/saved_refs.hpp"
#include "testing/heap_in_use.hpp"
#include "testing/platform.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

// A state that owns heap memory, so that a lost or twice-destroyed one shows.
RefState owning_state(FormId id, std::int32_t count) {
  RefState s;
  s.base = id;
  s.count = count;
  s.rare.edit().actor_values.emplace("a value name longer than any inline string buffer", static_cast<float>(id));
  return s;
}

void expect_same(const SavedRefs& refs, const std::map<FormId, std::int32_t>& model) {
  ASSERT_EQ(refs.size(), model.size());
  std::vector<std::pair<FormId, std::int32_t>> walked;
  for (const auto& [id, s] : refs) walked.emplace_back(id, s.count);
  EXPECT_EQ(walked, (std::vector<std::pair<FormId, std::int32_t>>(model.begin(), model.end())));
  std::vector<FormId> ids(refs.ids().begin(), refs.ids().end());
  std::vector<FormId> model_ids;
  for (const auto& [id, count] : model) model_ids.push_back(id);
  EXPECT_EQ(ids, model_ids);
  for (const auto& [id, count] : model) {
    const auto it = refs.find(id);
    ASSERT_NE(it, refs.end()) << id;
    EXPECT_EQ(it->first, id);
    EXPECT_EQ(refs.at(id).count, count);
    EXPECT_EQ(refs.at(id).base, id);
  }
  if (!model.empty()) {
    EXPECT_EQ(std::prev(refs.end())->first, model.rbegin()->first);
    EXPECT_EQ(refs.rbegin()->first, model.rbegin()->first);
  }
}

TEST(SavedRefs, FollowsAMapOverAScrambledRun) {
  SavedRefs refs;
  std::map<FormId, std::int32_t> model;
  std::map<FormId, const RefState*> places;  // where each state was put: it must stay there
  ChaCha8 rng = ChaCha8::from_seed(7);
  for (std::int32_t step = 0; step < 6000; ++step) {
    const auto id = static_cast<FormId>(rng.next_u32() % 900) * 0x01010101u;  // ids apart in every byte
    const std::uint32_t what = rng.next_u32() % 8;
    if (what < 3) {
      const auto [it, fresh] = refs.try_emplace(id, owning_state(id, step));
      EXPECT_EQ(fresh, model.emplace(id, step).second);
      EXPECT_EQ(it->first, id);
      if (fresh) places[id] = &it->second;
    } else if (what == 3) {
      const bool fresh = refs.insert_or_assign(id, owning_state(id, step)).second;
      EXPECT_EQ(fresh, !model.contains(id));
      model[id] = step;
      if (fresh) places[id] = &refs.at(id);
    } else if (what < 6) {
      // A save drops single states through a test of their ids.
      EXPECT_EQ(refs.erase_if([&](const auto& e) { return e.first == id; }), model.erase(id));
      places.erase(id);
    } else if (what == 6) {
      const bool there = model.contains(id);
      RefState& s = refs[id];
      if (!there) {
        s = owning_state(id, step);
        model[id] = step;
        places[id] = &s;
      }
      EXPECT_EQ(&s, places.at(id));
    } else {
      const FormId below = id;
      const auto erased = refs.erase_if([&](const auto& e) { return e.first < below && e.second.count % 5 == 0; });
      const auto erased_model =
          std::erase_if(model, [&](const auto& e) { return e.first < below && e.second % 5 == 0; });
      EXPECT_EQ(erased, erased_model);
      std::erase_if(places, [&](const auto& e) { return !model.contains(e.first); });
    }
  }
  expect_same(refs, model);
  for (const auto& [id, place] : places) EXPECT_EQ(&refs.at(id), place) << id;

  const SavedRefs copy = refs;  // NOLINT(performance-unnecessary-copy-initialization): the copy is the test
  expect_same(copy, model);
  EXPECT_EQ(copy, refs);
  refs.at(model.begin()->first).count += 1;
  EXPECT_NE(copy, refs);
}

// `runs` ascending runs of ids, each starting below the one before and
// overlapping it, so that some ids repeat; the ids are apart in every byte.
std::vector<FormId> in_runs(std::size_t runs, std::size_t per_run) {
  std::vector<FormId> ids;
  ChaCha8 rng = ChaCha8::from_seed(runs);
  for (std::size_t r = 0; r < runs; ++r) {
    auto id = static_cast<FormId>(40 * (runs - r));
    for (std::size_t i = 0; i < per_run; ++i) {
      ids.push_back(id * 0x00010101u);
      id += 1 + rng.next_u32() % 3;
    }
  }
  return ids;
}

// A fill, or a pool adopted with its states placed, puts the states in any
// order and orders them once, the few ascending runs of a converted save's
// order as well as any other; of two puts of one id the first is kept. A
// hand-over gives a live table every state once, the slots that erasures
// emptied skipped, and leaves the store empty and usable.
TEST(SavedRefs, OrdersStatesPutInAnyOrderAndHandsEveryOneOverOnce) {
  struct Case {
    const char* name;
    std::vector<FormId> put;  // in order; a repeated id is dropped
    std::vector<FormId> erased;
  };
  std::vector<FormId> scrambled;
  ChaCha8 rng = ChaCha8::from_seed(5);
  for (int i = 0; i < 400; ++i) scrambled.push_back(rng.next_u32() % 300 * 0x01010101u);
  const std::vector<Case> cases = {
      {"one run", in_runs(1, 50), {}},
      {"two runs", in_runs(2, 50), {}},
      {"two runs, one cut by a lower id", [] {
         std::vector<FormId> ids = in_runs(2, 60);
         ids.insert(ids.begin() + 30, 3);
         return ids;
       }(),
       {}},
      {"as many runs as are merged", in_runs(8, 30), {}},
      {"one run more", in_runs(9, 30), {}},
      {"scrambled, with repeats", scrambled, {}},
      {"nothing", {}, {}},
      {"ascending", {1, 2, 3, 0x100, 0xFF000001}, {}},
      {"descending", {0xFF000001, 0x00120000, 0x14, 7}, {}},
      {"ids sharing their upper bytes", {0x00120003, 0x00120001, 0x00120002}, {}},
      {"apart in every byte", {0x01020304, 0x04030201, 0x02010403, 0x03040102}, {0x04030201}},
      {"a repeated id", {5, 3, 5, 1, 3}, {}},
      {"erased first and last", {9, 4, 6, 2, 8}, {2, 9}},
      {"everything erased", {4, 2}, {2, 4}},
      // Enough states for the fill's blocks to come from huge pages.
      {"many, in runs", in_runs(3, 12'000), {in_runs(3, 12'000)[5], in_runs(3, 12'000)[30'000]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavedRefs refs;
    std::map<FormId, std::int32_t> model;
    refs.fill(c.put.size(), [&](auto&& put) {
      for (std::size_t i = 0; i < c.put.size(); ++i) {
        put(c.put[i], owning_state(c.put[i], static_cast<std::int32_t>(i)));
        model.emplace(c.put[i], static_cast<std::int32_t>(i));
      }
    });
    for (FormId id : c.erased) {
      refs.erase_if([&](const auto& e) { return e.first == id; });
      model.erase(id);
    }
    expect_same(refs, model);

    // The same states in a pool of their own, adopted whole.
    SavedRefs adopted;
    adopted.emplace(99, owning_state(99, 1));  // gone with the adoption
    RefPool pool(RefPool::Pages::AtOnce);
    std::vector<SavedRefs::Placed> placed;
    for (std::size_t i = 0; i < c.put.size(); ++i)
      placed.emplace_back(c.put[i], pool.put(c.put[i], owning_state(c.put[i], static_cast<std::int32_t>(i))));
    adopted.adopt(pool, placed);
    EXPECT_EQ(pool.used(), 0u);
    for (FormId id : c.erased) adopted.erase_if([&](const auto& e) { return e.first == id; });
    expect_same(adopted, model);

    LiveRefs live;
    refs.hand_over([&](RefPool& p, std::span<const SavedRefs::Placed> saved) { live.adopt(p, saved); });
    std::map<FormId, std::int32_t> handed;
    for (const auto& [id, s] : live) {
      EXPECT_EQ(s.base, id);
      EXPECT_TRUE(handed.emplace(id, s.count).second) << "handed over twice: " << id;
    }
    EXPECT_EQ(handed, model);
    EXPECT_TRUE(refs.empty());
    EXPECT_EQ(refs.begin(), refs.end());

    // The store takes states again after a hand-over.
    refs.emplace(77, owning_state(77, 1));
    expect_same(refs, {{77, 1}});
  }
}

// A hand-over whose taker throws leaves the store whole (ASan shows a state
// lost or destroyed twice).
TEST(SavedRefs, AHandOverThatThrowsLeavesTheStoreWhole) {
  SavedRefs refs;
  std::map<FormId, std::int32_t> model;
  refs.fill(1000, [&](auto&& put) {
    for (FormId id = 1000; id > 0; --id) {
      put(id * 7, owning_state(id * 7, static_cast<std::int32_t>(id)));
      model.emplace(id * 7, static_cast<std::int32_t>(id));
    }
  });
  EXPECT_THROW(refs.hand_over([](RefPool&, std::span<const SavedRefs::Placed>) { throw std::runtime_error("stop"); }),
               std::runtime_error);
  expect_same(refs, model);
  refs[3] = owning_state(3, 3);
  model.emplace(3, 3);
  expect_same(refs, model);
}

// An erasure whose test throws part way has erased the entries it was sure
// of and kept the rest (ASan shows a state destroyed twice).
TEST(SavedRefs, AnErasureThatThrowsKeepsWhatItDidNotErase) {
  SavedRefs refs;
  std::map<FormId, std::int32_t> model;
  refs.fill(40, [&](auto&& put) {
    for (FormId id = 1; id <= 40; ++id) {
      put(id, owning_state(id, static_cast<std::int32_t>(id)));
      model.emplace(id, static_cast<std::int32_t>(id));
    }
  });
  EXPECT_THROW(refs.erase_if([](const auto& e) {
    if (e.first == 30) throw std::runtime_error("stop");
    return e.first % 3 == 0;
  }),
               std::runtime_error);
  std::erase_if(model, [](const auto& e) { return e.first < 30 && e.first % 3 == 0; });
  expect_same(refs, model);
}

using testing::heap_in_use;

// A saved world holds about the memory of its states: a few states take a
// few states' room, not a block's, and a store that handed its pool over
// keeps nothing of its order.
TEST(SavedRefs, HoldsTheMemoryOfItsStatesAndNoneOnceHandedOver) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  constexpr std::size_t STATE = sizeof(SavedRefs::value_type);
  for (const std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{40}, std::size_t{700}}) {
    SCOPED_TRACE(n);
    const std::size_t before = heap_in_use();
    {
      SavedRefs refs;
      refs.fill(n, [&](auto&& put) {
        for (std::size_t i = 0; i < n; ++i) put(static_cast<FormId>(n - i), RefState{});
      });
      // The states, their order and the table of blocks; a block of 256 states is far more for few.
      EXPECT_LE(heap_in_use() - before, n * (STATE + 16) + 512);
      const SavedRefs copy = refs;  // NOLINT(performance-unnecessary-copy-initialization): the copy is measured
      EXPECT_LE(heap_in_use() - before, 2 * (n * (STATE + 16) + 512));
      RefPool taken(RefPool::Pages::AtOnce);
      std::vector<SavedRefs::Placed> handed;
      refs.hand_over([&](RefPool& pool, std::span<const SavedRefs::Placed> placed) {
        handed.assign(placed.begin(), placed.end());
        taken = std::move(pool);
      });
      EXPECT_EQ(handed.size(), n);
      for (const auto& [id, at] : handed) taken.give_back(at);
      taken.release();
      std::vector<SavedRefs::Placed>().swap(handed);
      // What is left is the copy's.
      EXPECT_LE(heap_in_use() - before, n * (STATE + 16) + 512)
          << "the store that handed its pool over still holds memory";
    }
  }
  // Puts past the expected count still find room, after the short block.
  SavedRefs refs;
  refs.fill(2, [](auto&& put) {
    for (FormId id = 1; id <= 300; ++id) put(id, owning_state(id, static_cast<std::int32_t>(id)));
  });
  std::map<FormId, std::int32_t> model;
  for (FormId id = 1; id <= 300; ++id) model.emplace(id, static_cast<std::int32_t>(id));
  expect_same(refs, model);
  refs.erase_if([](const auto& e) { return e.first == 7; });
  refs.try_emplace(1000, owning_state(1000, 1000));
  model.erase(7);
  model.emplace(1000, 1000);
  expect_same(refs, model);
  LiveRefs live;
  refs.hand_over([&](RefPool& pool, std::span<const SavedRefs::Placed> placed) { live.adopt(pool, placed); });
  std::map<FormId, std::int32_t> handed;
  for (const auto& [id, s] : live) handed.emplace(id, s.count);
  EXPECT_EQ(handed, model);
}

// A live table handing its pool to a save keeps nothing of its own while the
// save orders the states, its tags (8 bytes a reference) no more: the pool,
// the index it leaves with the pool for the live table the states come
// back to, and the (id, slot) pairs are all the heap holds then. With a
// state left out the index holds for none, and goes before the ordering.
TEST(SavedRefs, ALiveTableHandingItsPoolOverHoldsOnlyThePoolWhileTheSaveOrdersIt) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  constexpr std::size_t N = 4096;
  for (const bool leave_one_out : {false, true}) {
    SCOPED_TRACE(leave_one_out);
    const std::size_t before = heap_in_use();
    LiveRefs live;
    for (FormId id = 1; id <= N; ++id) live.emplace(id, RefState{});
    std::size_t held = 0;
    SavedRefs saved;
    live.hand_over([&](FormId id, const RefState&) { return !leave_one_out || id != 7; },
                   [&](RefPool& pool, std::vector<SavedRefs::Placed>& placed) {
                     held = heap_in_use() - before;
                     saved.adopt(pool, placed);
                   });
    const std::size_t index =
        leave_one_out ? 0 : 2 * std::bit_ceil(N) * sizeof(RefPool::IdSlot);  // at most three quarters full
    EXPECT_LE(held, N * sizeof(SavedRefs::value_type) + N * sizeof(SavedRefs::Placed) + index + 4096);
    EXPECT_EQ(saved.size(), leave_one_out ? N - 1 : N);
  }
}

// A live table that took a store's pool has room for just its slots' tags;
// a reference erased and another made takes the erased entry again, so
// the table holds no more than before (a tag pushed for the reused entry
// would double the room of the tags, 8 bytes per reference).
TEST(SavedRefs, ALiveTableRebuiltFromTheStoreReusesAnErasedEntryWithoutGrowing) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  for (const std::size_t n : {std::size_t{300}, std::size_t{1000}}) {
    SCOPED_TRACE(n);
    SavedRefs saved;
    saved.fill(n, [&](auto&& put) {
      for (std::size_t i = 0; i < n; ++i) put(static_cast<FormId>(i + 1), RefState{});
    });
    LiveRefs live;
    saved.hand_over([&](RefPool& pool, std::span<const SavedRefs::Placed> placed) { live.adopt(pool, placed); });
    const std::size_t before = heap_in_use();
    live.erase(FormId{7});
    live.try_emplace(FormId{5000});
    // The given-back entry's one slot in the list of free entries, at most.
    EXPECT_LE(heap_in_use() - before, 64U);
    EXPECT_EQ(live.size(), n);
    EXPECT_FALSE(live.contains(FormId{7}));
    EXPECT_TRUE(live.contains(FormId{5000}));
  }
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::sim
