// The slots of reference states, below the live and the saved states: a
// slot given back is taken first; a fill expecting fewer states than come
// puts the rest into whole blocks of their own; a state whose making throws
// gives its slot back; slots forgotten stay empty, the next state going into
// a fresh slot (ASan shows a leak or a double destruction).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "ziz/base/os_memory.hpp"
#include "ziz/sim/world/ref_pool.hpp"
#include "testing/heap_in_use.hpp"
#include "testing/platform.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

// A state that owns heap memory, so that a lost or twice-destroyed one shows.
RefState owning_state(FormId id) {
  RefState s;
  s.base = id;
  s.rare.edit().actor_values.emplace("a value name longer than any inline string buffer", static_cast<float>(id));
  return s;
}

// Makes a state, or throws while making it.
struct Making {
  FormId id;
  bool fails;
  operator RefState() const {  // NOLINT(google-explicit-constructor): the pool makes the state from it
    if (fails) throw std::runtime_error("no state");
    return owning_state(id);
  }
};

TEST(RefPool, TakesGivenBackSlotsFirstAndPutsWhatExceedsTheExpectationInWholeBlocks) {
  struct Case {
    const char* name;
    std::size_t expected;   // 0: no expectation, whole blocks
    std::size_t puts;       // ids 1 to `puts`
    std::set<FormId> fail;  // ids whose state throws while being made
    std::set<FormId> given_back;
  };
  const std::vector<Case> cases = {
      {"whole blocks", 0, 300, {}, {}},
      {"as many as expected", 3, 3, {}, {}},
      {"past a short block", 3, 5, {}, {}},
      {"past a short block, given back", 3, 260, {}, {2, 4, 259}},
      {"past a block and a short one", 300, 520, {}, {1, 300}},
      {"a state that fails", 4, 6, {2, 5}, {}},
      {"a short block just full", 3, 3, {}, {1}},
      // Blocks from huge pages, then from the heap past them.
      {"many, past a short block", 20'000, 20'300, {7, 19'999, 20'001}, {1, 10'000, 19'998, 20'200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefPool pool(RefPool::Pages::AtOnce);
    if (c.expected != 0) pool.expect(c.expected);
    std::map<std::uint32_t, FormId> held;  // slot -> id
    std::vector<std::uint32_t> put_at;
    for (FormId id = 1; id <= c.puts; ++id) {
      if (c.fail.contains(id)) {
        EXPECT_THROW(pool.put(id, Making{id, true}), std::runtime_error);
        continue;
      }
      const std::uint32_t at = pool.put(id, Making{id, false});
      EXPECT_TRUE(held.emplace(at, id).second) << "slot " << at << " handed out twice";
      ASSERT_LT(at, pool.used());
      if (c.fail.contains(id - 1)) {
        EXPECT_EQ(at, put_at.back() + 1) << "the failed state's slot is taken again";
      }
      put_at.push_back(at);
    }
    pool.end_expectation();
    // Past the expected states, the next ones start a block of their own.
    for (std::size_t i = c.expected; c.expected % RefPool::BLOCK != 0 && i < put_at.size(); ++i)
      EXPECT_EQ(put_at[i] / RefPool::BLOCK, c.expected / RefPool::BLOCK + 1 + (i - c.expected) / RefPool::BLOCK);
    for (const auto& [at, id] : held) EXPECT_EQ(pool.slot(at)->first, id);

    // Given-back slots go out again, the last given back first.
    for (const FormId id : c.given_back) {
      const std::uint32_t at = put_at[id - 1];
      pool.give_back(at);
      held.erase(at);
    }
    for (auto it = c.given_back.rbegin(); it != c.given_back.rend(); ++it) {
      const FormId id = 1000 + *it;
      const std::uint32_t at = pool.put(id, owning_state(id));
      EXPECT_EQ(at, put_at[*it - 1]);
      held.emplace(at, id);
    }

    // A slot given back and then forgotten stays empty: the next state goes
    // into a fresh slot, after every slot handed out, past a short block.
    const std::uint32_t first = held.begin()->first;
    pool.give_back(first);
    held.erase(first);
    const std::uint32_t used = pool.used();
    pool.keep_holes();
    ASSERT_TRUE(pool.takes_fresh());
    const std::uint32_t fresh = pool.next_fresh();
    EXPECT_GE(fresh, used);
    const std::uint32_t at = pool.put(9999, owning_state(9999));
    EXPECT_EQ(at, fresh);
    EXPECT_EQ(pool.used(), at + 1);
    if (c.expected == c.puts && c.expected % RefPool::BLOCK != 0) {
      EXPECT_EQ(at, RefPool::BLOCK);
    }
    held.emplace(at, 9999);
    for (const auto& [slot, id] : held) EXPECT_EQ(pool.slot(slot)->first, id);
    for (const auto& [slot, id] : held) pool.give_back(slot);
    pool.release();
    EXPECT_EQ(pool.used(), 0u);
    EXPECT_EQ(pool.put(1, owning_state(1)), 0u);
    pool.give_back(0);
  }
}

// A pool filling huge pages of its own has each made present whole at the
// first block that lies in it, and none ahead of that one: the pages of a
// run reserved for more states than come stay out of memory.
TEST(RefPool, AFillOfHugePagesBringsEachInAtItsFirstBlockAndNoneAhead) {
#if !defined(__linux__)
  GTEST_SKIP() << "pages present are told only on Linux";
#endif
  constexpr std::size_t PAGE = HugePages::PAGE_BYTES;
  ziz::testing::give_back_free_heap();
  RefPool pool(RefPool::Pages::AtOnce);
  pool.reserve(100'000);  // blocks for five huge pages and more
  const auto* first = reinterpret_cast<const std::byte*>(pool.slot(pool.put(1, RefState{})));
  if (reinterpret_cast<std::uintptr_t>(first) % PAGE != 0 || !pages_resident(first, PAGE))
    GTEST_SKIP() << "no huge pages here";
  EXPECT_FALSE(pages_resident(first + PAGE, 4096));
  // Up to the first state in the second huge page: its block ends there.
  FormId id = 2;
  while (reinterpret_cast<const std::byte*>(pool.slot(pool.put(id, RefState{}))) < first + PAGE) ++id;
  EXPECT_TRUE(pages_resident(first + PAGE, PAGE));
  EXPECT_FALSE(pages_resident(first + 2 * PAGE, 4096));
  for (std::uint32_t at = 0; at < pool.used(); ++at) pool.give_back(at);
}

// A pool made ready for many states keeps them off the heap, in huge pages
// of its own that go with it: each state stays where it was put and whole
// through a move, a move into a pool that had pages of its own, slots given
// back and taken again, and a release and a fill afresh; a pool of few
// states, or one never told, takes heap blocks. A block that outlived its
// pages would fault; one freed as a heap block shows under ASan.
TEST(RefPool, APoolReadyForManyStatesKeepsThemInPagesThatGoWithIt) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  constexpr std::size_t STATE = sizeof(RefPool::value_type);
  // States for blocks that fill three quarters of a huge page, whatever a
  // state's size: half a page or more is left after the few blocks that the
  // heap's memory already in takes first.
  constexpr std::size_t MOST_OF_A_PAGE = HugePages::PAGE_BYTES * 3 / 4 / STATE;
  struct Case {
    const char* name;
    std::size_t reserved;
    std::size_t puts;  // ids 1 to `puts`
    bool off_heap;     // where the system gives huge pages
  };
  const std::vector<Case> cases = {
      {"none reserved", 0, 3000, false},
      {"few reserved", 5000, 5000, false},  // blocks for less than half a huge page
      {"blocks for half a huge page or more", MOST_OF_A_PAGE, MOST_OF_A_PAGE, true},
      {"many reserved, more put", 60'000, 60'600, true},
  };
  // Every 16th state owns heap memory, so that a lost one shows, but the
  // states' own bytes are most of what the heap would hold.
  const auto state = [](FormId id) {
    RefState s;
    s.base = id;
    s.count = static_cast<std::int32_t>(id);
    if (id % 16 == 0) s.rare.edit().actor_values.emplace("a value name longer than any inline string buffer", 1.0f);
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // By slot: the id and the place of its state. Whole blocks hand out
    // every slot in turn.
    std::vector<std::pair<FormId, const RefPool::value_type*>> held(c.puts);
    // Heap memory that is in goes to the blocks before any huge page does:
    // from a heap that holds none spare, the first block is fresh.
    ziz::testing::give_back_free_heap();
    const std::size_t before = ziz::testing::heap_in_use();
    RefPool pool(RefPool::Pages::AtOnce);
    pool.reserve(c.reserved);
    for (FormId id = 1; id <= c.puts; ++id) {
      const std::uint32_t at = pool.put(id, state(id));
      ASSERT_EQ(at, id - 1);
      held[at] = {id, pool.slot(at)};
    }
    const std::size_t heap = ziz::testing::heap_in_use() - before;
#if defined(__linux__)
    if (c.off_heap) EXPECT_LT(heap, c.puts * STATE / 3) << "the states are on the heap";
#endif
    if (!c.off_heap) {
      EXPECT_GE(heap, c.puts * STATE);
    }

    // Every fifth state gives its slot back, taken again by a new one.
    for (std::uint32_t at = 0; at < c.puts; at += 5) {
      pool.give_back(at);
      held[at].first += 100'000;
      EXPECT_EQ(pool.put(held[at].first, state(held[at].first)), at);
    }
    const auto expect_held = [&](const RefPool& p) {
      for (std::uint32_t at = 0; at < c.puts; ++at) {
        const auto [id, place] = held[at];
        ASSERT_EQ(p.slot(at), place) << "slot " << at << " moved";
        ASSERT_EQ(place->first, id);
        ASSERT_EQ(place->second.count, static_cast<std::int32_t>(id));
        ASSERT_EQ(place->second.rare->actor_values.size(), id % 16 == 0 ? 1u : 0u);
      }
    };

    RefPool moved(std::move(pool));
    EXPECT_EQ(pool.used(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from pool is empty and usable
    EXPECT_EQ(pool.put(1, state(16)), 0u);
    pool.give_back(0);
    pool.release();
    expect_held(moved);

    // Into a pool that holds huge pages of its own, its states gone.
    RefPool target(RefPool::Pages::AsTouched);
    target.reserve(30'000);
    std::vector<std::uint32_t> gone;
    for (FormId id = 1; id <= 600; ++id) gone.push_back(target.put(id, state(id)));
    for (const std::uint32_t at : gone) target.give_back(at);
    std::vector<std::uint32_t>().swap(gone);
    target = std::move(moved);
    expect_held(target);
    EXPECT_EQ(target.pages(), RefPool::Pages::AtOnce);

    for (std::uint32_t at = 0; at < c.puts; ++at) target.give_back(at);
    target.release();
    EXPECT_EQ(target.used(), 0u);
    EXPECT_LT(ziz::testing::heap_in_use() - before, 4096u) << "the released pool holds memory";
    target.reserve(c.reserved);
    for (FormId id = 1; id <= c.puts; ++id) ASSERT_EQ(target.put(id, state(id)), id - 1);
    for (FormId id = 1; id <= c.puts; ++id) {
      ASSERT_EQ(target.slot(id - 1)->first, id);
      target.give_back(id - 1);
    }
  }
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::sim
