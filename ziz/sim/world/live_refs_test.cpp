// The live-state table against a plain map through a long run of inserts,
// assignments and erasures (the index's back-shift must keep every run of
// probes whole), with states that stay where they are while the index grows.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "ziz/base/chacha.hpp"
#include "ziz/base/hash.hpp"
#include "ziz/sim/world/live_refs.hpp"
#include "testing/heap_in_use.hpp"
#include "testing/platform.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

RefState state_of(FormId base, std::int32_t count) {
  RefState s;
  s.base = base;
  s.count = count;
  return s;
}

// A state that owns heap memory, so that a lost or twice-destroyed one shows.
RefState owning_state(FormId id) {
  RefState s = state_of(id, static_cast<std::int32_t>(id));
  s.rare.edit().actor_values.emplace("a value name longer than any inline string buffer", static_cast<float>(id));
  return s;
}

void expect_same(const LiveRefs& table, const std::map<FormId, std::int32_t>& model) {
  ASSERT_EQ(table.size(), model.size());
  std::map<FormId, std::int32_t> seen;
  for (const auto& [id, s] : table) EXPECT_TRUE(seen.emplace(id, s.count).second) << "visited twice: " << id;
  EXPECT_EQ(seen, model);
  for (const auto& [id, count] : model) {
    const auto it = table.find(id);
    ASSERT_NE(it, table.end()) << id;
    EXPECT_EQ(it->second.count, count);
    EXPECT_EQ(table.find_state(id), &it->second) << id;
  }
}

// `find_state` agrees with the index for `id`, whatever entry it last found.
void expect_state_found(LiveRefs& table, const std::map<FormId, std::int32_t>& model, FormId id) {
  RefState* s = table.find_state(id);
  const auto it = model.find(id);
  if (it == model.end()) {
    EXPECT_EQ(s, nullptr) << id;
    return;
  }
  ASSERT_NE(s, nullptr) << id;
  EXPECT_EQ(s->count, it->second) << id;
  EXPECT_EQ(s, &table.find(id)->second) << id;
}

TEST(LiveRefs, FollowsAMapThroughInsertsAssignmentsAndErasures) {
  // Ids from a narrow range, so that runs of probes meet and wrap the index.
  const ScopedHashKey scope(HashKey{0x1111, 0x2222});
  ChaCha8 rng = ChaCha8::from_seed(7);
  LiveRefs table;
  std::map<FormId, std::int32_t> model;
  for (std::int32_t step = 0; step < 20000; ++step) {
    const FormId id = 0x00200000 + static_cast<FormId>(rng.next_u32() % 700);
    switch (rng.next_u32() % 4) {
      case 0:
      case 1: {
        const bool fresh = !model.contains(id);
        EXPECT_EQ(table.try_emplace(id, state_of(id, step)).second, fresh);
        model.try_emplace(id, step);
        break;
      }
      case 2:
        table.insert_or_assign(id, state_of(id, step));
        model.insert_or_assign(id, step);
        break;
      case 3:
        EXPECT_EQ(table.erase(id), model.erase(id));
        break;
    }
    // The id just changed, its neighbours (often the next pool entry) and
    // one anywhere: an erased entry handed to another id answers only for it.
    for (const FormId probe : {id, id + 1, id - 1, id, 0x00200000 + static_cast<FormId>(rng.next_u32() % 700)})
      expect_state_found(table, model, probe);
  }
  expect_same(table, model);
  for (FormId id = 0x00200000; id < 0x00200000 + 700; ++id)
    EXPECT_EQ(table.contains(id), model.contains(id)) << id;
}

TEST(LiveRefs, StatesStayPutAsTheTableGrowsAndGiveUpTheirSlotsWhenErased) {
  LiveRefs table;
  RefState* first = &table[0x14];
  first->count = 5;
  std::vector<const RefState*> placed;
  for (FormId id = 1; id <= 5000; ++id) placed.push_back(&table.try_emplace(0x1000 + id).first->second);
  EXPECT_EQ(&table.at(0x14), first);
  EXPECT_EQ(first->count, 5);
  for (FormId id = 1; id <= 5000; ++id) EXPECT_EQ(&table.at(0x1000 + id), placed[id - 1]);

  // An erased state's slot goes to the next new one, and the table finds
  // neither the old id nor loses the others.
  const RefState* freed = &table.at(0x1000 + 7);
  EXPECT_EQ(table.erase(0x1000 + 7), 1u);
  EXPECT_EQ(table.erase(0x1000 + 7), 0u);
  EXPECT_FALSE(table.contains(0x1000 + 7));
  EXPECT_EQ(&table[0xFF000000], freed);
  EXPECT_EQ(table.size(), 5001u);
  EXPECT_THROW((void)table.at(0x1000 + 7), std::out_of_range);
}

TEST(LiveRefs, AMovedTableTakesItsStatesAlong) {
  LiveRefs a;
  a[0x14].count = 3;
  RefState* kept = &a[0x20];
  kept->base = 0x99;
  LiveRefs b = std::move(a);
  EXPECT_EQ(&b.at(0x20), kept);
  EXPECT_EQ(b.at(0x14).count, 3);
  a = std::move(b);
  EXPECT_EQ(a.at(0x20).base, 0x99u);
  EXPECT_EQ(a.size(), 2u);
}

// Clearing walks the pool, not the index: every state still held is
// destroyed once (a state owning memory leaks or is freed twice otherwise),
// given-back entries are passed over, and the table fills again afterwards.
TEST(LiveRefs, ClearingDestroysEachHeldStateOnceAcrossGivenBackEntries) {
  const auto owning = [](FormId id) {
    RefState s = state_of(id, 1);
    s.rare.edit().actor_values.emplace("a value name longer than any inline string buffer", static_cast<float>(id));
    return s;
  };
  for (const bool clear_first : {true, false}) {
    LiveRefs table;
    for (FormId id = 0; id < 700; ++id) table.emplace(id, owning(id));
    for (FormId id = 0; id < 700; id += 3) ASSERT_EQ(table.erase(id), 1u);
    for (FormId id = 1000; id < 1100; ++id) table.emplace(id, owning(id));  // some given-back entries again
    for (FormId id = 1; id < 700; id += 7) table.erase(id);
    if (!clear_first) continue;  // the destructor clears
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
    table.emplace(5, owning(5));
    ASSERT_TRUE(table.contains(5));
    EXPECT_EQ(table.at(5).rare->actor_values.size(), 1u);
  }
}

// A `keep` that throws partway leaves the table empty and usable, every
// state destroyed once: those kept before it, the one it was asked about,
// those after it, and the refused (a leak or a double destruction shows
// under the sanitizers). The list of kept states is made over the tags, so
// the walk's own tags are no longer what tells the states apart by then.
TEST(LiveRefs, AHandOverWhoseKeepThrowsDestroysEveryStateOnce) {
  using Placed = std::pair<FormId, std::uint32_t>;
  for (const FormId throw_at : {FormId{1}, FormId{350}, FormId{2039}}) {
    SCOPED_TRACE(::testing::Message() << "throws at " << throw_at);
    LiveRefs table;
    for (FormId id = 1; id <= 700; ++id) table.emplace(id, owning_state(id));
    for (FormId id = 3; id <= 700; id += 5) table.erase(id);
    for (FormId id = 2000; id < 2040; ++id) table.emplace(id, owning_state(id));  // into given-back entries
    const auto keep = [&](FormId id, const RefState&) {
      if (id == throw_at) throw std::runtime_error("stop");
      return id % 7 != 0;
    };
    bool taken = false;
    EXPECT_THROW(table.hand_over(keep, [&](RefPool&, std::vector<Placed>&) { taken = true; }), std::runtime_error);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
    EXPECT_FALSE(table.contains(2));
    table.emplace(5, owning_state(5));
    ASSERT_TRUE(table.contains(5));
    EXPECT_EQ(table.at(5).rare->actor_values.size(), 1u);
  }
}

// A hand-over passes the whole pool with the id and slot of each kept state
// in the order the walk shows them, across given-back entries, the refused
// states destroyed; the table is left empty and usable, also when the taker
// throws (a leak or a double destruction shows under the sanitizers). A
// table made ready for many states hands over its blocks in huge pages with
// the pages under them.
TEST(LiveRefs, AHandOverPassesThePoolWithEachKeptStateInWalkOrderAndLeavesTheTableEmpty) {
  using Placed = std::pair<FormId, std::uint32_t>;
  const auto keep = [](FormId id, const RefState& s) {
    EXPECT_EQ(s.base, id);
    return id % 7 != 0;
  };
  for (const auto& [throws, reserved] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{false, 40'000},
                                         std::pair{true, 40'000}}) {
    SCOPED_TRACE(::testing::Message() << "throws " << throws << ", reserved " << reserved);
    LiveRefs table;
    table.reserve(static_cast<std::size_t>(reserved));
    for (FormId id = 1; id <= 700; ++id) table.emplace(id, owning_state(id));
    for (FormId id = 3; id <= 700; id += 5) table.erase(id);
    for (FormId id = 2000; id < 2040; ++id) table.emplace(id, owning_state(id));  // into given-back entries
    std::vector<FormId> kept;
    for (const auto& [id, s] : table)
      if (id % 7 != 0) kept.push_back(id);

    RefPool got(RefPool::Pages::AtOnce);
    got.reserve(static_cast<std::size_t>(reserved));  // its own pages go as it takes the table's
    std::vector<Placed> got_placed;
    const auto take = [&](RefPool& pool, std::vector<Placed>& placed) {
      if (throws) throw std::runtime_error("stop");
      got = std::move(pool);
      got_placed = placed;
    };
    if (throws) {
      EXPECT_THROW(table.hand_over(keep, take), std::runtime_error);
    } else {
      table.hand_over(keep, take);
      std::vector<FormId> handed;
      for (const auto& [id, at] : got_placed) {
        handed.push_back(id);
        EXPECT_EQ(got.slot(at)->first, id);
        EXPECT_EQ(got.slot(at)->second.count, static_cast<std::int32_t>(id));
        EXPECT_EQ(got.slot(at)->second.rare->actor_values.size(), 1u);
      }
      EXPECT_EQ(handed, kept);
      for (const auto& [id, at] : got_placed) got.give_back(at);
    }
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
    EXPECT_FALSE(table.contains(1));
    EXPECT_EQ(table.find_state(1), nullptr);
    table.emplace(5, owning_state(5));
    EXPECT_EQ(table.at(5).rare->actor_values.size(), 1u);
  }
}

// A hand-over names each state by its full id, whatever its top bits and
// whether the world marked it as changed: the keeper and the taker are told
// the id the state was put under, for ids of created references and the
// highest id too.
TEST(LiveRefs, AHandOverNamesEachStateByItsWholeIdMarkedOrNot) {
  using Placed = std::pair<FormId, std::uint32_t>;
  const std::vector<FormId> ids{0xFFFFFFFF, 0x00000001, 0xFF000000, 0x80000001, 0x7FFFFFFF, 0xFF000ABC, 0x00010000};
  LiveRefs table;
  for (const FormId id : ids) table.emplace(id, state_of(id, 1));
  for (const FormId id : {FormId{0xFFFFFFFF}, FormId{0xFF000000}, FormId{0x00000001}})
    EXPECT_FALSE(table.find_state_marking(id).second);
  std::vector<FormId> asked;
  const auto keep = [&](FormId id, const RefState& s) {
    EXPECT_EQ(s.base, id);
    asked.push_back(id);
    return id != 0x80000001;
  };
  RefPool got(RefPool::Pages::AtOnce);
  std::vector<Placed> got_placed;
  table.hand_over(keep, [&](RefPool& pool, std::vector<Placed>& placed) {
    got = std::move(pool);
    got_placed = placed;
  });
  EXPECT_EQ(asked, ids);
  std::vector<FormId> handed;
  for (const auto& [id, at] : got_placed) {
    handed.push_back(id);
    EXPECT_EQ(got.slot(at)->first, id);
    EXPECT_EQ(got.slot(at)->second.base, id);
  }
  std::vector<FormId> kept = ids;
  std::erase(kept, FormId{0x80000001});
  EXPECT_EQ(handed, kept);
  for (const auto& [id, at] : got_placed) got.give_back(at);
}

// A table's index goes with its pool when every state is handed over, and
// serves the table the pool comes back to; a slot taken or given back on the
// way (another state in a freed slot) or a state refused drops it, and the
// index is made afresh: each id is found at its own state either way,
// whatever hash key the new table would have drawn.
TEST(LiveRefs, TheIndexHandedOverWithThePoolServesOnlyWhileNoSlotChanges) {
  using Placed = std::pair<FormId, std::uint32_t>;
  enum class Between { Nothing, SwapOneState, PutOneState, RefuseOne };
  for (const Between between : {Between::Nothing, Between::SwapOneState, Between::PutOneState, Between::RefuseOne}) {
    SCOPED_TRACE(static_cast<int>(between));
    std::map<FormId, std::int32_t> model;
    std::vector<FormId> gone;  // ids whose states went on the way
    RefPool pool(RefPool::Pages::AsTouched);
    std::vector<Placed> placed;
    {
      const ScopedHashKey first(HashKey{0x1111, 0x2222});
      LiveRefs table;
      for (FormId id = 0x2000; id < 0x2000 + 900; ++id) {
        table.emplace(id, owning_state(id));
        model.emplace(id, static_cast<std::int32_t>(id));
      }
      const auto keep = [&](FormId id, const RefState&) { return between != Between::RefuseOne || id != 0x2100; };
      table.hand_over(keep, [&](RefPool& handed, std::vector<Placed>& states) {
        pool = std::move(handed);
        placed = states;
      });
      if (between == Between::RefuseOne) {
        model.erase(0x2100);
        gone.push_back(0x2100);
      }
    }
    if (between == Between::SwapOneState) {
      // One state for another in the same slot: as many states as the index
      // finds, but not the same ones.
      const auto at_gone = std::ranges::find(placed, FormId{0x2200}, &Placed::first);
      const std::uint32_t freed = at_gone->second;
      pool.give_back(freed);
      model.erase(0x2200);
      gone.push_back(0x2200);
      *at_gone = {0x9000, pool.put(0x9000, owning_state(0x9000))};
      model.emplace(0x9000, 0x9000);
      ASSERT_EQ(at_gone->second, freed);
    } else if (between == Between::PutOneState) {
      placed.emplace_back(0x9001, pool.put(0x9001, owning_state(0x9001)));
      model.emplace(0x9001, 0x9001);
    }
    std::ranges::sort(placed);  // as a saved world gives them
    const ScopedHashKey second(HashKey{0x5555, 0x6666});
    LiveRefs back;
    back.adopt(pool, placed);
    // An id whose state went answers for no slot, neither the one it had
    // (empty, or another id's) nor any after it.
    const auto expect_gone = [&] {
      for (const FormId id : gone) {
        EXPECT_FALSE(back.contains(id)) << id;
        EXPECT_EQ(back.find_state(id), nullptr) << id;
      }
    };
    expect_same(back, model);
    expect_gone();
    for (FormId id = 0x9100; id < 0x9100 + 900; ++id) back.emplace(id, state_of(id, 1));  // the index grows on
    for (FormId id = 0x9100; id < 0x9100 + 900; ++id) model.emplace(id, 1);
    expect_same(back, model);
    expect_gone();
  }
}

// A pool keeps the index left with it while its slots stay as they are,
// also through a move; a slot taken or given back, or the pool released,
// drops it.
TEST(RefPoolKeptIndex, HoldsUntilASlotIsTakenOrGivenBack) {
  enum class Then { Nothing, Move, Put, GiveBack, Release };
  for (const Then then : {Then::Nothing, Then::Move, Then::Put, Then::GiveBack, Then::Release}) {
    SCOPED_TRACE(static_cast<int>(then));
    RefPool pool(RefPool::Pages::AsTouched);
    const std::uint32_t at = pool.put(0x10, state_of(0x10, 1));
    pool.keep_index(RefPool::IdIndex{HashKey{1, 2}, 1, RefPool::IdSlots(16)});
    RefPool other(RefPool::Pages::AsTouched);
    RefPool* holder = &pool;
    std::optional<std::uint32_t> extra;
    switch (then) {
      case Then::Nothing: break;
      case Then::Move:
        other = std::move(pool);
        holder = &other;
        EXPECT_TRUE(pool.take_index().slots.empty());
        break;
      case Then::Put: extra = pool.put(0x11, state_of(0x11, 1)); break;
      case Then::GiveBack: pool.give_back(at); break;
      case Then::Release:
        // As an owner clears: its states destroyed, then the pool released.
        std::destroy_at(pool.slot(at));
        pool.release();
        break;
    }
    const RefPool::IdIndex kept = holder->take_index();
    const bool holds = then == Then::Nothing || then == Then::Move;
    EXPECT_EQ(kept.slots.size(), holds ? 16u : 0u);
    if (holds) {
      EXPECT_EQ(kept.key, (HashKey{1, 2}));
      EXPECT_EQ(kept.entries, 1u);
      EXPECT_TRUE(holder->take_index().slots.empty());  // taken once
    }
    if (then != Then::GiveBack && then != Then::Release) holder->give_back(at);
    if (extra) holder->give_back(*extra);
  }
}

// Looked up in the order their states were made, every state is found, and
// an entry given back and taken by another id no longer answers for the
// first, also when it is the entry last found.
TEST(LiveRefs, LookUpsInTheOrderStatesWereMadeFindEachAndNoStaleOne) {
  LiveRefs table;
  std::map<FormId, std::int32_t> model;
  for (FormId id = 0x5000; id > 0x4000; id -= 3) {
    table.emplace(id, state_of(id, static_cast<std::int32_t>(id)));
    model.emplace(id, static_cast<std::int32_t>(id));
  }
  for (int round = 0; round < 2; ++round)
    for (FormId id = 0x5000; id > 0x4000; id -= 3) expect_state_found(table, model, id);

  ASSERT_NE(table.find_state(0x5000 - 30), nullptr);
  ASSERT_EQ(table.erase(0x5000 - 30), 1u);
  model.erase(0x5000 - 30);
  expect_state_found(table, model, 0x5000 - 30);
  table.emplace(0x9999, state_of(0x9999, 7));  // takes the given-back entry
  model.emplace(0x9999, 7);
  expect_state_found(table, model, 0x9999);
  expect_state_found(table, model, 0x5000 - 30);
  expect_state_found(table, model, 0x5000 - 33);  // the entry after it
  const LiveRefs& shared = table;
  EXPECT_EQ(shared.find_state(0x5000 - 36), &shared.at(0x5000 - 36));
  expect_same(table, model);
}

// An adopted pool's states are found by id and walked in the order of their
// slots, the slots that hold none (given back, past a short block) passed
// over and never taken again: a new state goes after the adopted ones, as
// in a table filled afresh. The table then grows and shrinks as any other.
TEST(LiveRefs, AnAdoptedPoolIsWalkedInSlotOrderAndGoesOnAsAnyOther) {
  const ScopedHashKey scope(HashKey{0x3333, 0x4444});
  LiveRefs table;
  table.emplace(0x77, owning_state(0x77));  // gone with the adoption
  RefPool pool(RefPool::Pages::AsTouched);
  pool.expect(300);  // a short second block
  std::vector<std::pair<FormId, std::uint32_t>> placed;
  std::vector<FormId> slot_order;
  std::map<FormId, std::int32_t> model;
  for (std::uint32_t i = 0; i < 300; ++i) {
    const FormId id = 0x00300000 + (i * 7919) % 5000;  // distinct, in no order
    const std::uint32_t at = pool.put(id, owning_state(id));
    if (i % 10 == 3) {
      pool.give_back(at);  // a hole, filed to be taken again
      continue;
    }
    placed.emplace_back(id, at);
    slot_order.push_back(id);
    model.emplace(id, static_cast<std::int32_t>(id));
  }
  pool.end_expectation();
  std::ranges::sort(placed);  // as a saved world gives them
  table.adopt(pool, placed);
  EXPECT_EQ(pool.used(), 0u);
  expect_same(table, model);
  EXPECT_FALSE(table.contains(0x77));
  const auto walk = [&] {
    std::vector<FormId> walked;
    for (const auto& [id, s] : table) walked.push_back(id);
    return walked;
  };
  EXPECT_EQ(walk(), slot_order);

  for (const FormId id : {FormId{0x00900001}, FormId{0x00900002}}) {
    table.emplace(id, owning_state(id));
    model.emplace(id, static_cast<std::int32_t>(id));
    slot_order.push_back(id);
  }
  EXPECT_EQ(walk(), slot_order);
  expect_same(table, model);

  for (const auto& [id, at] : placed) {
    if (id % 2 == 0) continue;
    table.erase(id);
    model.erase(id);
  }
  for (FormId id = 0x00400000; id < 0x00400000 + 4000; ++id) {
    table.emplace(id, state_of(id, 1));
    model.emplace(id, 1);
  }
  expect_same(table, model);

  RefPool empty(RefPool::Pages::AsTouched);
  table.adopt(empty, {});
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.find_state(0x00400000), nullptr);
  table.emplace(5, owning_state(5));
  EXPECT_EQ(table.at(5).rare->actor_values.size(), 1u);
}

// An entry's mark is unset when its state is made, set by the first
// marking look-up or `mark`, and gone with the entry: an entry given back and
// taken by another id, or a table made afresh from a pool, starts unmarked. A marked
// state is found by every kind of look-up, the one after the entry last
// found and that one again among them.
TEST(LiveRefs, AMarkStaysWithItsEntryAndGoesWithIt) {
  LiveRefs table;
  std::map<FormId, std::int32_t> model;
  for (FormId id = 0x100; id < 0x140; ++id) {
    table.emplace(id, state_of(id, static_cast<std::int32_t>(id)));
    model.emplace(id, static_cast<std::int32_t>(id));
  }
  struct Step {
    FormId id;
    bool was_marked;
  };
  const Step steps[] = {{0x110, false}, {0x110, true}, {0x111, false}, {0x110, true}, {0x111, true},
                        {0x112, false}, {0x999, false}};
  for (const Step& step : steps) {
    const auto [state, marked] = table.find_state_marking(step.id);
    EXPECT_EQ(state, table.find_state(step.id)) << std::hex << step.id;
    EXPECT_EQ(marked, step.was_marked) << std::hex << step.id;
  }
  EXPECT_EQ(table.find_state_marking(0x999).first, nullptr);
  for (const FormId id : std::vector<FormId>{0x10F, 0x110, 0x111, 0x112, 0x113, 0x111, 0x111})
    expect_state_found(table, model, id);
  expect_same(table, model);

  EXPECT_FALSE(table.mark(table.find(0x120)));
  EXPECT_TRUE(table.mark(table.find(0x120)));
  EXPECT_TRUE(table.find_state_marking(0x120).second);

  ASSERT_EQ(table.erase(0x110), 1u);
  table.emplace(0x5000, state_of(0x5000, 1));  // takes the given-back entry
  model.erase(0x110);
  model.emplace(0x5000, 1);
  EXPECT_FALSE(table.find_state_marking(0x5000).second);
  table.emplace(0x110, state_of(0x110, 2));
  model[0x110] = 2;
  EXPECT_FALSE(table.find_state_marking(0x110).second);
  expect_same(table, model);

  RefPool pool(RefPool::Pages::AsTouched);
  const std::vector<std::pair<FormId, std::uint32_t>> placed = {{0x111, pool.put(0x111, state_of(0x111, 3))},
                                                                {0x120, pool.put(0x120, state_of(0x120, 4))}};
  table.adopt(pool, placed);
  EXPECT_FALSE(table.find_state_marking(0x120).second);
  EXPECT_FALSE(table.find_state_marking(0x111).second);
  EXPECT_TRUE(table.find_state_marking(0x120).second);
}

// An id's home, worked out once for its look-ahead, its look-up and the
// insert after a miss, finds and puts the state where the look-ups by id
// do: also after the index has grown between (the home is the full hash,
// not a slot of the smaller index), and after the table has taken another
// key (the home of the old key is worked out again, not used).
TEST(LiveRefs, AHomeWorkedOutAheadFindsAndPutsTheStateWhereTheIdDoes) {
  const ScopedHashKey first_key(HashKey{0x1111, 0x2222});
  LiveRefs table;
  std::vector<LiveRefs::Home> homes;
  for (FormId id = 0x7000; id < 0x7000 + 300; ++id) homes.push_back(table.home_of(id));
  std::map<FormId, std::int32_t> model;
  // Half the ids go in by their homes while the index grows from empty.
  for (std::size_t i = 0; i < homes.size(); i += 2) {
    const auto [it, inserted] = table.try_emplace(homes[i]);
    ASSERT_TRUE(inserted);
    it->second.count = static_cast<std::int32_t>(homes[i].id);
    model.emplace(homes[i].id, it->second.count);
  }
  expect_same(table, model);
  for (std::size_t i = 0; i < homes.size(); ++i) {
    const auto [state, marked] = table.find_state_marking(homes[i]);
    EXPECT_EQ(state, table.find_state(homes[i].id)) << i;
    EXPECT_FALSE(marked) << i;
    const auto [it, inserted] = table.try_emplace(homes[i]);  // the other half goes in now
    EXPECT_EQ(inserted, i % 2 != 0) << i;
    if (inserted) it->second.count = -1;
    model.emplace(homes[i].id, -1);
  }
  EXPECT_TRUE(table.find_state_marking(homes[0]).second);
  expect_same(table, model);

  // The table moved into takes the other table's key: the homes of the first
  // key find nothing wrongly, and a state put by one is found by its id.
  std::optional<LiveRefs> other;
  {
    const ScopedHashKey second_key(HashKey{0x3333, 0x4444});
    other.emplace();
  }
  for (FormId id = 0x7000; id < 0x7000 + 300; id += 3) (*other)[id].count = 1;
  table = std::move(*other);
  std::map<FormId, std::int32_t> moved;
  for (FormId id = 0x7000; id < 0x7000 + 300; id += 3) moved.emplace(id, 1);
  for (std::size_t i = 0; i < homes.size(); ++i) {
    const FormId id = homes[i].id;
    EXPECT_EQ(table.find_state_marking(homes[i]).first, table.find_state(id)) << i;
    table.prefetch(homes[i]);
    const auto [it, inserted] = table.try_emplace(homes[i]);
    EXPECT_EQ(inserted, !moved.contains(id)) << i;
    if (inserted) it->second.count = 2;
    moved.emplace(id, 2);
  }
  expect_same(table, moved);
}

// Room reserved for a fill of states holds the whole fill: no index or tag
// is made again while the states come. A save's table (an index of 2 MiB
// and more) keeps its index off the heap, in pages of its own; a small one
// keeps it on the heap, three quarters full at most, not half.
TEST(LiveRefs, RoomReservedForAFillHoldsItAndASavesIndexIsNotOnTheHeap) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  struct Case {
    const char* name;
    std::size_t states;
    std::size_t index_bytes_on_heap;  // at most
  };
  const bool huge = HugePages::map(HugePages::PAGE_BYTES).data() != nullptr;
  const std::vector<Case> cases = {
      // 4,096 slots hold 3,000 at three quarters; half full takes 8,192.
      {"a few thousand states", 3000, 4096 * sizeof(RefPool::IdSlot)},
      // 262,144 slots, 2 MiB: where the system gives huge pages, none of it
      // on the heap.
      {"a save's states", 160'021, huge ? 0 : 262'144 * sizeof(RefPool::IdSlot)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::give_back_free_heap();
    const std::size_t before = testing::heap_in_use();
    LiveRefs table;
    table.reserve(c.states);
    const std::size_t reserved = testing::heap_in_use() - before;
    const std::size_t tags = c.states * sizeof(std::uint64_t);
    EXPECT_LE(reserved, tags + c.index_bytes_on_heap + c.states / RefPool::BLOCK * 16 + 4096);
    // The states' own blocks come as they do; the index and the tags stay.
    for (FormId id = 1; id <= c.states; ++id) table.try_emplace(id * 7);
    std::size_t blocks_bytes = 0;
    for (std::size_t at = 0; at < c.states; at += RefPool::BLOCK)
      blocks_bytes += RefPool::BLOCK * sizeof(RefPool::value_type);
    EXPECT_LE(testing::heap_in_use() - before, reserved + blocks_bytes + 4096) << "the index or the tags grew";
    ASSERT_EQ(table.size(), c.states);
    for (FormId id = 1; id <= c.states; id += 997) EXPECT_TRUE(table.contains(id * 7)) << id;
    EXPECT_FALSE(table.contains(5));
  }
}

// Room reserved for ids to come takes them all without a larger buffer, and
// the set holds just them.
TEST(ChangedIds, RoomReservedTakesTheIdsWithoutGrowing) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  constexpr FormId N = 20'000;
  ChangedIds ids;
  ids.insert(3);
  ids.reserve(N);
  const std::size_t before = testing::heap_in_use();
  for (FormId i = 0; i < N; ++i) ids.insert(N * 2 - i * 2);  // descending: compacted again and again
  EXPECT_EQ(testing::heap_in_use(), before);
  for (FormId i = 0; i < N; ++i) ASSERT_TRUE(ids.contains(N * 2 - i * 2)) << i;
  EXPECT_TRUE(ids.contains(3));
  EXPECT_FALSE(ids.contains(0));
  EXPECT_FALSE(ids.contains(1));
}

TEST(ChangedIds, HoldsEveryIdInsertedHoweverOftenAndInWhateverOrder) {
  ChangedIds ids;
  std::set<FormId> model;
  ChaCha8 rng = ChaCha8::from_seed(3);
  for (int i = 0; i < 5000; ++i) {
    const FormId id = rng.next_u32() % 900;
    ids.insert(id);
    ids.insert(id);
    model.insert(id);
    if (i % 97 == 0) {
      for (FormId probe = 0; probe < 900; ++probe) ASSERT_EQ(ids.contains(probe), model.contains(probe)) << probe;
    }
  }
  for (FormId probe = 0; probe < 1000; ++probe) EXPECT_EQ(ids.contains(probe), model.contains(probe)) << probe;
}

// A set moved away from is used again, as a world's is after its state moved
// into another world: it starts empty, holds what it is given, and the set it
// moved into holds what it held.
TEST(ChangedIds, ASetMovedFromStartsEmptyAndHoldsWhatItIsGivenAgain) {
  for (const bool assign : {false, true}) {
    SCOPED_TRACE(assign ? "move-assigned" : "move-constructed");
    ChangedIds ids;
    for (FormId id = 0; id < 300; ++id) ids.insert(1000 - id);  // compacted: a sorted run of about 200
    ChangedIds moved;
    if (assign) {
      moved = std::move(ids);
    } else {
      ChangedIds made(std::move(ids));
      moved = made;
    }
    EXPECT_TRUE(moved.contains(1000));
    EXPECT_TRUE(moved.contains(701));
    EXPECT_FALSE(ids.contains(1000));  // NOLINT(bugprone-use-after-move): its reuse is the case
    for (FormId id = 0; id < 100; ++id) ids.insert(5000 + id);
    for (FormId id = 0; id < 100; ++id) EXPECT_TRUE(ids.contains(5000 + id)) << id;
    EXPECT_FALSE(ids.contains(1000));
  }
}

}  // namespace
}  // namespace ziz::sim
