/*
 * Checks reading and assigning string, array and ordinary variables against a fake host whose
 * variables, store and failures the tests set directly. Each test declares the kinds it needs and
 * calls the overloads that take the host itself. It then looks at both the number left in the
 * variable and the state of the store, because an assignment has to keep the two in step.
 */
#include "ziz/script/vm/vars.hpp"

#include <gtest/gtest.h>

#include "testing/script_host_fake.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;
using testing::local_var;

// A variable that is never declared acts as an ordinary one in these tests.
constexpr std::uint32_t STRING_VAR = 1, ARRAY_VAR = 2;

TEST(StringVariables, NewTextThenReplacedInPlace) {
  FakeHost host;
  VarRef s = local_var(1);
  host.declare(s, STRING_VAR);
  ASSERT_TRUE(assign_var(host, s, ScriptValue::str("abc")));
  // The first text takes id 1, and the variable then holds that id as a number.
  EXPECT_EQ(host.store->next, 1u);
  EXPECT_EQ(host.store->strings.at(1), "abc");
  EXPECT_EQ(host.var(s), Value::num(1));
  EXPECT_EQ(read_var(host, s), ScriptValue::str("abc"));

  host.vars[FakeHost::key(s)] = Value::num(99);  // an id the table does not hold: a new text
  ASSERT_TRUE(assign_var(host, s, ScriptValue::str("new")));
  // The text goes under the next id from the counter, 2, and not under the 99 the variable held.
  EXPECT_EQ(host.var(s), Value::num(2));
  host.failing_vars[FakeHost::key(local_var(9))] = "unused";
  ASSERT_TRUE(assign_var(host, s, ScriptValue::str("xyz")));  // same id, variable not written
  EXPECT_EQ(host.store->strings.at(2), "xyz");
  // The replacement drew no id, so the counter still stands at 2.
  EXPECT_EQ(host.store->next, 2u);
}

TEST(StringVariables, SharesTheCounterWithArraysAndCapsTexts) {
  FakeHost host;
  VarRef s = local_var(1);
  host.declare(s, STRING_VAR);
  host.store->next = 6;
  // One counter serves both tables: the array takes 7, so the text below takes 8.
  EXPECT_EQ(new_array(*host.store, ArrayKind::List, {}), 7u);
  ASSERT_TRUE(assign_var(host, s, ScriptValue::str(std::string(20000, 'q'))));
  EXPECT_EQ(host.var(s), Value::num(8));
  // Of the 20000 characters, 16384 are kept.
  EXPECT_EQ(host.store->strings.at(8).size(), 16384u);
}

// A counter at its top (a co-save's arrays can leave it there) goes round
// past 0, which names no string, and past the texts other variables hold.
TEST(StringVariables, AWrappedCounterTakesNoIdInUse) {
  FakeHost host;
  const VarRef kept = local_var(1), b = local_var(2), c = local_var(3);
  for (const VarRef& v : {kept, b, c}) host.declare(v, STRING_VAR);
  host.store->strings[1] = "kept";
  host.vars[FakeHost::key(kept)] = Value::num(1);
  // For b the counter goes to 1, which `kept` holds, and then to 2; for c it goes straight on to
  // 3.
  host.store->next = 0xFFFFFFFF;
  ASSERT_TRUE(assign_var(host, b, ScriptValue::str("b")));
  ASSERT_TRUE(assign_var(host, c, ScriptValue::str("c")));
  EXPECT_EQ(host.var(b), Value::num(2));
  EXPECT_EQ(host.var(c), Value::num(3));
  EXPECT_EQ(host.store->next, 3u);
  // Reads look id 0 up like any other id, so a text stored there would appear in every string
  // variable holding 0.
  EXPECT_FALSE(host.store->strings.contains(0));
  EXPECT_EQ(read_var(host, kept), ScriptValue::str("kept"));
  EXPECT_EQ(read_var(host, b), ScriptValue::str("b"));
  EXPECT_EQ(read_var(host, c), ScriptValue::str("c"));
}

TEST(StringVariables, ReadsOfMissingIdsAreEmpty) {
  FakeHost host;
  VarRef s = local_var(1);
  host.declare(s, STRING_VAR);
  host.store->strings[4] = "four";
  // -3 is clamped to 0, which names no text, and 17 is not in the table.
  for (double stored : {-3.0, 0.0, 17.0}) {
    host.vars[FakeHost::key(s)] = Value::num(stored);
    EXPECT_EQ(read_var(host, s), ScriptValue::str("")) << stored;
  }
  // The number is truncated, not rounded, so 4.9 names text 4.
  host.vars[FakeHost::key(s)] = Value::num(4.9);
  EXPECT_EQ(read_var(host, s), ScriptValue::str("four"));
}

TEST(ArrayVariables, OwnOneReference) {
  FakeHost host;
  VarRef a = local_var(2);
  host.declare(a, ARRAY_VAR);
  std::uint32_t three = new_array(*host.store, ArrayKind::List, {});
  ASSERT_TRUE(assign_var(host, a, ScriptValue::array(three)));
  // The variable's reference is the only one counted; creating the array added none.
  EXPECT_EQ(array_get(*host.store, three)->refs, 1u);
  EXPECT_EQ(host.var(a), Value::num(three));
  ASSERT_TRUE(assign_var(host, a, ScriptValue::array(three)));  // the same array: no change
  EXPECT_EQ(array_get(*host.store, three)->refs, 1u);
  // -0.0 equals 0 and clears the variable. That releases the last reference, so the array leaves
  // the store.
  ASSERT_TRUE(assign_var(host, a, ScriptValue::num(-0.0)));
  EXPECT_EQ(array_get(*host.store, three), nullptr);
  EXPECT_EQ(host.var(a), Value::num(0));

  // Set behind assign_var's back: the read truncates 2.7 to 2 without asking whether array 2
  // exists.
  host.vars[FakeHost::key(a)] = Value::num(2.7);
  EXPECT_EQ(read_var(host, a), ScriptValue::array(2));
}

TEST(OrdinaryVariables, StoreNumbersAndReferences) {
  FakeHost host;
  VarRef v = local_var(3);
  ASSERT_TRUE(assign_var(host, v, ScriptValue::ref(20)));
  EXPECT_EQ(host.var(v), Value::ref(20));
  EXPECT_EQ(read_var(host, v), ScriptValue::ref(20));
  // No array 4 was made. An ordinary variable takes the id as a number and the store is not
  // involved.
  ASSERT_TRUE(assign_var(host, v, ScriptValue::array(4)));
  EXPECT_EQ(host.var(v), Value::num(4));
  EXPECT_EQ(read_var(host, v), ScriptValue::num(4));
}

TEST(Variables, Failures) {
  FakeHost host;
  VarRef s = local_var(1), a = local_var(2), o = local_var(3), bad = local_var(4);
  host.declare(s, STRING_VAR);
  host.declare(a, ARRAY_VAR);
  host.declare(bad, STRING_VAR);
  host.failing_vars[FakeHost::key(bad)] = "no such variable";
  struct Case {
    VarRef var;
    ScriptValue value;
    VmError error;
  };
  // NaN has its own case because it is not equal to 0 and so must not count as clearing the
  // variable. The last case fails while the old value is read, before any text is added.
  const Case cases[] = {
      {s, ScriptValue::num(5), VmError::message("a string variable takes a string (use $)")},
      {a, ScriptValue::num(1), VmError::message("an array variable takes an array")},
      {a, ScriptValue::num(NAN), VmError::message("an array variable takes an array")},
      {a, ScriptValue::str("x"), VmError::message("an array variable takes an array")},
      {o, ScriptValue::str("x"), VmError::message("a string where a number is expected (use #)")},
      {bad, ScriptValue::str("x"), VmError::host("no such variable")},
  };
  for (const auto& c : cases) {
    auto r = assign_var(host, c.var, c.value);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(read_var(host, bad).error(), VmError::host("no such variable"));
  // None of the refused assignments may have written a variable.
  EXPECT_TRUE(host.vars.empty());

  host.store.reset();
  EXPECT_EQ(read_var(host, s).error(), VmError::not_built(NO_STORE));
  EXPECT_EQ(assign_var(host, s, ScriptValue::str("x")).error(), VmError::not_built(NO_STORE));
  // Array 3 differs from what the variable holds, so the assignment gets past the early return for
  // equal ids and reaches the store check.
  EXPECT_EQ(assign_var(host, a, ScriptValue::array(3)).error(), VmError::not_built(NO_STORE));
  EXPECT_TRUE(assign_var(host, o, ScriptValue::num(1)));  // ordinary variables need no store
}

}  // namespace
}  // namespace ziz::script
