/*
 * Runs small scripts and single expressions through the VM against a fake host and checks what the
 * array functions answer, change, print and refuse. Tables of an expression and its expected value
 * or error go through check_expr_cases; tests that need more run a whole script, read its
 * variables back with script_var and look up the array ids they hold in the host's store. Tests
 * that call script functions per element set host.function before the run, as that is what answers
 * the calls. Later tests bound steps, elements, text bytes and time, and the last one calls the
 * entry walks directly without a script.
 */
#include "ziz/script/vm/array_functions.hpp"

#include <chrono>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/script_cases.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/script/vm/array_walks.hpp"
#include "ziz/script/vm/eval.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::check_expr_cases;
using testing::fails;
using testing::FakeHost;
using testing::num;
using testing::numbers;
using testing::text;
namespace x = testing::x;

// The library is built on the first call and kept for the whole run, so the tests share one copy
// and can hold references to it. They only read it.
const ScriptLibrary& library() {
  static const ScriptLibrary lib = testing::vm_test_library();
  return lib;
}

// The first pair fixes a map's kind: in Ar_Map 1::"a", "b"::2 the text key is left out, so the
// size is 1. Of two equal keys the first value stays. A fractional index is cut to a whole one, so
// 1.5 finds element 1. Oversized builds are clipped, not refused: Ar_Init stops at 1000000
// elements and Ar_Range at 1000001, the numbers 0 to 1000000. Ar_HasKey on a non-array gives 0
// without the error its second argument would raise.
TEST(ArrayFunctions, BuildingAndReading) {
  check_expr_cases(
      {
          {"(TypeOf 5)", text("Number")},
          {"(TypeOf Player)", text("Form")},
          {"(TypeOf \"x\")", text("String")},
          {"(TypeOf (Ar_List))", text("Array")},
          {"(TypeOf (Ar_Map 1::2))", text("Map")},
          {"(TypeOf (Ar_Map \"a\"::2))", text("StringMap")},
          {"(TypeOf (Ar_Null))", text("<Bad Array>")},
          {"(TypeOf (Ar_List 1)[5])", text("NULL")},
          {"(TypeOf (Sqrt \"x\"))", fails("a string where a number is expected (use #)")},
          {"(Ar_List 4, 5)[1]", num(5)},
          {"(Ar_Size (Ar_List 4, 5))", num(2)},
          {"(Ar_Size (Ar_List))", num(0)},
          {"(Ar_Size (Ar_Null))", num(-1)},
          {"(Ar_Size 3)", num(-1)},
          {"(Ar_Size (Ar_Map 1::\"a\", \"b\"::2))", num(1)},
          {"(Ar_Size (Ar_Map))", num(0)},
          {"(TypeOf (Ar_Map))", text("Map")},
          {"(Ar_Map 1::\"a\", 1::\"b\")[1]", text("a")},
          {"(Ar_Map 1, 2)", fails("Ar_Map takes key::value pairs")},
          {"(Ar_Map Player::1)", fails("Ar_Map keys are numbers or strings")},
          {"(TypeOf (Ar_Construct \"StRiNgMaP\"))", text("StringMap")},
          {"(TypeOf (Ar_Construct \"map\"))", text("Map")},
          {"(TypeOf (Ar_Construct \"array\"))", text("Array")},
          {"(TypeOf (Ar_Construct 2))", text("Array")},
          {"(Ar_Init 3, \"x\")[2]", text("x")},
          {"(Ar_Size (Ar_Init -3, 1))", num(0)},
          {"(Ar_Size (Ar_Init 5000000, 1))", num(1000000)},
          {"(Ar_Range 1, 5)", numbers({1, 2, 3, 4, 5})},
          {"(Ar_Range 5, 1, -2)", numbers({5, 3, 1})},
          {"(Ar_Range 0.9, 3.9)", numbers({0, 1, 2, 3})},
          {"(Ar_Range 3, 1)", numbers({})},
          {"(Ar_Range 1, 3, (Sqrt -1))", numbers({})},
          {"(Ar_Size (Ar_Range 0, 5000000))", num(1000001)},
          {"(Ar_Packed (Ar_List))", num(1)},
          {"(Ar_Packed (Ar_Map))", num(0)},
          {"(Ar_Packed 4)", num(0)},
          {"(Ar_HasKey (Ar_List 7, 8), 1.5)", num(1)},
          {"(Ar_HasKey (Ar_List 7, 8), 2)", num(0)},
          {"(Ar_HasKey (Ar_Map \"k\"::1), \"K\")", num(1)},
          {"(Ar_HasKey 5, (Sqrt \"x\"))", num(0)},
          {"(Ar_HasKey (Ar_Map \"k\"::1), 1)", fails("a string map takes string keys")},
          {"(Ar_Keys (Ar_Map 5::1, 2::1))", numbers({2, 5})},
          {"(Ar_Keys (Ar_Null))", fails("Ar_Keys of an empty array variable")},
          {"(Ar_First (Ar_Map 5::1, 2::1))", num(2)},
          {"(Ar_Last (Ar_Map 5::1, 2::1))", num(5)},
          {"(Ar_First (Ar_Construct \"stringmap\"))", text("")},
          {"(Ar_First (Ar_List))", num(-99999)},
          {"(Ar_First 0)", fails("ar_first of an empty array variable")},
          {"(Ar_Next (Ar_List 1, 2, 3), 1)", num(2)},
          {"(Ar_Next (Ar_List 1, 2, 3), 2)", num(-99999)},
          {"(Ar_Next (Ar_List 1, 2, 3), 7)", num(-99999)},
          {"(Ar_Prev (Ar_List 1, 2, 3), 0)", num(-99999)},
          {"(Ar_Prev (Ar_Map \"a\"::1, \"b\"::2), \"B\")", text("a")},
          {"(Ar_BadNumericIndex)", num(-99999)},
          {"(Ar_BadStringIndex)", text("")},
      },
      library());
}

// Ar_Find and Ar_Unique ignore the case of texts, while == and Ar_DeepEquals tell "a" from "A" in
// values and == ignores case in keys. A map is searched in key order, so "abc" is found at k0
// although k1 was written first. In the range "a":"b" the key "Apple" lies inside and "banana"
// after the end. Two separately made inner lists are different values to ==, and equal only to
// Ar_DeepEquals. A NaN is never found, even by a NaN.
TEST(ArrayFunctions, SearchingAndComparing) {
  check_expr_cases(
      {
          {"(Ar_Find \"abc\", (Ar_List \"x\", \"ABC\"))", num(1)},
          {"(Ar_Find 20, (Ar_List 10, 20, 30, 20))", num(1)},
          {"(Ar_Find 20, (Ar_List 10, 20, 30, 20), 2:3)", num(3)},
          {"(Ar_Find 20, (Ar_List 10, 20, 30, 20), 3:1)", num(-99999)},
          {"(Ar_Find (Sqrt -1), (Ar_List (Sqrt -1)))", num(-99999)},
          {"(Ar_Find \"abc\", (Ar_Map \"k1\"::\"abc\", \"k0\"::\"ABC\"))", text("k0")},
          {"(Ar_Find 1, (Ar_Map \"Apple\"::1, \"banana\"::1), \"a\":\"b\")", text("Apple")},
          {"(Ar_Find 2, (Ar_Map \"Apple\"::1, \"banana\"::2), \"a\":\"b\")", text("")},
          {"(Ar_Find 1, (Ar_List))", num(-99999)},
          {"(Ar_Find 1, 5)", fails("Ar_Find in an empty array variable")},
          {"(Ar_Size (Ar_Unique (Ar_List 1, \"a\", 1, \"A\", 2)))", num(3)},
          {"(Ar_Unique (Ar_Map 1::\"x\", 4::\"X\", 5::\"y\"))[5]", text("y")},
          {"(Ar_Unique (Ar_Null))", fails("Ar_Unique of an empty array variable")},
          {"(Ar_DeepEquals (Ar_List 1, (Ar_List 2)), (Ar_List 1, (Ar_List 2)))", num(1)},
          {"(Ar_DeepEquals (Ar_List \"a\"), (Ar_List \"A\"))", num(0)},
          {"(Ar_List 1, 2) == (Ar_List 1, 2)", num(1)},
          {"(Ar_List \"a\") == (Ar_List \"A\")", num(0)},
          {"(Ar_Map \"K\"::1) == (Ar_Map \"k\"::1)", num(1)},
          {"(Ar_List (Ar_List 1)) != (Ar_List (Ar_List 1))", num(1)},
          {"(Ar_Null) == (Ar_Null)", num(1)},
      },
      library());
}

// What a list holds after a statement that changes it.
struct Change {
  // An expression on the variable a; its value is assigned to r.
  std::string statement;
  // What the function returns, which need not tell success: Ar_Append gives 0 even though it adds
  // the element.
  double result;
  // The values left in a, in key order, with -1 standing for one that is not a number.
  std::vector<double> after;
};

// Each change runs in its own script on a new host with a built afresh, so no case sees what an
// earlier one did. A failed ASSERT leaves this helper and skips the changes after it, but the
// calling test goes on with its next list.
void check_changes(const std::string& initial, const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    SCOPED_TRACE(c.statement);
    FakeHost host;
    auto run = testing::run_script("scn T\narray_var a\nfloat r\nbegin GameMode\nlet a := " + initial +
                                       "\nlet r := " + c.statement + "\nend\n",
                                   host, library());
    // The streamed message is evaluated only when the assertion fails, so front() is never reached
    // on an empty error list.
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    // The result is tested twice: first that the script ran at all, then that it ended with a
    // value and not an error.
    ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
    EXPECT_EQ(testing::script_var(run, host, "r"), ScriptValue::num(c.result));
    auto a = testing::script_var(run, host, "a");
    ASSERT_TRUE(a && a->is_array());
    // The variable holds only an id; the elements live in the host's store, which outlasts the
    // run.
    const ArrayEntry* e = array_get(*host.store, a->as_array()->id);
    ASSERT_NE(e, nullptr);
    std::vector<double> values, keys;
    for (const auto& [k, v] : e->entries) {
      // An element or key of another type becomes -1 instead of a null dereference, so a wrong
      // type shows up as a mismatch in the comparison below.
      values.push_back(v.as_num() ? v.as_num()->value : -1);
      keys.push_back(k.as_num() ? *k.as_num() : -1);
    }
    EXPECT_EQ(values, c.after);
    // A list must stay numbered from 0 without gaps after each change: erasing 1:3 from five
    // elements leaves 10 and 50 at keys 0 and 1, not 0 and 4. Maps keep their own keys, so they
    // are not held to this.
    if (e->kind == ArrayKind::List) {
      for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], static_cast<double>(i));
    }
  }
}

// Ar_Erase returns how many elements went, and without an index it empties the list. Ar_Insert
// accepts an index equal to the size, which appends, but refuses 6 on five elements. Indices are
// cut to whole numbers: 1.7 erases element 1 and 1.9 inserts before element 1's old value. A
// refused change returns 0 and leaves the list as it was.
TEST(ArrayFunctions, ChangingLists) {
  check_changes("(Ar_List 10, 20, 30, 40, 50)",
                {
                    {"(Ar_Erase a)", 5, {}},
                    {"(Ar_Erase a, 1:3)", 3, {10, 50}},
                    {"(Ar_Erase a, 7)", 0, {10, 20, 30, 40, 50}},
                    {"(Ar_Erase a, 1.7)", 1, {10, 30, 40, 50}},
                    {"(Ar_Insert a, 5, 60)", 1, {10, 20, 30, 40, 50, 60}},
                    {"(Ar_Insert a, 6, 60)", 0, {10, 20, 30, 40, 50}},
                    {"(Ar_Insert a, -1, 60)", 0, {10, 20, 30, 40, 50}},
                    {"(Ar_Insert a, 1.9, 15)", 1, {10, 15, 20, 30, 40, 50}},
                    {"(Ar_InsertRange a, 1, (Ar_List 1, 2))", 1, {10, 1, 2, 20, 30, 40, 50}},
                    {"(Ar_InsertRange a, 9, (Ar_List 1, 2))", 0, {10, 20, 30, 40, 50}},
                    {"(Ar_InsertRange a, 0, (Ar_Map 1::1))", 0, {10, 20, 30, 40, 50}},
                    {"(Ar_Resize a, 2)", 1, {10, 20}},
                    {"(Ar_Resize a, 7, 9)", 1, {10, 20, 30, 40, 50, 9, 9}},
                    {"(Ar_Resize a, -1)", 0, {10, 20, 30, 40, 50}},
                    {"(Ar_Append a, 60)", 0, {10, 20, 30, 40, 50, 60}},
                })
      ;
  // The ends of a range need not be keys of the map: 2:4 takes out key 3 alone. Resizing works
  // only on lists, so on a map it returns 0 and changes nothing.
  check_changes("(Ar_Map 1::10, 3::30, 5::50)",
                {
                    {"(Ar_Erase a, 2:4)", 1, {10, 50}},
                    {"(Ar_Resize a, 1)", 0, {10, 30, 50}},
                });
  // Without a fill value, Ar_Resize pads with the number 0.
  check_changes("(Ar_List)", {{"(Ar_Resize a, 3)", 1, {0, 0, 0}}});
}

// Two ways of refusing are kept apart here. Erase, append, insert and copy end with a script error
// when given no array, while Ar_Resize and Ar_InsertRange just return 0. The error for an unknown
// name shows it in lower case, whatever the script wrote.
TEST(ArrayFunctions, ChangingMisuse) {
  check_expr_cases({{"(Ar_Erase 5)", fails("Ar_Erase of an empty array variable")},
                    {"(Ar_Append (Ar_Null), 1)", fails("Ar_Append to an empty array variable")},
                    {"(Ar_Append (Ar_Map), 1)", fails("Ar_Append takes a list")},
                    {"(Ar_Insert (Ar_Null), 0, 1)", fails("Ar_Insert into an empty array variable")},
                    {"(Ar_Insert (Ar_Map), 0, 1)", fails("Ar_Insert takes a list")},
                    {"(Ar_Insert (Ar_List), \"x\", 1)", fails("a string where a number is expected (use #)")},
                    {"(Ar_Copy 0)", fails("ar_copy of an empty array variable")},
                    {"(Ar_Erase (Ar_List 1), \"k\")", fails("a list or a map takes number keys")},
                    {"(Ar_Resize 5, 1)", num(0)},
                    {"(Ar_InsertRange 5, 0, 6)", num(0)},
                    {"(Ar_NotAFunction 1)", fails("not built yet: the extender function ar_notafunction")}},
                   library());
}

TEST(ArrayFunctions, ReferenceCountsOfStoredArrays) {
  FakeHost host;
  // The count of inner goes 1 for its variable, 4 after Ar_Init stores it three times, 2 after the
  // resize drops two elements, and 1 after the erase. A missed release would leave it higher, and
  // an extra one would let the array go while the variable still names it.
  auto run = testing::run_script(
      "scn T\narray_var a\narray_var inner\nfloat r\nbegin GameMode\n"
      "let inner := (Ar_List 1)\n"
      "let a := (Ar_Init 3, inner)\n"
      "let r := (Ar_Resize a, 1)\n"
      "let r := (Ar_Erase a)\n"
      "end\n",
      host, library());
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  auto inner = testing::script_var(run, host, "inner");
  ASSERT_TRUE(inner && inner->is_array());
  // Three copies were retained, two released by the resize, one by the erase:
  // only the variable holds it now.
  EXPECT_EQ(array_get(*host.store, inner->as_array()->id)->refs, 1u);
}

// A new host numbers its arrays from 1, so Ar_DumpID 1 names the list held in a. An unknown id and
// a plain number both print "(no array)". The fifth call, Ar_DumpF, prints nothing and does not
// raise its argument's error, hence four lines for five calls.
TEST(ArrayFunctions, DumpsPrintTheArraysText) {
  FakeHost host;
  auto run = testing::run_script(
      "scn T\narray_var a\nfloat r\nbegin GameMode\nlet a := (Ar_List 5, \"x\")\nlet r := (Ar_Dump a)\n"
      "let r := (Ar_DumpID 1)\nlet r := (Ar_DumpID 99)\nlet r := (Ar_Dump 7)\nlet r := (Ar_DumpF (Sqrt \"x\"))\nend\n",
      host, library());
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  EXPECT_EQ(host.printed,
            (std::vector<std::string>{"array #1 [0: 5, 1: x]", "array #1 [0: 5, 1: x]", "(no array)", "(no array)"}));
}

// A text among numbers is left out of the sorted list, so 3, "a", 1 gives two elements, and a
// second argument of 1 turns the order round. A NaN counts as a number and stays, which is why
// that case checks only the size: its place has no natural order. Copies keep the kind and the
// keys of their source.
TEST(ArrayFunctions, SortingAndCopies) {
  check_expr_cases(
      {
          {"(Ar_Sort (Ar_List 3, \"a\", 1))", numbers({1, 3})},
          {"(Ar_Sort (Ar_List 3, \"a\", 1), 1)", numbers({3, 1})},
          {"(Ar_Size (Ar_Sort (Ar_List 2, (Sqrt -1), 1)))", num(3)},
          {"(Ar_SortAlpha (Ar_List \"b\", \"A\", \"a\"))[0]", text("A")},
          {"(Ar_SortAlpha (Ar_List \"b\", \"A\", \"a\"))[1]", text("a")},
          {"(Ar_SortAlpha (Ar_List \"b\", \"A\", \"a\"))[2]", text("b")},
          {"(Ar_Sort (Ar_List \"b\", \"ab\", \"a\"))[1]", text("ab")},
          {"(Ar_Sort 0)", fails("ar_sort of an empty array variable")},
          {"(Ar_Copy (Ar_Map 2::20))[2]", num(20)},
          {"(TypeOf (Ar_DeepCopy (Ar_Map \"k\"::(Ar_List))))", text("StringMap")},
      },
      library());
}

// The callee is a plain number here, so each case picks its behaviour by the id it passes.
TEST(ArrayFunctions, ScriptFunctionsPerElement) {
  // The host's function answers by what it is given: the element map's
  // value times two, or whether a comparison list's value is larger.
  auto setup = [](FakeHost& h) {
    // The function holds a reference to the host that stores it, so the reference lives as long as
    // the function does. It needs the host to look up the arrays it is handed, since arguments
    // carry ids and not elements.
    h.function = [&h](const ScriptValue& callee, const CallReceiver&, std::vector<ScriptValue> args) -> HostResult<ScriptValue> {
      ArrayStore& store = h.arrays_ref();
      // A callee that is not a number counts as 0 and, like id 0 itself, falls through to the
      // final answer 0.
      double id = callee.as_num() ? callee.as_num()->value : 0;
      if (id == 1) {  // doubles the element's value
        const ArrayEntry* map = array_get(store, args.at(0).as_array()->id);
        // The element arrives as a map whose "value" entry is the element's value. A missing entry
        // would be a null dereference, so the walk must put it in for each call.
        return ScriptValue::num(2 * find_element(*map, ArrayKey("value"))->as_num()->value);
      }
      if (id == 2) {  // true for an even value
        const ArrayEntry* map = array_get(store, args.at(0).as_array()->id);
        return ScriptValue::num(std::fmod(find_element(*map, ArrayKey("value"))->as_num()->value, 2) == 0);
      }
      if (id == 3) {  // a belongs before b when larger
        // A comparison gets its two values each wrapped in a list, so the value is the first
        // entry's second half.
        double a = array_get(store, args.at(0).as_array()->id)->entries[0].second.as_num()->value;
        double b = array_get(store, args.at(1).as_array()->id)->entries[0].second.as_num()->value;
        // The answer says whether a goes before b, so "larger first" turns 3, 1, 2 into 3, 2, 1.
        return ScriptValue::num(a > b);
      }
      if (id == 4) return ScriptValue::num(7);
      if (id == 5) return ScriptValue::ref(9);
      // A failure inside the function must come out as the error of the whole expression, which
      // the Ar_MapTo case checks.
      if (id == 6) return std::unexpected(std::string("the function failed"));
      return ScriptValue::num(0);
    };
  };
  // Ar_All over an empty list gives 1 with function 6, so the function cannot have been called, as
  // it would have failed. Ar_FindWhere gives the key, 7 for the first even value, but 0 and not
  // -99999 when nothing fits. Ar_Filter keeps a map's keys. With function 0 no value goes before
  // another, so the custom sort leaves 3, 1, 2 as it is, and the added 1 reverses that to 2, 1, 3.
  check_expr_cases(
      {
          {"(Ar_MapTo (Ar_List 1, 2, 3), 1)", numbers({2, 4, 6})},
          {"(Ar_Filter (Ar_List 1, 2, 3, 4), 2)", numbers({2, 4})},
          {"(Ar_Keys (Ar_Filter (Ar_Map \"a\"::1, \"b\"::2), 2))[0]", text("b")},
          {"(Ar_Any (Ar_List 1, 3, 4), 2)", num(1)},
          {"(Ar_Any (Ar_List), 2)", num(0)},
          {"(Ar_All (Ar_List 2, 3), 2)", num(0)},
          {"(Ar_All (Ar_List), 6)", num(1)},
          {"(Ar_FindWhere (Ar_Map 5::1, 7::2, 9::4), 2)", num(7)},
          {"(Ar_FindWhere (Ar_List 1), 2)", num(0)},
          {"(Ar_ForEach (Ar_List 1, 2), 1)", num(0)},
          {"(Ar_CustomSort (Ar_List 3, 1, 2), 3)", numbers({3, 2, 1})},
          {"(Ar_CustomSort (Ar_List 3, 1, 2), 0)", numbers({3, 1, 2})},
          {"(Ar_CustomSort (Ar_List 3, 1, 2), 0, 1)", numbers({2, 1, 3})},
          {"(Ar_Generate 3, 4)", numbers({7, 7, 7})},
          {"(Ar_Generate 3, 4, 5)", num(0)},
          {"(Ar_Generate -1, 4)", numbers({})},
          {"(Ar_MapTo (Ar_List 1), 6)", fails("the function failed")},
          {"(Ar_ForEach 0, 1)", fails("ar_foreach of an empty array variable")},
          {"(Ar_CustomSort (Ar_Null), 3)", fails("Ar_CustomSort of an empty array variable")},
          {"(Ar_ForEach (Ar_List 1))", fails("malformed expression: ar_foreach without argument 2")},
      },
      library(), setup);
}

TEST(ArrayFunctions, StepsOfPerElementCallsCountAgainstTheBudget) {
  FakeHost host;
  host.function = [](const ScriptValue&, const CallReceiver&, std::vector<ScriptValue>) -> HostResult<ScriptValue> {
    return ScriptValue::num(1);
  };
  // One statement, then five elements: the limit of 5 is passed at the fifth.
  auto run = testing::run_script(
      "scn T\nfloat r\nbegin GameMode\nlet r := (Ar_ForEach (Ar_Range 1, 5), 1)\nend\n", host, library(), true, 5);
  // A result is present, since the script did run, but it holds an error.
  ASSERT_TRUE(run.result && !*run.result);
  EXPECT_EQ(run.result->error(), VmError::step_budget(5));
  // The step is charged before the call: the statement and four elements use up the 5, and the
  // fifth element is refused without reaching the function.
  EXPECT_EQ(host.function_calls.size(), 4u);
  // Sorting n values by a script function costs at most n(n-1)/2 steps.
  FakeHost sort_host;
  sort_host.function = host.function;
  // Five values need at most 5 * 4 / 2 = 10 comparisons, and the statement itself takes one step,
  // so a limit of 11 is just enough.
  auto sorted = testing::run_script(
      "scn T\nfloat r\nbegin GameMode\nlet r := (Ar_Size (Ar_CustomSort (Ar_Range 1, 5), 1))\nend\n", sort_host,
      library(), true, 11);
  ASSERT_TRUE(sorted.result && *sorted.result) << sorted.result->error().display();
  // A function that answers 1 each time brings about the full 10 comparisons, so the bound is
  // reached and not merely respected.
  EXPECT_EQ(sort_host.function_calls.size(), 10u);
}

// A map's duplicate key drops its value: a nested array given there is
// never referenced, and goes with the statement.
TEST(ArrayFunctions, DuplicateMapKeysLeaveNoArrayBehind) {
  FakeHost host;
  // Each turn makes a map and two inner lists, one of them dropped for its repeated key. Setting a
  // to Ar_Null then lets go of the map and the list it held. Over 1000 turns even one array left
  // behind per turn would be plain to see.
  auto run = testing::run_script(
      "scn T\narray_var a\nfloat i\nbegin GameMode\nlet i := 0\nwhile i < 1000\n"
      "  let a := Ar_Map 1::(Ar_List 5), 1::(Ar_List 6)\n  let a := (Ar_Null)\n  let i += 1\nloop\nend\n",
      host, library());
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  // The loop must have run to its end; otherwise the empty store checked next would prove nothing.
  EXPECT_EQ(testing::script_var(run, host, "i"), ScriptValue::num(1000));
  EXPECT_EQ(host.store->arrays.size(), 0u);
}

// A key is a number or a text: a NaN is refused wherever a key is made,
// a look-up at it finds nothing, and the maps keep their order.
TEST(ArrayFunctions, NaNKeysAreRefused) {
  // The two texts belong to the assignments at the end of the test: a map refuses the NaN itself,
  // while a list reports it as a negative index.
  const char* NOT_A_MAP_KEY = "a map takes no NaN key";
  const char* NOT_A_LIST_KEY = "list key NaN is negative";
  // Building with a NaN key fails wherever the pair stands, where a key of the other kind is
  // merely left out. Reading, stepping and erasing at a NaN find nothing, and a range that starts
  // with one is empty. The remaining cases check the sorted order these look-ups rely on: Ar_Next
  // from 2 in a map of 1 and 3 gives -99999, as a step starts only from a key that is there.
  check_expr_cases(
      {
          {"(Ar_Map (Sqrt -1)::\"n\", 1::\"a\", 2::\"b\", 3::\"c\")", fails("Ar_Map keys are numbers or strings")},
          {"(Ar_Map 1::\"a\", (Sqrt -1)::\"n\")", fails("Ar_Map keys are numbers or strings")},
          {"(Ar_Map \"k\"::1, (Sqrt -1)::2)", fails("Ar_Map keys are numbers or strings")},
          {"(Ar_HasKey (Ar_Map 1::\"a\", 2::\"b\"), (Sqrt -1))", num(0)},
          {"(Ar_HasKey (Ar_List 1, 2), (Sqrt -1))", num(0)},
          {"(Ar_Next (Ar_Map 1::\"a\", 2::\"b\"), (Sqrt -1))", num(-99999)},
          {"(Ar_Prev (Ar_List 1, 2), (Sqrt -1))", num(-99999)},
          {"(Ar_Erase (Ar_Map 1::\"a\"), (Sqrt -1))", num(0)},
          {"(Ar_Size (Ar_List 1, 2)[(Sqrt -1):5])", num(0)},
          {"(TypeOf (Ar_Map 1::\"a\")[(Sqrt -1)])", text("NULL")},
          {"(TypeOf (Ar_List 1, 2)[(Sqrt -1)])", text("NULL")},
          {"(Ar_Keys (Ar_Map 3::\"c\", -1::\"m\", 2::\"b\", 1::\"a\"))", numbers({-1, 1, 2, 3})},
          {"(Ar_HasKey (Ar_Map 3::\"c\", 1::\"a\", 2::\"b\"), 2)", num(1)},
          {"(Ar_HasKey (Ar_Map 3::\"c\", 1::\"a\", 2::\"b\"), 4)", num(0)},
          {"(Ar_HasKey (Ar_Map \"b\"::1, \"A\"::2, \"c\"::3), \"a\")", num(1)},
          {"(Ar_HasKey (Ar_Map \"b\"::1, \"A\"::2, \"c\"::3), \"d\")", num(0)},
          {"(Ar_Next (Ar_Map 3::\"c\", 1::\"a\", 2::\"b\"), 1)", num(2)},
          {"(Ar_Prev (Ar_Map \"b\"::1, \"A\"::2, \"c\"::3), \"c\")", text("b")},
          {"(Ar_Next (Ar_Map 1::\"a\", 3::\"c\"), 2)", num(-99999)},
      },
      library());

  // A subscript assignment with a NaN key changes nothing; the next one
  // still finds its place.
  FakeHost host;
  // With false as the last argument, a failing statement becomes a warning on the host and the
  // script goes on, so the assignments after the two refused ones still run.
  auto run = testing::run_script(
      "scn T\narray_var a\narray_var l\nbegin GameMode\nlet a := Ar_Map 1::\"a\", 2::\"b\"\nlet l := Ar_List 1\n"
      "let a[(Sqrt -1)] := 5\nlet l[(Sqrt -1)] := 5\nlet a[3] := 6\nlet a[0] := 7\nend\n",
      host, library(), false);
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  // One warning for each refused assignment, in the order of the statements.
  EXPECT_EQ(host.warnings, (std::vector<VmError>{VmError::message(NOT_A_MAP_KEY), VmError::message(NOT_A_LIST_KEY)}));
  auto a = testing::script_var(run, host, "a");
  ASSERT_TRUE(a && a->is_array());
  std::vector<double> keys;
  for (const auto& [k, v] : array_get(*host.store, a->as_array()->id)->entries) keys.push_back(*k.as_num());
  // Key 3 went to the end and key 0 to the front. A NaN among the keys would compare false with
  // both and could have sent them to a wrong place.
  EXPECT_EQ(keys, (std::vector<double>{0, 1, 2, 3}));
}

// Equal means equal as Ar_Find sees it: 0 and -0 are one value, "b" and "B" are one, two NaNs are
// two, and the number 20 differs from the text "20". In a map, first means first by key: 9::1,
// 2::2, 5::1 is walked as 2, 5, 9, so the 1 at key 5 stays and the one at 9 goes.
TEST(ArrayFunctions, UniqueKeepsTheFirstOfEachValueInOrder) {
  check_expr_cases(
      {
          {"(Ar_Unique (Ar_List 3, 1, 3, 2, 1))", numbers({3, 1, 2})},
          {"(Ar_Unique (Ar_List 0, -0, 1))", numbers({0, 1})},
          {"(Ar_Size (Ar_Unique (Ar_List (Sqrt -1), (Sqrt -1), 1)))", num(3)},
          {"(Ar_Unique (Ar_List \"b\", \"B\", \"a\", \"A\"))[1]", text("a")},
          {"(Ar_Size (Ar_Unique (Ar_List \"b\", \"B\", \"a\", \"A\")))", num(2)},
          {"(Ar_Size (Ar_Unique (Ar_List Player, Player, 20, \"20\")))", num(3)},
          {"(Ar_Keys (Ar_Unique (Ar_Map 9::1, 2::2, 5::1)))", numbers({2, 5})},
      },
      library());

  // A million distinct numbers: sorted once, not compared pairwise, which
  // took minutes. Building the list is taken off; the bound leaves room for
  // the instrumented test build.
  auto timed = [](const std::string& statement) {
    // Making the host and checking the results lie outside the timed span. Compiling the script
    // and building the list lie inside it for both statements, so they cancel out when the two
    // times are subtracted.
    FakeHost host;
    const auto start = ziz::testing::process_cpu_time();
    auto run = testing::run_script("scn T\narray_var a\nfloat n\nbegin GameMode\nlet a := Ar_Range 1, 1000000\n" +
                                       statement + "\nend\n",
                                   host, library());
    const auto took = ziz::testing::process_cpu_time() - start;
    // EXPECT is used because this lambda returns a value: a failing ASSERT returns without one,
    // which would not compile here.
    EXPECT_TRUE(run.result && *run.result) << run.result->error().display();
    // The same count is right for both statements, since the numbers are distinct and Ar_Unique
    // must drop none.
    EXPECT_EQ(testing::script_var(run, host, "n"), ScriptValue::num(1000000)) << statement;
    return std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  };
  const auto built = timed("let n := Ar_Size a");
  const auto unique = timed("let n := Ar_Size (Ar_Unique a)") - built;
  // Recorded in the test report, so the time can be followed even while the bound holds.
  RecordProperty("unique_ms", static_cast<int>(unique));
  EXPECT_LT(unique, 20000);
}

// Counts only texts held by arrays still in the store. A text in a string variable does not count,
// so a run may end at 0 while s holds its 16384 characters.
std::size_t store_text_bytes(const ArrayStore& store) {
  std::size_t n = 0;
  for (const auto& [id, entry] : store.arrays) n += elements_text_bytes(entry.entries);
  return n;
}

// An array function that would build past the budget ends the statement
// with a script error before it allocates; the store keeps what it had.
TEST(ArrayFunctions, BuildingPastTheBudgetIsAScriptError) {
  // 1048576 is twice 524288, the size a list of one element reaches after 19 doublings, so the
  // twentieth is the first to pass the cap.
  const std::string too_many = "an array of 1048576 elements is more than the 1000001 an array may hold";
  // The braces take the byte count of each case; 67108864 is 4096 texts of 16384 bytes.
  const std::string too_much_text = "an array holding {} bytes of text is more than the 67108864 it may hold";
  struct Case {
    // Put into the script after s has been filled and i set back to 0, so a case may use both.
    std::string statements;
    std::string error;  // empty: within the budget
    std::size_t text_after;  // the store's text bytes after the run
  };
  // 4096 copies of s meet the text limit exactly and pass; 4097 would need 67125248 bytes and
  // fail. The million-element product, 16384000000, does not fit 32 bits, hence the ull. After a
  // failed Ar_Init nothing was assigned, so no text is left, while the failed resize leaves the
  // one s already in the list, 16384 bytes. The last two cases start from a full array, whose
  // highest index is 1000000, and try to add one element more. fmt::runtime is needed because the
  // format text is not a compile-time constant.
  const Case cases[] = {
      {"let a := Ar_Init 4096, s", "", 67108864},
      {"let a := Ar_Init 4097, s", fmt::format(fmt::runtime(too_much_text), 4097 * 16384), 0},
      {"let a := Ar_Init 1000000, s", fmt::format(fmt::runtime(too_much_text), 1000000ull * 16384), 0},
      {"let a := Ar_List s\nlet r := Ar_Resize a, 5000, s", fmt::format(fmt::runtime(too_much_text), 5000 * 16384),
       16384},
      {"let a := Ar_List 1\nwhile i < 25\n  let r := Ar_InsertRange a, 0, a\n  let i += 1\nloop", too_many, 0},
      {"let a := Ar_Range 0, 5000000\nlet r := Ar_Append a, 1",
       "an array of 1000002 elements is more than the 1000001 an array may hold", 0},
      {"let a := Ar_Range 0, 5000000\nlet a[1000001] := 1",
       "an array of 1000002 elements is more than the 1000001 an array may hold", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    FakeHost host;
    // s: 16384 characters, the most a text holds.
    auto run = testing::run_script(
        "scn T\narray_var a\nstring_var s\nfloat r\nfloat i\nbegin GameMode\nlet s := \"a\"\nwhile i < 14\n"
        "  let s := s + s\n  let i += 1\nloop\nlet i := 0\n" +
            c.statements + "\nend\n",
        host, library());
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    ASSERT_TRUE(run.result);
    if (c.error.empty()) {
      EXPECT_TRUE(*run.result) << run.result->error().display();
    } else {
      // Reading error() is only valid on a failed result, so the test must stop here if the script
      // succeeded.
      ASSERT_FALSE(*run.result);
      EXPECT_EQ(run.result->error(), VmError::message(c.error));
    }
    // Checked for success and failure alike: a refused call must neither leave a half-built array
    // nor harm the one it was to change.
    EXPECT_EQ(store_text_bytes(*host.store), c.text_after);
  }
  // The doubling stopped at the turn that would pass the count.
  FakeHost host;
  // Here refused turns become warnings, so the loop runs all 25 turns and the list can be
  // inspected after several refusals in a row.
  auto run = testing::run_script(
      "scn T\narray_var a\nfloat r\nfloat i\nbegin GameMode\nlet a := Ar_List 1\nwhile i < 25\n"
      "  let r := Ar_InsertRange a, 0, a\n  let i += 1\nloop\nend\n",
      host, library(), false);
  auto a = testing::script_var(run, host, "a");
  ASSERT_TRUE(a && a->is_array());
  // 2 to the power of 19: inserting the list into itself doubled it in turns 1 to 19, and the six
  // refused turns left it alone.
  EXPECT_EQ(array_get(*host.store, a->as_array()->id)->entries.size(), 524288u);
  EXPECT_EQ(host.warnings.size(), 6u);  // turns 20 to 25
}

// A call refused for its length is refused before the texts of its half a
// million elements are counted: the turns of a doubling loop past the cap
// cost no more than its steps, where each once walked the whole array twice.
TEST(ArrayFunctions, DoublingPastTheCapStaysCheap) {
  // Both runs make the same 19 doublings and differ only in how many refused turns follow, so the
  // gap between their times is the cost of refusals.
  auto timed = [](int turns, std::size_t warnings) {
    FakeHost host;
    const auto start = ziz::testing::process_cpu_time();
    auto run = testing::run_script("scn T\narray_var a\nfloat r\nfloat i\nbegin GameMode\nlet a := Ar_List 1\nwhile i < " +
                                       std::to_string(turns) +
                                       "\n  let r := Ar_InsertRange a, 0, a\n  let i += 1\nloop\nend\n",
                                   host, library(), false);
    const auto took = ziz::testing::process_cpu_time() - start;
    auto a = testing::script_var(run, host, "a");
    // The checks are joined by && so that a missing variable or a non-array ends the test of the
    // expression before it is dereferenced.
    EXPECT_TRUE(a && a->is_array() && array_get(*host.store, a->as_array()->id)->entries.size() == 524288u);
    EXPECT_EQ(host.warnings.size(), warnings);  // turns 20 on
    return std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  };
  const auto to_the_cap = timed(20, 1);
  // 400 turns less the 19 that succeed leaves 381 refusals.
  const auto far_past = timed(400, 381);
  RecordProperty("to_the_cap_ms", static_cast<int>(to_the_cap));
  RecordProperty("far_past_ms", static_cast<int>(far_past));
  // The bound is relative to the first run, so it holds on slow and instrumented builds alike; the
  // added 200 ms absorb noise when that run is very short. The 380 further refusals may cost no
  // more than about one whole build again.
  EXPECT_LT(far_past, 2 * to_the_cap + 200);
}

TEST(ArrayFunctions, SortAlphaOrdersArraysByTheirTexts) {
  // Eleven inner lists take the ids 1 to 11; by text "array #10 [" and
  // "array #11 [" come between "array #1 [" and "array #2 [", and every
  // list before every map.
  std::string lists;
  // List number n holds the single value n - 1, so a value read back tells which id stands at that
  // place: 9 is array #10, 10 is array #11 and 1 is array #2.
  for (int i = 0; i < 10; ++i) lists += fmt::format("(Ar_List {}), ", i);
  check_expr_cases(
      {
          {"(Ar_SortAlpha (Ar_List " + lists + "(Ar_List 10)))[1][0]", num(9)},
          {"(Ar_SortAlpha (Ar_List " + lists + "(Ar_List 10)))[2][0]", num(10)},
          {"(Ar_SortAlpha (Ar_List " + lists + "(Ar_List 10)))[3][0]", num(1)},
          {"(TypeOf (Ar_SortAlpha (Ar_List (Ar_Map 1::1), (Ar_List 1)))[0])", text("Array")},
          {"(TypeOf (Ar_SortAlpha (Ar_List (Ar_Map 1::1), (Ar_List 1)), 1)[0])", text("Map")},
      },
      library());
  // A thousand entries that name one array of 100,000 elements: one text
  // each time, so nothing needs writing out.
  FakeHost host;
  // Writing the shared array out for each of the thousand entries would mean a hundred million
  // elements, far beyond the bound below. The measured time also covers building the array and the
  // list.
  const auto start = ziz::testing::process_cpu_time();
  auto run = testing::run_script(
      "scn T\nfloat r\narray_var big\nbegin GameMode\nlet big := Ar_Range 1, 100000\n"
      "let r := Ar_Size (Ar_SortAlpha (Ar_Init 1000, big))\nend\n",
      host, library());
  const auto took = ziz::testing::process_cpu_time() - start;
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  EXPECT_EQ(testing::script_var(run, host, "r"), ScriptValue::num(1000));
  EXPECT_LT(took, std::chrono::seconds(2));
}

// A deep copy copies a nested array each time it is named: a thousand
// names of one array of 100,000 elements would be a hundred million
// elements, refused before any is made; below the cap the copy is whole.
TEST(ArrayFunctions, DeepCopyStaysWithinWhatAnArrayMayHold) {
  // How often the outer list names the big array, how many elements that has, and whether the copy
  // must be refused.
  struct Case {
    int names;
    int elements;
    bool refused;
  };
  // The sum over all copies counts, not the size of one array: 11 * 100000 is 1100000 and passes
  // the cap, though both arrays are small enough alone, while 9 * 100000 and the nine outer
  // elements stay below it.
  for (const Case c : {Case{1000, 100000, true}, Case{11, 100000, true}, Case{9, 100000, false}}) {
    SCOPED_TRACE(c.names);
    FakeHost host;
    const auto start = ziz::testing::process_cpu_time();
    // The size is read from the last nested copy, index names - 1, so a copy that stopped early
    // would show.
    auto run = testing::run_script(fmt::format("scn T\nfloat r\narray_var big\narray_var copy\nbegin GameMode\n"
                                               "let big := Ar_Range 1, {}\nlet copy := Ar_DeepCopy (Ar_Init {}, big)\n"
                                               "let r := Ar_Size copy[{}]\nend\n",
                                               c.elements, c.names, c.names - 1),
                                   host, library());
    // Checked before the result, so a refused copy is held to the time bound too: it must be
    // refused before the work is done.
    EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(3));
    ASSERT_TRUE(run.result);
    if (c.refused) {
      ASSERT_FALSE(*run.result);
      // Only the fixed part of the message is matched, so the rest of the wording stays free.
      EXPECT_NE(run.result->error().display().find("a deep copy would make more than the 1000001 elements"),
                std::string::npos)
          << run.result->error().display();
      continue;
    }
    ASSERT_TRUE(*run.result) << run.result->error().display();
    EXPECT_EQ(testing::script_var(run, host, "r"), ScriptValue::num(c.elements));
  }
}

// A call by name takes no step of its own, so the elements an array
// function builds or walks are charged to the budget: one build of a
// million elements fits a game's budget of 100,000 steps but not a budget
// of 2,000, and a loop whose condition builds a large array each round
// ends within its steps.
TEST(ArrayFunctions, ElementsBuiltCountAgainstTheStepBudget) {
  struct Case {
    const char* body;
    std::uint64_t limit;
    bool ends_in_budget;
  };
  // The first two cases bracket the charge for a million elements: it fits 100000 steps but not
  // 2000. The others loop without end. In those, Ar_Find looks for a 2 among ones and so walks the
  // whole array each round, and Ar_DeepEquals is charged even for an array compared with itself.
  for (const Case c : {
           Case{"let r := Ar_Size (Ar_Range 1, 1000000)\n", 100000, false},
           Case{"let r := Ar_Size (Ar_Range 1, 1000000)\n", 2000, true},
           Case{"while (Ar_Size (Ar_Range 1, 100000))\nlet r := r + 1\nloop\n", 2000, true},
           Case{"let big := Ar_Init 20000, 1\nwhile 1\nlet r := Ar_Find 2, big\nloop\n", 2000, true},
           Case{"let big := Ar_Init 20000, 1\nwhile 1\nlet r := Ar_Size (Ar_Copy big)\nloop\n", 2000, true},
           Case{"let big := Ar_Init 20000, 1\nwhile 1\nlet r := Ar_Dump big\nloop\n", 2000, true},
           Case{"let big := Ar_Init 200000, 1\nwhile 1\nlet r := Ar_DeepEquals big, big\nloop\n", 20000, true},
       }) {
    SCOPED_TRACE(fmt::format("{} at {}", c.body, c.limit));
    FakeHost host;
    const auto start = ziz::testing::process_cpu_time();
    auto run = testing::run_script(
        fmt::format("scn T\nfloat r\narray_var big\nbegin GameMode\n{}end\n", c.body), host, library(), true,
        c.limit);
    // The endless loops would use up their budget by statements alone in the end, so the error
    // does not prove that elements are charged. The time bound does: free elements would allow
    // many more costly rounds.
    EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(8));
    ASSERT_TRUE(run.result);
    if (!c.ends_in_budget) {
      ASSERT_TRUE(*run.result) << run.result->error().display();
      EXPECT_EQ(testing::script_var(run, host, "r"), ScriptValue::num(1000000));
      continue;
    }
    ASSERT_FALSE(*run.result);
    EXPECT_EQ(run.result->error().display(), fmt::format("step budget of {} statements exceeded", c.limit));
  }
}

TEST(ArrayFunctions, EachCallsArraysGoWithTheCall) {
  // The function keeps nothing: the arrays made for one comparison or one
  // element are gone before the next, so the store never holds more than
  // the walked array, the result's makings and one call's arrays.
  FakeHost host;
  // The largest number of arrays seen in the store during a case, sampled at the start of each
  // function call, when that call's arguments exist but its own result does not.
  std::size_t most = 0;
  host.function = [&](const ScriptValue& callee, const CallReceiver&, std::vector<ScriptValue>) -> HostResult<ScriptValue> {
    most = std::max(most, host.arrays_ref().arrays.size());
    // Function 2 answers with an array of its own, as Ar_MapTo keeps.
    if (callee == ScriptValue::num(2)) return ScriptValue::array(new_array(host.arrays_ref(), ArrayKind::List, {}));
    return ScriptValue::num(1);
  };
  struct Case {
    const char* expr;
    double r;
    std::size_t results;  // arrays the function made that the result keeps
  };
  // The last number is what the result may rightly keep: only Ar_MapTo stores the arrays the
  // function makes, one for each of the 300 elements.
  const Case cases[] = {
      {"Ar_Size (Ar_CustomSort (Ar_Range 1, 300), 1)", 300, 0},  // 44,850 comparisons
      {"Ar_ForEach (Ar_Range 1, 300), 1", 0, 0},
      {"Ar_Size (Ar_Filter (Ar_Range 1, 300), 1)", 300, 0},
      {"Ar_Size (Ar_MapTo (Ar_Range 1, 300), 2)", 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    most = 0;
    // The host serves all four cases, so the store, the call log and the peak are reset; otherwise
    // one case would be measured with what another left.
    host.store = ArrayStore{};
    host.function_calls.clear();
    // A limit of a million steps keeps the budget out of the way of the 44,850 comparisons.
    auto run = testing::run_script(fmt::format("scn T\nfloat r\nbegin GameMode\nlet r := {}\nend\n", c.expr),
                                   host, library(), true, 1000000);
    ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
    EXPECT_EQ(testing::script_var(run, host, "r"), ScriptValue::num(c.r));
    // The 3 leaves room for the walked array and the two lists a comparison is given. Arguments
    // that outlived their call would push the peak into the hundreds.
    EXPECT_LE(most, c.results + 3);
    EXPECT_TRUE(host.arrays_ref().arrays.empty());  // and the statement's sweep took the rest
  }
}

TEST(ArrayFunctions, MapToKeepsEachResultOnce) {
  FakeHost host;
  // The function's array starts with nobody holding it, so storing it in the result is what must
  // keep it from the sweep at the statement's end.
  host.function = [&](const ScriptValue&, const CallReceiver&, std::vector<ScriptValue>) -> HostResult<ScriptValue> {
    return ScriptValue::array(new_array(host.arrays_ref(), ArrayKind::List, {}));
  };
  auto run = testing::run_script("scn T\narray_var kept\nbegin GameMode\nlet kept := Ar_MapTo (Ar_Range 1, 3), 1\nend\n",
                                 host, library());
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  const ArrayStore& store = host.arrays_ref();
  ASSERT_EQ(store.arrays.size(), 4u);  // the result and the three it holds
  // Ids grow in the order arrays are made and the store is sorted by id. The result is made after
  // the function's arrays, so it is the last entry.
  const ArrayEntry* kept = array_get(store, store.arrays.rbegin()->first);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->entries.size(), 3u);
  for (const auto& [key, value] : kept->entries) {
    const ArrayEntry* made = array_get(store, value.as_array()->id);
    ASSERT_NE(made, nullptr);
    // Exactly one reference, from the result's element. With none the sweep would take the array;
    // with two it would stay behind after the result is gone.
    EXPECT_EQ(made->refs, 1u);
  }
}

TEST(ArrayEntryWalks, FindEraseAndCompare) {
  std::vector<ArrayElement> list = {{0.0, ScriptValue::num(10)}, {1.0, ScriptValue::num(20)},
                                    {2.0, ScriptValue::num(30)}, {3.0, ScriptValue::num(20)}};
  // The cursor keeps its place between calls, so the same search can be continued. A match leaves
  // it one past the match, here 2 after finding index 1, and a search without one leaves it at the
  // end, 4. Passing nullopt for the range means the whole array.
  EntryCursor cursor{list, 0};
  const ArrayElement* first = next_matching_entry(cursor, std::nullopt, ScriptValue::num(20));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first->first.as_num(), 1);
  EXPECT_EQ(cursor.pos, 2u);
  const ArrayElement* second = next_matching_entry(cursor, std::nullopt, ScriptValue::num(20));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(*second->first.as_num(), 3);
  EXPECT_EQ(next_matching_entry(cursor, std::nullopt, ScriptValue::num(20)), nullptr);
  EXPECT_EQ(cursor.pos, 4u);

  // The test answers true for an element to keep. For one to be erased it answers false and adds
  // its value to removed, so the caller still has the values after the elements are gone. Without
  // a range each element is erased, which is why key 3 goes although it lies outside 1 to 2.
  std::vector<ScriptValue> removed;
  KeyRange range{1.0, 2.0};
  EXPECT_TRUE(erase_keep_test(range, removed, list[0]));
  EXPECT_FALSE(erase_keep_test(range, removed, list[1]));
  EXPECT_FALSE(erase_keep_test(std::nullopt, removed, list[3]));
  EXPECT_EQ(removed, (std::vector<ScriptValue>{ScriptValue::num(20), ScriptValue::num(20)}));

  // The keys differ only in case and count as equal, so a and b do not differ; the values "v" and
  // "V" do.
  std::vector<ArrayElement> a = {{"K", ScriptValue::str("v")}}, b = {{"k", ScriptValue::str("v")}},
                            c = {{"k", ScriptValue::str("V")}};
  PairCursor same{a, b, 0, 1};
  EXPECT_FALSE(entries_differ_shallow(same));
  PairCursor differ{a, c, 0, 1};
  EXPECT_TRUE(entries_differ_shallow(differ));
  // The cursor has moved past the pair that differs, as the search cursor moves past a match.
  EXPECT_EQ(differ.pos, 1u);
}

}  // namespace
}  // namespace ziz::script
