/*
 * Tests reading, slicing and storing array elements, first by direct calls and then through
 * compiled scripts. The direct tests share a fixture that puts arrays of each kind into a fake
 * host's store, and they check values, error texts, key order and reference counts. The script
 * tests run subscript assignments and then inspect the arrays and counts that are left, after
 * failures too. A new array starts with no references, which is why some tests set a count by hand
 * before they test a release.
 */
#include "ziz/script/vm/elements.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "ziz/base/numeric.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue str(const char* s) { return ScriptValue::str(s); }
ScriptValue arr(std::uint32_t id) { return ScriptValue::array(id); }

// Members are built in order, so the host with its store has to come first. The list is given the
// key 0.0 three times and new_array numbers it 0, 1, 2; the other kinds keep the keys they are
// given.
struct Fixture : ::testing::Test {
  FakeHost host;
  std::uint32_t list = new_array(*host.store, ArrayKind::List, {{0.0, num(10)}, {0.0, num(20)}, {0.0, num(30)}});
  std::uint32_t map = new_array(*host.store, ArrayKind::Map, {{1.5, str("x")}});
  std::uint32_t smap = new_array(*host.store, ArrayKind::StringMap, {{"Name", num(1)}});
  std::uint32_t empty_map = new_array(*host.store, ArrayKind::Map, {});
};

using ArrayElements = Fixture;

// Each row holds a container, a key and the full result, so an error is compared by kind and
// payload as well.
TEST_F(ArrayElements, Reads) {
  // Built through new_array because set_array_element would refuse the NaN key.
  const std::uint32_t nan_map = new_array(*host.store, ArrayKind::Map, {{1.0, num(1)}, {std::nan(""), str("n")}});
  struct Case {
    ScriptValue container, key;
    VmResult<ScriptValue> result;
  };
  const Case cases[] = {
      {arr(list), num(1), num(20)},
      {arr(list), num(1.7), num(20)},
      {arr(list), ScriptValue::ref(2), num(30)},
      {arr(list), num(5), vm_fail(VmError::no_element("5"))},
      {arr(list), str("1"), vm_fail(VmError::message("a list or a map takes number keys"))},
      {arr(map), num(1.5), str("x")},
      {arr(map), num(1), vm_fail(VmError::no_element("1"))},
      {arr(smap), str("NAME"), num(1)},
      {arr(smap), num(1), vm_fail(VmError::message("a string map takes string keys"))},
      {arr(empty_map), num(-0.0), vm_fail(VmError::no_element("-0"))},
      {arr(empty_map), num(0.25), vm_fail(VmError::no_element("0.25"))},
      // A NaN orders after every number: no element is there, unless a
      // co-save brought one in.
      {arr(list), num(std::nan("")), vm_fail(VmError::no_element("nan"))},
      {arr(map), num(std::nan("")), vm_fail(VmError::no_element("nan"))},
      {arr(nan_map), num(std::nan("")), str("n")},
      {num(3), num(0), vm_fail(VmError::message("[] of something that is not an array"))},
      {arr(999), num(0), vm_fail(VmError::message("[] of an empty array variable"))},
  };
  for (const auto& c : cases) EXPECT_EQ(get_array_element(host, c.container, c.key), c.result);
}

TEST_F(ArrayElements, Slices) {
  std::uint32_t five = new_array(*host.store, ArrayKind::List,
                                 {{0.0, num(0)}, {0.0, num(1)}, {0.0, num(2)}, {0.0, num(3)}, {0.0, num(4)}});
  // Returns a copy of the entries, so a result stays good when later lines add arrays to the
  // store.
  auto elements = [&](std::uint32_t id) { return array_get(*host.store, id)->entries; };
  // Elements 1 to 3, both ends included, are numbered again as 0 to 2.
  std::uint32_t mid = *array_slice(host, five, num(1), num(3));
  EXPECT_EQ(elements(mid), (std::vector<ArrayElement>{{0.0, num(1)}, {1.0, num(2)}, {2.0, num(3)}}));
  // A range whose low end lies above its high end is empty, not an error.
  EXPECT_TRUE(elements(*array_slice(host, five, num(3), num(1))).empty());
  std::uint32_t m = new_array(*host.store, ArrayKind::Map, {{2.0, num(1)}, {4.0, num(2)}, {6.0, num(3)}});
  // Bounds need not be keys themselves: nothing stands at 3, so the range starts at 4. Map keys
  // are not renumbered.
  EXPECT_EQ(elements(*array_slice(host, m, num(3), num(6))), (std::vector<ArrayElement>{{4.0, num(2)}, {6.0, num(3)}}));
  std::uint32_t s = new_array(*host.store, ArrayKind::StringMap,
                              {{"Apple", num(1)}, {"b", num(2)}, {"C", num(3)}, {"d", num(4)}});
  // String keys are ordered without regard to case, so the range from "a" to "c" takes in Apple, b
  // and C.
  std::uint32_t ac = *array_slice(host, s, str("a"), str("c"));
  EXPECT_EQ(elements(ac).size(), 3u);
  EXPECT_EQ(elements(ac).back().first, ArrayKey("C"));
  EXPECT_EQ(array_get(*host.store, ac)->kind, ArrayKind::StringMap);

  std::uint32_t inner = new_array(*host.store, ArrayKind::List, {});
  // The holder's element is the first reference to inner; the slice below copies that element and
  // adds the second.
  std::uint32_t holder = new_array(*host.store, ArrayKind::List, {{0.0, arr(inner)}});
  ASSERT_TRUE(array_slice(host, holder, num(0), num(0)));
  EXPECT_EQ(array_get(*host.store, inner)->refs, 2u);  // the slice holds it too

  std::size_t before = host.store->arrays.size();
  // The low key has the wrong type, so the slice fails before an array is made and the number of
  // arrays stays the same.
  EXPECT_EQ(array_slice(host, s, num(0), str("c")).error(), VmError::message("a string map takes string keys"));
  EXPECT_EQ(host.store->arrays.size(), before);
}

TEST_F(ArrayElements, SetStoresAndCounts) {
  std::uint32_t inner = new_array(*host.store, ArrayKind::List, {});
  // inner starts at 0 references, and this element becomes its only holder.
  ASSERT_TRUE(set_array_element(host, arr(map), num(7), arr(inner)));
  EXPECT_EQ(array_get(*host.store, inner)->refs, 1u);
  ASSERT_TRUE(set_array_element(host, arr(map), num(7), num(1)));  // replaced: its reference goes
  // The last reference went with the replaced value, so the store has freed the array.
  EXPECT_EQ(array_get(*host.store, inner), nullptr);
  EXPECT_EQ(get_array_element(host, arr(map), num(7)), num(1));
  // The new key 7 was placed after 1.5, in key order.
  EXPECT_EQ(array_get(*host.store, map)->entries.front().first, ArrayKey(1.5));
  // "name" matches "Name" and overwrites it, so there is still one entry.
  ASSERT_TRUE(set_array_element(host, arr(smap), str("name"), num(2)));
  EXPECT_EQ(array_get(*host.store, smap)->entries.size(), 1u);
  EXPECT_EQ(set_array_element(host, arr(list), num(-1), num(0)).error(), VmError::message("list key -1 is negative"));
  ASSERT_TRUE(set_array_element(host, arr(list), num(1), str("b")));
  EXPECT_EQ(get_array_element(host, arr(list), num(1)), str("b"));
  // Without a store the ids lead nowhere; storing and reading must both fail with the same error.
  host.store.reset();
  EXPECT_EQ(set_array_element(host, arr(list), num(0), num(0)).error(), VmError::not_built(NO_STORE));
  EXPECT_EQ(get_array_element(host, arr(list), num(0)).error(), VmError::not_built(NO_STORE));
}

// The steps build on each other, starting from the fixture's arrays, so their order matters to the
// values expected later.
TEST_F(ArrayElements, SetKeysOfListsAndMaps) {
  ASSERT_TRUE(set_array_element(host, arr(list), num(100), num(40)));  // appended under the next index
  ASSERT_TRUE(set_array_element(host, arr(list), num(2.7), num(33)));   // truncated to 2
  // Looked up after the two stores: 100 landed at index 3, behind the three elements, and 2.7
  // overwrote the 30 at index 2.
  const ArrayEntry* l = array_get(*host.store, list);
  ASSERT_EQ(l->entries.size(), 4u);
  EXPECT_EQ(l->entries[3], (ArrayElement{3.0, num(40)}));
  EXPECT_EQ(l->entries[2], (ArrayElement{2.0, num(33)}));
  // A NaN index is no index: the reference taken for the value is given back.
  std::uint32_t inner = new_array(*host.store, ArrayKind::List, {});
  // Set to 1 by hand so that the releases below cannot bring it to 0 and free the array, which
  // would leave no count to read.
  array_get(*host.store, inner)->refs = 1;
  EXPECT_EQ(set_array_element(host, arr(list), num(std::nan("")), arr(inner)).error(),
            VmError::message("list key NaN is negative"));
  // The key is truncated before it is refused, so the message names -1 and not -1.5.
  EXPECT_EQ(set_array_element(host, arr(list), num(-1.5), arr(inner)).error(),
            VmError::message("list key -1 is negative"));
  // Refused before a reference is taken, so there is none to give back.
  EXPECT_EQ(set_array_element(host, arr(map), num(std::nan("")), arr(inner)).error(),
            VmError::message("a map takes no NaN key"));
  EXPECT_EQ(array_get(*host.store, inner)->refs, 1u);
  // A list's keys are truncated as they are read: -0.5 is the index 0.
  ASSERT_TRUE(set_array_element(host, arr(list), num(-0.5), num(11)));
  EXPECT_EQ(get_array_element(host, arr(list), num(0)), num(11));
  // Maps keep their order and the key text stored first.
  ASSERT_TRUE(set_array_element(host, arr(map), num(0.5), num(1)));
  ASSERT_TRUE(set_array_element(host, arr(map), num(9), num(2)));
  ASSERT_TRUE(set_array_element(host, arr(smap), str("NAME"), num(3)));
  ASSERT_TRUE(set_array_element(host, arr(smap), str("banana"), num(4)));
  const ArrayEntry* m = array_get(*host.store, map);
  // 0.5 went in before the fixture's 1.5 and 9 after it.
  ASSERT_EQ(m->entries.size(), 3u);
  EXPECT_EQ(m->entries[0].first, ArrayKey(0.5));
  EXPECT_EQ(m->entries[2].first, ArrayKey(9.0));
  const ArrayEntry* sm = array_get(*host.store, smap);
  ASSERT_EQ(sm->entries.size(), 2u);
  EXPECT_EQ(sm->entries[0], (ArrayElement{"banana", num(4)}));
  // "NAME" changed the value from 2 or 1 to 3 but not the key, and "banana" sorts before it.
  EXPECT_EQ(sm->entries[1], (ArrayElement{"Name", num(3)}));
  EXPECT_EQ(set_array_element(host, num(3), num(0), num(0)).error(),
            VmError::message("[] of something that is not an array"));
  // An array stored in itself counts once, and replacing it gives that back.
  ASSERT_TRUE(set_array_element(host, arr(map), num(1), arr(map)));
  // The count rises from 0 to 1 although holder and value are the same array.
  EXPECT_EQ(array_get(*host.store, map)->refs, 1u);
  // Raised to 2 so that the array outlives the release when key 1 is overwritten.
  array_get(*host.store, map)->refs = 2;
  ASSERT_TRUE(set_array_element(host, arr(map), num(1), num(0)));
  EXPECT_EQ(array_get(*host.store, map)->refs, 1u);
}

}  // namespace
}  // namespace ziz::script

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// The elements of an array as "key: value" texts in stored order.
std::string elements_text(const ArrayStore& store, std::uint32_t id) {
  // Nested arrays are written in brackets by a recursion with no depth limit, so the array must
  // not contain itself. Texts appear without quotes: a stored "5" and the number 5 look the same
  // here.
  const ArrayEntry* e = array_get(store, id);
  if (e == nullptr) return "(no array)";
  std::string out;
  for (const auto& [k, v] : e->entries) {
    if (!out.empty()) out += ", ";
    // A key is a number or a string, so what is not a number is read as a string without a further
    // test.
    out += k.as_num() ? shortest_text(*k.as_num()) : *k.as_str();
    out += ": ";
    if (const auto* n = v.as_num()) out += shortest_text(n->value);
    else if (const auto* s = v.as_str()) out += s->text;
    else if (const auto* a = v.as_array()) out += "[" + elements_text(store, a->id) + "]";
    else out += "ref";
  }
  return out;
}

// Subscript assignments written in scripts: what the array holds after, or
// the error that ends the run (the array is then left as it was).
TEST(ElementAssignment, ByScripts) {
  // A row with no error text must run to its end. With one, the run must stop with exactly that
  // text, and the third column is the array at that point.
  struct Case {
    std::string initial;  // the value given to a
    std::string statements;
    std::string after;
    std::string error = {};
  };
  const std::string list = "Ar_List 10, 20, 30";
  const std::string map = "Ar_Map 1::10, 5::50";
  const std::string smap = "Ar_Map \"Apple\"::1";
  // Writing a[100] twice appends twice, at 3 and 4, because 100 is still past the end the second
  // time. (Pow 10, 30) also appends, and (Sqrt -1) supplies the NaN. In the last two rows b was
  // not assigned and f holds a number.
  const Case cases[] = {
      {list, "let a[1] := 21", "0: 10, 1: 21, 2: 30"},
      {list, "let a[3] := 40", "0: 10, 1: 20, 2: 30, 3: 40"},
      {list, "let a[100] := 40\nlet a[100] := 50", "0: 10, 1: 20, 2: 30, 3: 40, 4: 50"},
      {list, "let a[2.7] := 33", "0: 10, 1: 20, 2: 33"},
      {list, "let a[-0.5] := 5", "0: 5, 1: 20, 2: 30"},
      {list, "let a[1] += 5\nlet a[2] *= 2", "0: 10, 1: 25, 2: 60"},
      {list, "let a[0] := \"x\"", "0: x, 1: 20, 2: 30"},
      {list, "let a[(Pow 10, 30)] := 1", "0: 10, 1: 20, 2: 30, 3: 1"},
      {list, "let a[-1] := 5", "0: 10, 1: 20, 2: 30", "list key -1 is negative"},
      {list, "let a[-1.5] := 5", "0: 10, 1: 20, 2: 30", "list key -1 is negative"},
      {list, "let a[(Sqrt -1)] := 5", "0: 10, 1: 20, 2: 30", "list key NaN is negative"},
      {list, "let a[\"k\"] := 5", "0: 10, 1: 20, 2: 30", "a list or a map takes number keys"},
      {list, "let a[0] := Ar_List 1, 2\nlet a[0][1] := 7\nlet a[0][2] := 8", "0: [0: 1, 1: 7, 2: 8], 1: 20, 2: 30"},
      {map, "let a[3] := 30", "1: 10, 3: 30, 5: 50"},
      {map, "let a[5] := 55\nlet a[-2] := 1\nlet a[0.5] := 2", "-2: 1, 0.5: 2, 1: 10, 5: 55"},
      {map, "let a[\"k\"] := 5", "1: 10, 5: 50", "a list or a map takes number keys"},
      {map, "let a[(Sqrt -1)] := 5", "1: 10, 5: 50", "a map takes no NaN key"},
      {smap, "let a[\"apple\"] := 2", "Apple: 2"},
      {smap, "let a[\"banana\"] := 3\nlet a[\"APPLE\"] := 4\nlet a[\"0\"] := 5", "0: 5, Apple: 4, banana: 3"},
      {smap, "let a[1] := 2", "Apple: 1", "a string map takes string keys"},
      {list, "let b[0] := 1", "0: 10, 1: 20, 2: 30", "[] of an empty array variable"},
      {list, "let f := 5\nlet f[0] := 1", "0: 10, 1: 20, 2: 30", "[] of something that is not an array"},
  };
  const ScriptLibrary library = testing::vm_test_library();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    // A new host for each row keeps arrays and counts from carrying over; the library is constant
    // and can be shared.
    FakeHost host;
    auto run = testing::run_script("scn T\narray_var a\narray_var b\nfloat f\nbegin GameMode\nlet a := " + c.initial + "\n" +
                                       c.statements + "\nend\n",
                                   host, library);
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    // There are two layers: run.result must be present, and *run.result then holds success or the
    // error that ended the run.
    ASSERT_TRUE(run.result.has_value());
    if (c.error.empty()) {
      ASSERT_TRUE(*run.result) << run.result->error().display();
    } else {
      ASSERT_FALSE(*run.result);
      EXPECT_EQ(run.result->error().display(), c.error);
    }
    // Read after an error as well, which shows that the refused store left the array unchanged.
    auto a = testing::script_var(run, host, "a");
    ASSERT_TRUE(a && a->is_array());
    EXPECT_EQ(elements_text(*host.store, a->as_array()->id), c.after);
  }
}

// What an element holds keeps its array alive; what it gave up lets go.
TEST(ElementAssignment, StoredArraysCountTheirReferences) {
  const ScriptLibrary library = testing::vm_test_library();
  FakeHost host;
  // The count of b's list is 1 by the variable, 2 and 3 by a[0] and a[1], and 2 again once a[0]
  // becomes 0; a[-1] takes a third and returns it. With the last argument false the run goes on
  // after that failing statement.
  auto run = testing::run_script(
      "scn T\narray_var a\narray_var b\nbegin GameMode\nlet a := Ar_List 0, 0\nlet b := Ar_List 1\n"
      "let a[0] := b\nlet a[1] := b\nlet a[0] := 0\nlet a[5] := Ar_List 2\nlet a[2] := 0\nlet a[-1] := b\nend\n",
      host, library, false);
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  auto b = testing::script_var(run, host, "b");
  ASSERT_TRUE(b && b->is_array());
  // b by its variable and one element; the failed store gave its reference back.
  EXPECT_EQ(array_get(*host.store, b->as_array()->id)->refs, 2u);
  // The list stored at 5 (appended at 2) was freed when 2 was overwritten.
  EXPECT_EQ(host.store->arrays.size(), 2u);
  // The refused a[-1] was reported as a warning and did not end the run.
  EXPECT_EQ(host.warnings.size(), 1u);
}

}  // namespace
}  // namespace ziz::script
