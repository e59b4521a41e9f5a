#include "ziz/script/vm/arrays.hpp"

#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "ziz/script/vm/array_copy.hpp"

#include "testing/cpu_time.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue str(const char* s) { return ScriptValue::str(s); }
ScriptValue arr(std::uint32_t id) { return ScriptValue::array(id); }

std::vector<ArrayKey> keys(const ArrayStore& s, std::uint32_t id) {
  std::vector<ArrayKey> out;
  for (const auto& e : array_get(s, id)->entries) out.push_back(e.first);
  return out;
}

std::vector<ScriptValue> values(const ArrayStore& s, std::uint32_t id) {
  std::vector<ScriptValue> out;
  for (const auto& e : array_get(s, id)->entries) out.push_back(e.second);
  return out;
}

std::uint32_t list(ArrayStore& s, std::vector<ScriptValue> vs) {
  std::vector<ArrayElement> es;
  for (auto& v : vs) es.emplace_back(0.0, std::move(v));
  return new_array(s, ArrayKind::List, std::move(es));
}

TEST(ArrayKeys, Order) {
  EXPECT_TRUE(compare_array_keys(5.0, "0") < 0);
  EXPECT_TRUE(compare_array_keys(-0.0, 0.0) == 0);
  // A NaN key orders after every number and before every text, so that
  // keys a save brings in still sort and are found again.
  EXPECT_TRUE(compare_array_keys(NAN, 3.0) > 0);
  EXPECT_TRUE(compare_array_keys(INFINITY, NAN) < 0);
  EXPECT_TRUE(compare_array_keys(NAN, NAN) == 0);
  EXPECT_TRUE(compare_array_keys(NAN, "") < 0);
  EXPECT_TRUE(compare_array_keys("Apple", "apple") == 0);
  EXPECT_TRUE(compare_array_keys("B", "a") > 0);
  EXPECT_TRUE(compare_array_keys("ab", "abc") < 0);
  EXPECT_TRUE(compare_array_keys("ÉTÉ", "été") == 0);
}

TEST(ArrayStore, IdAllocation) {
  ArrayStore s;
  EXPECT_EQ(new_array(s, ArrayKind::List, {}), 1u);
  s.next = 0xFFFFFFFFu;
  EXPECT_EQ(new_array(s, ArrayKind::List, {}), 2u);  // 1 is in use, 0 is skipped
  ArrayStore t;
  t.arrays[5] = {};
  t.arrays[6] = {};
  t.next = 4;
  EXPECT_EQ(new_array(t, ArrayKind::Map, {}), 7u);
  EXPECT_EQ(t.next, 7u);
}

TEST(ArrayStore, ShapesElementsByKind) {
  ArrayStore s;
  std::uint32_t m = new_array(s, ArrayKind::Map, {{2.0, str("a")}, {1.0, str("b")}, {2.0, str("c")}});
  EXPECT_EQ(keys(s, m), (std::vector<ArrayKey>{1.0, 2.0}));
  EXPECT_EQ(values(s, m), (std::vector<ScriptValue>{str("b"), str("a")}));
  std::uint32_t sm = new_array(s, ArrayKind::StringMap, {{"B", num(1)}, {"a", num(2)}, {"b", num(3)}});
  EXPECT_EQ(keys(s, sm), (std::vector<ArrayKey>{"a", "B"}));
  EXPECT_EQ(values(s, sm), (std::vector<ScriptValue>{num(2), num(1)}));
  std::uint32_t l = new_array(s, ArrayKind::List, {{"x", str("v")}, {7.0, str("w")}});
  EXPECT_EQ(keys(s, l), (std::vector<ArrayKey>{0.0, 1.0}));
  EXPECT_EQ(array_get(s, l)->refs, 0u);
  EXPECT_EQ(s.new_ids, (std::vector<std::uint32_t>{m, sm, l}));
}

TEST(ArrayStore, LongMapsSortStablyWithNaNKeys) {
  ArrayStore s;
  std::vector<ArrayElement> es;
  es.emplace_back(NAN, num(98));
  for (int i = 0; i < 50; ++i) es.emplace_back(static_cast<double>((i * 7) % 25), num(i));
  es.emplace_back(NAN, num(99));
  std::uint32_t m = new_array(s, ArrayKind::Map, std::move(es));
  const ArrayEntry& e = *array_get(s, m);
  ASSERT_EQ(e.entries.size(), 26u);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(*e.entries[static_cast<std::size_t>(k)].first.as_num(), k);
  // Of equal keys the first given stays: key 0 came first as element 0, the
  // first NaN before the second.
  EXPECT_EQ(e.entries.front().second, num(0));
  EXPECT_TRUE(std::isnan(*e.entries.back().first.as_num()));
  EXPECT_EQ(e.entries.back().second, num(98));
  EXPECT_EQ(*find_element(e, 7.0), num(1));
  EXPECT_EQ(*find_element(e, NAN), num(98));
}

// Of the values given for one key only the one kept holds a reference: the
// nested arrays of the dropped duplicates go at the sweep, and the map's own
// go with it.
TEST(ArrayStore, DroppedDuplicatesHoldNoReference) {
  ArrayStore s;
  std::uint32_t kept = list(s, {num(5)});
  std::uint32_t dropped = list(s, {num(6)});
  std::uint32_t m = new_array(s, ArrayKind::Map, {{1.0, arr(kept)}, {1.0, arr(dropped)}});
  EXPECT_EQ(array_get(s, kept)->refs, 1u);
  EXPECT_EQ(array_get(s, dropped)->refs, 0u);
  retain_array(s, arr(m));
  sweep_new_arrays(s);
  EXPECT_EQ(array_get(s, dropped), nullptr);
  release_value(s, arr(m));
  EXPECT_TRUE(s.arrays.empty());
}

TEST(ArrayStore, BuildingBudget) {
  struct Case {
    std::size_t elements, text_bytes;
    const char* error;  // null: within the budget
  };
  const Case cases[] = {
      {ARRAY_ELEMENT_CAP, ARRAY_TEXT_BYTES_CAP, nullptr},
      {ARRAY_ELEMENT_CAP + 1, 0, "an array of 1000002 elements is more than the 1000001 an array may hold"},
      {1, ARRAY_TEXT_BYTES_CAP + 1, "an array holding 67108865 bytes of text is more than the 67108864 it may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    auto r = check_array_budget(c.elements, c.text_bytes);
    if (c.error == nullptr) {
      EXPECT_TRUE(r);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), VmError::message(c.error));
    }
  }
  EXPECT_EQ(elements_text_bytes({{"key", str("value")}, {1.0, num(2)}, {2.0, str("")}}), 8u);
}

TEST(ArrayStore, ReleaseAndSweep) {
  ArrayStore s;
  std::uint32_t inner = list(s, {num(1)});
  std::uint32_t shared = list(s, {num(2)});
  std::uint32_t outer = list(s, {arr(inner), arr(shared)});
  EXPECT_EQ(array_get(s, inner)->refs, 1u);
  retain_array(s, arr(shared));  // held elsewhere too
  std::uint32_t loose = list(s, {});
  retain_array(s, arr(outer));
  sweep_new_arrays(s);
  EXPECT_EQ(array_get(s, loose), nullptr);
  ASSERT_NE(array_get(s, outer), nullptr);
  EXPECT_TRUE(s.new_ids.empty());

  retain_array(s, arr(outer));
  release_value(s, arr(outer));
  EXPECT_EQ(array_get(s, outer)->refs, 1u);
  release_value(s, arr(outer));
  EXPECT_EQ(array_get(s, outer), nullptr);
  EXPECT_EQ(array_get(s, inner), nullptr);
  ASSERT_NE(array_get(s, shared), nullptr);
  EXPECT_EQ(array_get(s, shared)->refs, 1u);

  release_value(s, arr(12345));
  release_value(s, num(1));
  std::uint32_t fresh = list(s, {});
  release_value(s, arr(fresh));  // new and unreferenced: gone at once
  EXPECT_EQ(array_get(s, fresh), nullptr);
}

TEST(ArrayStore, DeepChainsReleaseWithoutRecursion) {
  ArrayStore s;
  std::uint32_t id = list(s, {});
  for (int i = 0; i < 200000; ++i) id = list(s, {arr(id)});
  retain_array(s, arr(id));
  sweep_new_arrays(s);
  EXPECT_EQ(s.arrays.size(), 200001u);
  release_value(s, arr(id));
  EXPECT_TRUE(s.arrays.empty());
}

TEST(ArrayStore, InsertWithId) {
  ArrayStore s;
  s.next = 3;
  ArrayEntry e;
  e.kind = ArrayKind::Map;
  e.entries = {{2.0, num(1)}, {1.0, num(2)}};
  insert_array_with_id(s, 9, e);
  EXPECT_EQ(array_get(s, 9)->refs, 1u);
  EXPECT_EQ(keys(s, 9), (std::vector<ArrayKey>{1.0, 2.0}));
  EXPECT_EQ(s.next, 9u);
  EXPECT_TRUE(s.new_ids.empty());
  EXPECT_EQ(new_array(s, ArrayKind::List, {}), 10u);
  insert_array_with_id(s, 0, e);
  EXPECT_FALSE(s.arrays.contains(0));
}

TEST(ArrayStore, FindElement) {
  ArrayStore s;
  std::uint32_t sm = new_array(s, ArrayKind::StringMap, {{"Name", num(1)}, {"b", num(2)}, {"c", num(3)}});
  ArrayEntry& e = *array_get(s, sm);
  EXPECT_EQ(*find_element(e, "NAME"), num(1));
  EXPECT_EQ(*find_element(e, "C"), num(3));
  EXPECT_EQ(find_element(e, "d"), nullptr);
  EXPECT_EQ(find_element(e, 1.0), nullptr);
  ArrayEntry empty;
  EXPECT_EQ(find_element(empty, 0.0), nullptr);
}

// A reference map against a sorted vector of the same entries: random sets,
// erases and reads by position (as the GetNext cursor reads), in runs that
// walk on from the last place and jumps that do not, with copies and bulk
// erases between them.
TEST(RefMapEntries, AgreesWithASortedVector) {
  using Entry = std::pair<std::uint32_t, ScriptValue>;
  std::mt19937 rng(7);
  auto below = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng); };
  RefMapEntries map;
  std::vector<Entry> model;
  auto lower = [&](std::uint32_t ref) { return std::ranges::lower_bound(model, ref, {}, &Entry::first); };
  std::uint64_t cursor = 0;
  for (int step = 0; step < 20000; ++step) {
    const auto ref = static_cast<std::uint32_t>(below(400));
    switch (below(10)) {
      case 0:
      case 1:
      case 2: {
        map.set(ref, num(step));
        auto it = lower(ref);
        if (it != model.end() && it->first == ref) it->second = num(step);
        else model.insert(it, {ref, num(step)});
        break;
      }
      case 3:
      case 4: {
        auto it = lower(ref);
        const bool held = it != model.end() && it->first == ref;
        if (held) model.erase(it);
        ASSERT_EQ(map.erase(ref), held) << step;
        break;
      }
      case 5:
        cursor = below(model.size() + 2);  // a jump, at times past the end
        break;
      case 6:
        if (below(20) == 0) {
          std::vector<std::uint32_t> gone;
          for (const auto& [r, v] : model)
            if (below(3) == 0) gone.push_back(r);
          map.erase_all(gone);
          std::erase_if(model, [&](const Entry& e) { return std::ranges::binary_search(gone, e.first); });
        } else if (below(20) == 0) {
          const RefMapEntries copy = map;  // holds no place of the original's
          map = copy;
        }
        break;
      default: {
        const auto* got = map.at(cursor);
        if (cursor >= model.size()) {
          ASSERT_EQ(got, nullptr) << step;
        } else {
          ASSERT_NE(got, nullptr) << step;
          ASSERT_EQ(Entry(got->first, got->second), model[cursor]) << step;
        }
        ++cursor;
      }
    }
    ASSERT_EQ(map.size(), model.size());
    if (const auto* held = map.find(ref)) {
      auto it = lower(ref);
      ASSERT_TRUE(it != model.end() && it->first == ref && it->second == *held) << step;
    }
  }
  EXPECT_EQ(std::vector<Entry>(map.begin(), map.end()), model);
}

TEST(RefMapEntries, DescendingInsertsAndAWalkStayFast) {
  // 80,000 ids from the top down: a sorted vector moves every entry on each
  // insert (3.2 billion moves, 14 s); the walk reads each position once. The
  // bound leaves room for a loaded machine.
  RefMapEntries map;
  const auto start = ziz::testing::process_cpu_time();
  for (std::uint32_t i = 80000; i >= 1; --i) map.set(i, num(i));
  std::uint64_t sum = 0;
  for (std::uint64_t p = 0; const auto* e = map.at(p); ++p) sum += e->first;
  EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(2));
  EXPECT_EQ(sum, 80000ull * 80001 / 2);
  EXPECT_EQ(map.begin()->first, 1u);
}

TEST(RefMapEntries, EqualityAndCopiesIgnoreTheLastPlace) {
  RefMapEntries a{{3, num(1)}, {1, num(2)}};
  RefMapEntries b{{1, num(2)}, {3, num(1)}};
  ASSERT_NE(a.at(1), nullptr);
  EXPECT_EQ(a, b);
  RefMapEntries c = a;
  a = RefMapEntries{};  // the copy's reads never reach into the emptied original
  EXPECT_EQ(c.at(1)->first, 3u);
  EXPECT_EQ(c.at(0)->first, 1u);
  EXPECT_EQ(a.at(0), nullptr);
}

TEST(ArrayCopy, ShallowSharesDeepCopies) {
  ArrayStore s;
  std::uint32_t seven = list(s, {num(1)});
  std::uint32_t src = list(s, {arr(seven)});
  std::uint32_t shallow = copy_array(s, src, false);
  EXPECT_EQ(values(s, shallow), (std::vector<ScriptValue>{arr(seven)}));
  EXPECT_EQ(array_get(s, seven)->refs, 2u);
  std::uint32_t deep = copy_array(s, src, true);
  std::uint32_t copied = array_get(s, deep)->entries[0].second.as_array()->id;
  EXPECT_NE(copied, seven);
  EXPECT_EQ(array_get(s, copied)->refs, 1u);
  EXPECT_EQ(copy_array(s, 4242, true), 0u);
  EXPECT_EQ(copy_array(s, 4242, false), 0u);
}

TEST(ArrayCopy, CyclesReproduceAndListsRenumber) {
  ArrayStore s;
  std::uint32_t a = list(s, {num(1), num(2)});
  array_get(s, a)->entries[1].second = arr(a);  // A holds itself
  std::uint32_t c = copy_array(s, a, true);
  EXPECT_EQ(values(s, c), (std::vector<ScriptValue>{num(1), arr(c)}));

  std::uint32_t gaps = list(s, {num(1), num(2), num(3)});
  array_get(s, gaps)->entries[1].first = 2.0;
  array_get(s, gaps)->entries[2].first = 5.0;
  EXPECT_EQ(keys(s, copy_array(s, gaps, true)), (std::vector<ArrayKey>{0.0, 1.0, 2.0}));
  std::uint32_t m = new_array(s, ArrayKind::Map, {{2.0, num(1)}, {5.0, num(2)}});
  EXPECT_EQ(keys(s, copy_array(s, m, true)), (std::vector<ArrayKey>{2.0, 5.0}));

  std::uint32_t twice_inner = list(s, {num(9)});
  std::uint32_t twice = list(s, {arr(twice_inner), arr(twice_inner)});
  auto v = values(s, copy_array(s, twice, true));
  EXPECT_NE(v[0], v[1]);  // no cycle: copied twice
}

TEST(ArrayCopy, DeepChainsCopyWithoutRecursion) {
  ArrayStore s;
  std::uint32_t id = list(s, {});
  for (int i = 0; i < 100000; ++i) id = list(s, {arr(id)});
  std::uint32_t c = copy_array(s, id, true);
  EXPECT_TRUE(deep_equal(s, arr(id), arr(c)));
}

TEST(DeepEqual, Cases) {
  ArrayStore s;
  std::uint32_t x = list(s, {num(1), str("a")});
  std::uint32_t y = list(s, {num(1), str("a")});
  std::uint32_t m = new_array(s, ArrayKind::Map, {{0.0, num(1)}, {1.0, str("a")}});
  std::uint32_t upper = list(s, {num(1), str("A")});
  std::uint32_t released = list(s, {});
  release_value(s, arr(released));
  EXPECT_TRUE(deep_equal(s, arr(x), arr(y)));
  EXPECT_TRUE(deep_equal(s, arr(x), arr(m)));  // kinds are not compared
  EXPECT_FALSE(deep_equal(s, arr(x), arr(upper)));
  EXPECT_TRUE(deep_equal(s, num(0), arr(released)));
  EXPECT_TRUE(deep_equal(s, arr(released), num(-0.0)));
  EXPECT_FALSE(deep_equal(s, num(0), arr(x)));
  EXPECT_FALSE(deep_equal(s, num(1), arr(released)));
  EXPECT_FALSE(deep_equal(s, str("abc"), str("ABC")));
  EXPECT_FALSE(deep_equal(s, num(NAN), num(NAN)));
  std::uint32_t sa = new_array(s, ArrayKind::StringMap, {{"abc", num(1)}});
  std::uint32_t sb = new_array(s, ArrayKind::StringMap, {{"ABC", num(1)}});
  EXPECT_TRUE(deep_equal(s, arr(sa), arr(sb)));

  // Two pairs of arrays that hold each other.
  std::uint32_t p = list(s, {num(0)}), q = list(s, {arr(p)});
  array_get(s, p)->entries[0].second = arr(q);
  std::uint32_t p2 = list(s, {num(0)}), q2 = list(s, {arr(p2)});
  array_get(s, p2)->entries[0].second = arr(q2);
  EXPECT_TRUE(deep_equal(s, arr(p), arr(p2)));
  array_get(s, q2)->entries.emplace_back(1.0, num(5));
  EXPECT_FALSE(deep_equal(s, arr(p), arr(p2)));
}

// The comparison by its rule, pair by pair: every pair of arrays met
// position by position from the two values is compared once, all the
// pairs met kept. Its cost is the product of the two graphs; the tests
// hold the comparison to its answers on small stores.
bool deep_equal_pairwise(const ArrayStore& s, const ScriptValue& a, const ScriptValue& b,
                         std::set<std::pair<std::uint32_t, std::uint32_t>>& seen) {
  const auto* xa = a.as_array();
  const auto* ya = b.as_array();
  if (xa && ya) {
    const ArrayEntry* l = array_get(s, xa->id);
    const ArrayEntry* r = array_get(s, ya->id);
    if (!l || !r) return !l && !r;
    if (!seen.emplace(xa->id, ya->id).second) return true;
    if (l->entries.size() != r->entries.size()) return false;
    for (std::size_t i = 0; i < l->entries.size(); ++i) {
      if (compare_array_keys(l->entries[i].first, r->entries[i].first) != 0) return false;
      if (!deep_equal_pairwise(s, l->entries[i].second, r->entries[i].second, seen)) return false;
    }
    return true;
  }
  if (xa || ya) {
    const auto* n = xa ? b.as_num() : a.as_num();
    return n && n->value == 0 && array_get(s, xa ? xa->id : ya->id) == nullptr;
  }
  if (a.v.index() != b.v.index()) return false;
  if (a.as_num()) return a.as_num()->value == b.as_num()->value;
  return a == b;
}

bool deep_equal_pairwise(const ArrayStore& s, const ScriptValue& a, const ScriptValue& b) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  return deep_equal_pairwise(s, a, b, seen);
}

// A ring of lists, each holding its mark and the next: the marks repeat
// with the given pattern.
std::uint32_t ring(ArrayStore& s, std::size_t length, std::vector<double> marks) {
  std::vector<std::uint32_t> ids;
  for (std::size_t i = 0; i < length; ++i) ids.push_back(list(s, {num(marks[i % marks.size()]), num(0)}));
  for (std::size_t i = 0; i < length; ++i) array_get(s, ids[i])->entries[1].second = arr(ids[(i + 1) % length]);
  return ids.front();
}

TEST(DeepEqual, ShapesAnswerByTheRule) {
  ArrayStore s;
  const std::uint32_t released = list(s, {});
  release_value(s, arr(released));
  const std::uint32_t leaf = list(s, {num(1), str("a")});
  const std::uint32_t leaf_copy = list(s, {num(1), str("a")});
  const std::uint32_t other_leaf = list(s, {num(1), str("b")});
  const std::uint32_t nan_leaf = list(s, {num(NAN)});
  const std::uint32_t holds_nan = list(s, {arr(leaf), arr(nan_leaf)});
  const std::uint32_t holds_nan_too = list(s, {arr(leaf_copy), arr(nan_leaf)});
  const std::uint32_t map_in_order = new_array(s, ArrayKind::Map, {{1.0, str("x")}, {2.0, str("y")}});
  const std::uint32_t map_out_of_order = new_array(s, ArrayKind::Map, {});
  array_get(s, map_out_of_order)->entries = {{2.0, str("y")}, {1.0, str("x")}};
  const std::uint32_t names = new_array(s, ArrayKind::StringMap, {{"Alpha", num(1)}, {"beta", num(2)}});
  const std::uint32_t names_cased = new_array(s, ArrayKind::StringMap, {{"ALPHA", num(1)}, {"Beta", num(2)}});
  const std::uint32_t names_swapped = new_array(s, ArrayKind::StringMap, {});
  array_get(s, names_swapped)->entries = {{"beta", num(2)}, {"Alpha", num(1)}};
  const std::uint32_t as_list = list(s, {str("x"), str("y")});
  const std::uint32_t as_map = new_array(s, ArrayKind::Map, {{0.0, str("x")}, {1.0, str("y")}});
  const std::uint32_t nan_key = new_array(s, ArrayKind::Map, {{NAN, num(1)}});
  const std::uint32_t nan_key_too = new_array(s, ArrayKind::Map, {{NAN, num(1)}});
  const std::uint32_t number_key = new_array(s, ArrayKind::Map, {{5.0, num(1)}});
  const std::uint32_t shared_twice = list(s, {arr(leaf), arr(leaf)});
  const std::uint32_t two_copies = list(s, {arr(leaf), arr(leaf_copy)});
  const std::uint32_t one_differs = list(s, {arr(leaf), arr(other_leaf)});
  const std::uint32_t zero_twice = list(s, {num(0), arr(released)});
  const std::uint32_t released_twice = list(s, {arr(released), num(-0.0)});
  // Rings: marks 1,2 repeating over 2, 4 and 6 lists equal each other; over
  // 3 lists they meet 1 against 2 after three steps.
  const std::uint32_t ring2 = ring(s, 2, {1, 2});
  const std::uint32_t ring4 = ring(s, 4, {1, 2});
  const std::uint32_t ring6 = ring(s, 6, {1, 2});
  const std::uint32_t ring3 = ring(s, 3, {1, 2});
  const std::uint32_t ring5_plain = ring(s, 5, {7});
  const std::uint32_t ring7_plain = ring(s, 7, {7});
  // One mark in 35 lists differs: a ring of 5 and one of 7 meet it only
  // after they have gone round together, at the 35th step.
  const std::uint32_t ring35_odd = ring(s, 35, {7});
  array_get(s, ring35_odd)->entries[0].second = num(8);
  const std::uint32_t ring35_nan = ring(s, 35, {7});
  array_get(s, ring35_nan)->entries[0].second = num(NAN);
  const std::uint32_t chain = list(s, {num(7), arr(list(s, {num(7), num(0)}))});
  // Two arrays that each hold the other, and one that holds itself.
  const std::uint32_t p = list(s, {num(0)}), q = list(s, {arr(p)});
  array_get(s, p)->entries[0].second = arr(q);
  const std::uint32_t self = list(s, {num(0)});
  array_get(s, self)->entries[0].second = arr(self);
  // Arrays that cross: [a, b] against [b, a] where a and b are alike.
  const std::uint32_t crossed = list(s, {arr(ring2), arr(ring4)});
  const std::uint32_t crossed_back = list(s, {arr(ring4), arr(ring2)});
  const std::uint32_t crossed_nan = list(s, {arr(holds_nan), arr(holds_nan_too)});
  const std::uint32_t crossed_nan_back = list(s, {arr(holds_nan_too), arr(holds_nan)});

  struct Case {
    const char* what;
    ScriptValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {"two lists of the same values", arr(leaf), arr(leaf_copy), true},
      {"a text differs", arr(leaf), arr(other_leaf), false},
      {"an array and itself", arr(leaf), arr(leaf), true},
      {"an array holding NaN and itself", arr(nan_leaf), arr(nan_leaf), false},
      {"NaN one array down, against itself", arr(holds_nan), arr(holds_nan), false},
      {"NaN one array down, against a copy", arr(holds_nan), arr(holds_nan_too), false},
      {"NaN as a key equals NaN", arr(nan_key), arr(nan_key_too), true},
      {"NaN as a key against a number", arr(nan_key), arr(number_key), false},
      {"a map against itself out of order", arr(map_in_order), arr(map_out_of_order), false},
      {"string map keys by their case-folded text", arr(names), arr(names_cased), true},
      {"string map keys out of order", arr(names), arr(names_swapped), false},
      {"kinds are not compared", arr(as_list), arr(as_map), true},
      {"one array twice against two copies", arr(shared_twice), arr(two_copies), true},
      {"one array twice against two that differ", arr(shared_twice), arr(one_differs), false},
      {"0 and a released array alike", arr(zero_twice), arr(released_twice), true},
      {"a number against a released array", num(1), arr(released), false},
      {"0 against a live array", num(0), arr(leaf), false},
      {"rings of 2 and 4", arr(ring2), arr(ring4), true},
      {"rings of 4 and 6", arr(ring4), arr(ring6), true},
      {"rings of 2 and 3", arr(ring2), arr(ring3), false},
      {"rings of 5 and 7", arr(ring5_plain), arr(ring7_plain), true},
      {"a ring of 5 and one of 35 with one mark off", arr(ring5_plain), arr(ring35_odd), false},
      {"a ring of 7 and one of 35 with one NaN", arr(ring7_plain), arr(ring35_nan), false},
      {"a ring against a chain", arr(ring5_plain), arr(chain), false},
      {"two arrays holding each other, one holding itself", arr(p), arr(self), true},
      {"crossed alike", arr(crossed), arr(crossed_back), true},
      {"crossed with NaN inside", arr(crossed_nan), arr(crossed_nan_back), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(deep_equal_pairwise(s, c.a, c.b), c.equal);
    EXPECT_EQ(deep_equal(s, c.a, c.b), c.equal);
    EXPECT_EQ(deep_equal(s, c.b, c.a), c.equal);
  }
}

// Small stores of arrays that hold one another at random, with the values
// the rule treats apart (both zeros, NaN, texts of two cases, released ids):
// every pair answers as the rule does.
TEST(DeepEqual, RandomStoresAnswerByTheRule) {
  std::mt19937 random(134);
  std::size_t equal = 0, unequal = 0;
  for (int store_no = 0; store_no < 400; ++store_no) {
    ArrayStore s;
    const std::uint32_t gone = list(s, {});
    release_value(s, arr(gone));
    std::vector<std::uint32_t> ids;
    const std::size_t count = 2 + random() % 7;
    for (std::size_t i = 0; i < count; ++i) ids.push_back(list(s, {}));
    auto value = [&]() -> ScriptValue {
      switch (random() % 10) {
        case 0: return num(0);
        case 1: return num(-0.0);
        case 2: return random() % 8 == 0 ? num(NAN) : num(1);
        case 3: return str(random() % 2 ? "a" : "A");
        case 4: return arr(gone);
        default: return arr(ids[random() % ids.size()]);
      }
    };
    // Few shapes, so that many pairs are alike and the classes grow.
    for (std::uint32_t id : ids) {
      const std::size_t n = 1 + random() % 2;
      ArrayEntry& e = *array_get(s, id);
      for (std::size_t i = 0; i < n; ++i) e.entries.emplace_back(static_cast<double>(random() % 2 ? i : 9), value());
    }
    for (int pair = 0; pair < 20; ++pair) {
      const ScriptValue a = arr(ids[random() % ids.size()]);
      const ScriptValue b = random() % 6 == 0 ? value() : arr(ids[random() % ids.size()]);
      const bool expected = deep_equal_pairwise(s, a, b);
      ASSERT_EQ(deep_equal(s, a, b), expected) << "store " << store_no << " pair " << pair;
      ++(expected ? equal : unequal);
    }
  }
  // Both answers were met often enough to mean something.
  EXPECT_GT(equal, 1000u);
  EXPECT_GT(unequal, 1000u);
}

// Rings of n and n + 1 lists are alike after every number of steps: the
// pairs of their lists met are n(n + 1), yet the comparison costs their
// sum, in processor time and in the visits charged to the step budget.
TEST(DeepEqual, RingsOfUnequalLengthsCostTheirSum) {
  struct Reading {
    std::chrono::nanoseconds time;
    std::uint64_t visits;
  };
  auto measure = [](std::size_t n) {
    ArrayStore s;
    const std::uint32_t a = ring(s, n, {3});
    const std::uint32_t b = ring(s, n + 1, {3});
    std::uint64_t visits = 0;
    bool equal = false;
    const auto time = ziz::testing::cpu_time_per_call([&] {
      visits = 0;
      equal = deep_equal(s, arr(a), arr(b), visits);
    });
    EXPECT_TRUE(equal);
    return Reading{time, visits};
  };
  const Reading small = measure(500);
  const Reading large = measure(2000);
  RecordProperty("small_us", static_cast<int>(small.time.count() / 1000));
  RecordProperty("large_us", static_cast<int>(large.time.count() / 1000));
  // Linear: 4 times the lists, 4 times the work; the pairs' product would
  // be 16 times.
  EXPECT_LE(large.visits, 5 * small.visits);
  EXPECT_GE(large.visits, 2 * 2000u);  // every list of both rings is visited
  EXPECT_LT(large.time, 8 * ziz::testing::at_least_a_tick(small.time) + std::chrono::milliseconds(5));
}

TEST(ValueTypeName, Names) {
  ArrayStore s;
  std::uint32_t l = list(s, {});
  std::uint32_t sm = new_array(s, ArrayKind::StringMap, {});
  EXPECT_EQ(value_type_name(&s, arr(l)), "Array");
  EXPECT_EQ(value_type_name(&s, arr(sm)), "StringMap");
  EXPECT_EQ(value_type_name(&s, arr(0)), "<Bad Array>");
  EXPECT_EQ(value_type_name(nullptr, ScriptValue::ref(7)), "Form");
}

}  // namespace
}  // namespace ziz::script
