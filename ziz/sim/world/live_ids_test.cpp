#include "ziz/sim/world/live_ids.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <ranges>
#include <set>
#include <thread>
#include <vector>

#include "ziz/sim/world/records.hpp"
#include "testing/heap_in_use.hpp"
#include "testing/platform.hpp"

namespace ziz::sim {
namespace ZIZ_FILE_LOCAL {

std::vector<FormId> walk(const LiveIds& s) { return {s.begin(), s.end()}; }
std::vector<FormId> walk(const std::set<FormId>& s) { return {s.begin(), s.end()}; }

std::vector<FormId> walk_back(const LiveIds& s) { return {s.rbegin(), s.rend()}; }
std::vector<FormId> walk_back(const std::set<FormId>& s) { return {s.rbegin(), s.rend()}; }

// The created ids from the back, as a world looks for a live copy of a base.
std::vector<FormId> created_from_back(const auto& s) {
  std::vector<FormId> out;
  for (auto it = s.rbegin(); it != s.rend() && *it >= DYNAMIC_FIRST; ++it) out.push_back(*it);
  return out;
}

std::vector<FormId> created_forward(const auto& s) {
  std::vector<FormId> out;
  for (FormId id : std::ranges::subrange(s.lower_bound(DYNAMIC_FIRST), s.end())) out.push_back(id);
  return out;
}

// What a lower bound finds, with the ids on either side of it.
std::vector<FormId> around(const auto& s, FormId id) {
  std::vector<FormId> out;
  auto it = s.lower_bound(id);
  if (it != s.begin()) out.push_back(*std::prev(it));
  out.push_back(it == s.end() ? 0 : 1);
  if (it != s.end()) out.push_back(*it);
  if (it != s.end() && std::next(it) != s.end()) out.push_back(*std::next(it));
  return out;
}

void expect_same(const LiveIds& s, const std::set<FormId>& model, int step) {
  ASSERT_EQ(s.size(), model.size()) << "step " << step;
  ASSERT_EQ(s.empty(), model.empty()) << "step " << step;
  ASSERT_EQ(walk(s), walk(model)) << "step " << step;
  ASSERT_EQ(walk_back(s), walk_back(model)) << "step " << step;
  ASSERT_EQ(s.dynamic_size(), static_cast<std::size_t>(std::distance(model.lower_bound(DYNAMIC_FIRST), model.end())))
      << "step " << step;
}

// A long scrambled run against the standard set: placed ids dense enough to
// repeat and to split blocks, created ids, erasures of ids present and absent,
// and reads of every kind interleaved, many right after a single insert.
TEST(LiveIds, FollowsAnOrderedSetOverAScrambledRun) {
  std::mt19937 rng(20261228);
  LiveIds s;
  std::set<FormId> model;
  auto placed = [&] { return static_cast<FormId>(0x00010000 + rng() % 6000); };
  auto created = [&] { return static_cast<FormId>(DYNAMIC_FIRST + rng() % 400); };
  auto any_id = [&] {
    switch (rng() % 4) {
      case 0: return placed();
      case 1: return created();
      case 2: return static_cast<FormId>(rng() % 3 == 0 ? 0u : 0xFFFFFFFFu);
      default: return static_cast<FormId>(rng());
    }
  };
  for (int step = 0; step < 40000; ++step) {
    const unsigned op = rng() % 100;
    FormId id = 0;
    if (op < 45) {
      id = placed();
      auto [it, fresh] = s.insert(id);
      ASSERT_EQ(fresh, model.insert(id).second) << "step " << step;
      ASSERT_EQ(*it, id) << "step " << step;
    } else if (op < 55) {
      id = created();
      ASSERT_EQ(*s.insert(s.end(), id), id) << "step " << step;
      model.insert(id);
    } else if (op < 75) {
      id = rng() % 2 ? placed() : created();
      ASSERT_EQ(s.erase(id), model.erase(id)) << "step " << step;
    } else if (op < 77) {
      id = rng() % 2 ? 0u : 0xFFFFFFFFu;  // the ends of the id range
      if (rng() % 2) {
        s.insert(id);
        model.insert(id);
      } else {
        ASSERT_EQ(s.erase(id), model.erase(id));
      }
    }
    // Right after the change: point reads, and the created ids both ways.
    const FormId probe = rng() % 2 ? id : any_id();
    ASSERT_EQ(around(s, probe), around(model, probe)) << "step " << step;
    ASSERT_EQ(s.contains(probe), model.contains(probe)) << "step " << step;
    ASSERT_EQ(s.find(probe) == s.end(), model.find(probe) == model.end()) << "step " << step;
    ASSERT_EQ(s.size(), model.size()) << "step " << step;
    if (step % 7 == 0) {
      ASSERT_EQ(created_from_back(s), created_from_back(model)) << "step " << step;
      ASSERT_EQ(created_forward(s), created_forward(model)) << "step " << step;
    }
    if (step % 211 == 0) expect_same(s, model, step);
    if (step == 25000) {
      s.clear();
      model.clear();
      expect_same(s, model, step);
    }
  }
  expect_same(s, model, -1);
  // Emptied id by id from a scrambled order, the set ends as it began.
  std::vector<FormId> ids = walk(model);
  std::ranges::shuffle(ids, rng);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(s.erase(ids[i]), 1u);
    model.erase(ids[i]);
    if (i % 97 == 0) expect_same(s, model, static_cast<int>(i));
  }
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.begin(), s.end());
  EXPECT_EQ(s.lower_bound(0), s.end());
}

// A saved world's ids come in ascending order (with the end as hint), then
// play touches ids in between and from the front; each block boundary must
// step both ways.
TEST(LiveIds, InOrderFillThenInsertsBetweenKeepTheOrderAcrossBlocks) {
  LiveIds s;
  std::set<FormId> model;
  for (FormId id = 10; id < 10 + 3 * 2000; id += 3) {
    s.insert(s.end(), id);
    model.insert(id);
  }
  for (FormId id : {FormId{DYNAMIC_FIRST}, FormId{DYNAMIC_FIRST + 5}}) {
    s.insert(s.end(), id);
    model.insert(id);
  }
  expect_same(s, model, 0);
  // Into the middle of full blocks, at the front, and right behind the last id.
  for (FormId id : {FormId{11}, FormId{1002}, FormId{1001}, FormId{2}, FormId{1}, FormId{5000},
                    FormId{6008}, FormId{DYNAMIC_FIRST - 1}, FormId{DYNAMIC_FIRST + 1}}) {
    EXPECT_TRUE(s.insert(id).second) << id;
    model.insert(id);
    ASSERT_EQ(around(s, id), around(model, id)) << id;
  }
  for (FormId id = 12; id < 1500; id += 3) {
    s.insert(id);
    model.insert(id);
  }
  expect_same(s, model, 1);
  std::vector<FormId> back;
  for (auto it = s.end(); it != s.begin();) back.push_back(*--it);
  EXPECT_EQ(back, walk_back(model));
  EXPECT_EQ(created_forward(s), (std::vector<FormId>{DYNAMIC_FIRST, DYNAMIC_FIRST + 1, DYNAMIC_FIRST + 5}));
}

// A save's first touches come in its own order: ids added in any order, again
// and already present, in batches of every size between the reads (a batch
// of a few merged one by one, a large one sorted by digits and merged whole),
// read back exactly as the ordered set of them, by every kind of read.
TEST(LiveIds, AddedIdsInAnyOrderReadAsTheOrderedSet) {
  struct Case {
    const char* name;
    std::size_t before;  // ids inserted in order first
    std::size_t batch;   // ids added between two reads
    std::uint32_t span;  // ids drawn below this, over a base
    FormId base;
  };
  const std::vector<Case> cases = {
      {"few between reads", 3000, 5, 20000, 0x00100000},
      {"a batch a fair share of the set", 3000, 400, 20000, 0x00100000},
      {"a whole save, one plugin's ids", 0, 16000, 100000, 0x01000000},
      {"a whole save, ids of every bit", 2000, 12000, 0xFFFFFFFFu, 0},
      {"a tiny set", 0, 3, 8, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(20270101);
    const auto draw = [&] { return static_cast<FormId>(c.base + rng() % c.span); };
    LiveIds s;
    std::set<FormId> model;
    for (std::size_t i = 0; i < c.before; ++i) {
      const auto id = static_cast<FormId>(c.base + i * 3);
      s.insert(s.end(), id);
      model.insert(id);
    }
    for (int round = 0; round < 6; ++round) {
      std::vector<FormId> added;
      for (std::size_t i = 0; i < c.batch; ++i) {
        // Mostly scrambled, some past the last, some repeated.
        FormId id = draw();
        if (i % 5 == 1 && !model.empty()) id = *model.rbegin() + 1 + static_cast<FormId>(rng() % 4);
        if (i % 7 == 2 && !added.empty()) id = added[rng() % added.size()];
        s.add(id);
        model.insert(id);
        added.push_back(id);
      }
      // Each round starts with a different kind of read, which merges.
      switch (round % 6) {
        case 0: ASSERT_EQ(s.size(), model.size()); break;
        case 1: ASSERT_EQ(walk(s), walk(model)); break;
        case 2: ASSERT_EQ(walk_back(s), walk_back(model)); break;
        case 3: {
          const FormId probe = added.empty() ? 0 : added[rng() % added.size()];
          ASSERT_EQ(around(s, probe), around(model, probe));
          break;
        }
        case 4: {
          const FormId id = added.empty() ? 0 : added.front();
          ASSERT_EQ(s.erase(id), model.erase(id));
          break;
        }
        default: {
          const FormId id = draw();
          ASSERT_EQ(s.insert(id).second, model.insert(id).second);
          break;
        }
      }
      expect_same(s, model, round);
      for (int probe = 0; probe < 50; ++probe) {
        const FormId id = probe % 2 == 0 && !added.empty() ? added[rng() % added.size()] : draw();
        ASSERT_EQ(s.contains(id), model.contains(id)) << id;
        ASSERT_EQ(around(s, id), around(model, id)) << id;
      }
    }
    // An added set copies and moves whole, before any read merged it.
    s.add(c.base);
    model.insert(c.base);
    const LiveIds copy = s;
    LiveIds moved = std::move(s);
    expect_same(copy, model, -1);
    expect_same(moved, model, -1);
    EXPECT_TRUE(s.empty());  // NOLINT(bugprone-use-after-move): a moved-from set is empty
    moved.add(c.base + 1);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.begin(), moved.end());
  }
}

// Room reserved for the ids a save's first touches add takes them in any
// order without a larger buffer, and the set reads as just them.
TEST(LiveIds, RoomReservedTakesAddedIdsWithoutGrowing) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  constexpr FormId N = 20'000;
  std::vector<FormId> ids;
  for (FormId i = 0; i < N; ++i) ids.push_back(1 + (i * 7919) % (N * 3));  // below the last: put aside
  std::set<FormId> model(ids.begin(), ids.end());
  model.insert(N * 4);
  LiveIds s;
  s.insert(N * 4);
  s.reserve(N);
  const std::size_t before = testing::heap_in_use();
  for (const FormId id : ids) s.add(id);
  EXPECT_EQ(testing::heap_in_use(), before);
  expect_same(s, model, 0);
}

// A set made afresh from a run of ids replaces what it held and reads as the
// ordered set of the run, block edges included; ids out of order (lower,
// repeated) land as added ids do; and the blocks it made take inserts,
// splits and erasures after it as any others.
TEST(LiveIds, AssignedRunReadsAsTheOrderedSetAndTakesChangesAfter) {
  const auto ascending = [](FormId from, std::size_t n, FormId step) {
    std::vector<FormId> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(from + static_cast<FormId>(i) * step);
    return v;
  };
  struct Case {
    const char* name;
    std::vector<FormId> run;
  };
  std::vector<FormId> mixed = ascending(0x00010000, 1500, 3);
  mixed.insert(mixed.begin() + 700, {0x00010001, 0x00010000 + 600 * 3, 0x00000005});  // lower, repeated, lowest
  mixed.push_back(0x00010002);
  const std::vector<Case> cases{
      {"empty", {}},
      {"one", {0x00FF0001}},
      {"a block exactly", ascending(0x00010000, 512, 1)},
      {"blocks and a part", ascending(0x00010000, 1300, 7)},
      {"out of order ids within", mixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveIds s;
    for (FormId id : {0xFF000001u, 0x00012345u, 0x00000001u}) s.add(id);  // replaced whole, two still put aside
    s.assign(c.run);
    std::set<FormId> model(c.run.begin(), c.run.end());
    expect_same(s, model, 0);
    for (FormId id : c.run) ASSERT_TRUE(s.contains(id)) << id;
    EXPECT_FALSE(s.contains(0x00012345));

    std::mt19937 rng(static_cast<unsigned>(c.run.size()));
    for (int step = 1; step <= 2000; ++step) {
      const auto id = static_cast<FormId>(0x00010000 + rng() % 6000);
      if (step % 3 == 0) {
        ASSERT_EQ(s.erase(id), model.erase(id)) << "step " << step;
      } else {
        ASSERT_EQ(s.insert(id).second, model.insert(id).second) << "step " << step;
      }
      if (step % 250 == 0) expect_same(s, model, step);
    }
    expect_same(s, model, -1);
  }
}

// Readers sharing a const set whose added ids are not merged yet each see the
// ordered set: one merges, the others wait for it.
TEST(LiveIds, ReadersSharingAConstSetSeeItInOrder) {
  std::mt19937 rng(7);
  LiveIds s;
  std::set<FormId> model;
  for (int i = 0; i < 20000; ++i) {
    const auto id = static_cast<FormId>(rng() % 1'000'000);
    s.add(id);
    model.insert(id);
  }
  const LiveIds& shared = s;
  const std::vector<FormId> want = walk(model);
  std::vector<std::vector<FormId>> seen(4);
  std::vector<std::size_t> sizes(4);
  {
    std::vector<std::jthread> readers;
    for (std::size_t r = 0; r < seen.size(); ++r)
      readers.emplace_back([&, r] {
        sizes[r] = shared.size();
        seen[r] = walk(shared);
      });
  }
  for (std::size_t r = 0; r < seen.size(); ++r) {
    EXPECT_EQ(sizes[r], want.size());
    EXPECT_EQ(seen[r], want);
  }
}

}  // namespace
}  // namespace ziz::sim
