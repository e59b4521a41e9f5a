// The slots of reference states, below the live and the saved states: a
// slot given back is taken first; a fill expecting fewer states than come
// puts the rest into whole blocks of their own; a state whose making throws
// gives its slot back; a drain stopped part way, also in a short block,
// destroys each state it did not hand over once (ASan shows a leak or a
// double destruction).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "ziz/sim/world/ref_pool.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

// A state that owns heap memory, so that a lost or twice-destroyed one shows.
RefState owning_state(FormId id) {
  RefState s;
  s.base = id;
  s.actor_values.emplace("a value name longer than any inline string buffer", static_cast<float>(id));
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
    std::size_t drain_stops_at;  // the state handed over when the drain throws; 0: never
  };
  const std::vector<Case> cases = {
      {"whole blocks", 0, 300, {}, {}, 0},
      {"as many as expected", 3, 3, {}, {}, 0},
      {"past a short block", 3, 5, {}, {}, 0},
      {"past a short block, given back", 3, 260, {}, {2, 4, 259}, 0},
      {"past a block and a short one", 300, 520, {}, {1, 300}, 0},
      {"a state that fails", 4, 6, {2, 5}, {}, 0},
      {"a drain stopped in a short block", 3, 6, {}, {}, 2},
      {"a drain stopped past it", 3, 6, {}, {1}, 4},
      {"a drain stopped in whole blocks", 0, 600, {}, {7, 300}, 400},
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
      if (c.fail.contains(id - 1)) EXPECT_EQ(at, put_at.back() + 1) << "the failed state's slot is taken again";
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

    std::vector<FormId> handed;
    std::vector<FormId> in_slot_order;
    for (const auto& [at, id] : held) in_slot_order.push_back(id);
    const auto drain = [&] {
      pool.drain([&](std::uint32_t at) { return held.contains(at); },
                 [&](FormId id, RefState&& s) {
                   EXPECT_EQ(s.base, id);
                   handed.push_back(id);
                   if (handed.size() == c.drain_stops_at) throw std::runtime_error("stop");
                   const RefState taken = std::move(s);
                   (void)taken;
                 });
    };
    if (c.drain_stops_at == 0) {
      drain();
      EXPECT_EQ(handed, in_slot_order);
    } else {
      EXPECT_THROW(drain(), std::runtime_error);
      EXPECT_EQ(handed.size(), c.drain_stops_at);
    }
    EXPECT_EQ(pool.used(), 0u);
    // The pool takes states again, from its first slot.
    EXPECT_EQ(pool.put(1, owning_state(1)), 0u);
    pool.give_back(0);
  }
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::sim
