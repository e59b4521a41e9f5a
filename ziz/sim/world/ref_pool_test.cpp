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
  };
  const std::vector<Case> cases = {
      {"whole blocks", 0, 300, {}, {}},
      {"as many as expected", 3, 3, {}, {}},
      {"past a short block", 3, 5, {}, {}},
      {"past a short block, given back", 3, 260, {}, {2, 4, 259}},
      {"past a block and a short one", 300, 520, {}, {1, 300}},
      {"a state that fails", 4, 6, {2, 5}, {}},
      {"a short block just full", 3, 3, {}, {1}},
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
    if (c.expected == c.puts && c.expected % RefPool::BLOCK != 0) EXPECT_EQ(at, RefPool::BLOCK);
    held.emplace(at, 9999);
    for (const auto& [slot, id] : held) EXPECT_EQ(pool.slot(slot)->first, id);
    for (const auto& [slot, id] : held) pool.give_back(slot);
    pool.release();
    EXPECT_EQ(pool.used(), 0u);
    EXPECT_EQ(pool.put(1, owning_state(1)), 0u);
    pool.give_back(0);
  }
}

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::sim
