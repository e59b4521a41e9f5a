/*
 * Checks eval_expr by building small trees with the testing::x shorthands and comparing the value
 * or the error that comes back. Variables, reference slots, names, strings and arrays are put into
 * a fake host first, and the evaluator reads and changes them through the context. Each test gets
 * its own host, library and context, but inside one test the state carries over from line to line,
 * so the order of the store and eval calls matters. Several cases hold an operand that fails when
 * evaluated, which proves that the evaluator skipped it.
 */
#include "ziz/script/vm/eval.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "testing/script_host_fake.hpp"
#include "testing/xexpr_shorthand.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;
using testing::local_var;
namespace x = testing::x;

ScriptValue num(double v) { return ScriptValue::num(v); }
ScriptValue str(const char* s) { return ScriptValue::str(s); }

// Members are initialised in the order they are declared, so ctx must stay below the host and the
// library it is built from.
struct Eval : ::testing::Test {
  FakeHost host;
  ScriptLibrary library;
  VmContext ctx{host, library};

  VmResult<ScriptValue> eval(const XExpr& e) { return eval_expr(ctx, e); }
  // Writes straight into the host's variable table. What the number means depends on the
  // declaration: after declare(..., 1) it is read as a string id, after declare(..., 2) as an
  // array id.
  void store(std::uint16_t index, Value v) { host.vars[FakeHost::key(local_var(index))] = v; }
  // Makes a list array and returns its id. The elements are all handed over under the key 0.0;
  // ElementsAndMembers still reads 30 at subscript 2 of such a list, so subscripts go by position
  // here.
  std::uint32_t list(std::vector<ScriptValue> vs) {
    std::vector<ArrayElement> es;
    for (auto& v : vs) es.emplace_back(0.0, std::move(v));
    return new_array(*host.store, ArrayKind::List, std::move(es));
  }
  // An expression that fails if it is ever evaluated.
  static XExpr poison() { return x::axis(U'X'); }
};

TEST_F(Eval, TextLiteralEscapes) {
  struct Case {
    const char* literal;
    const char* text;
  };
  // Half of the cases must come back unchanged: a doubled percent sign, one at the very end with
  // nothing after it, an unknown letter and plain text.
  const Case cases[] = {
      {"a%qb%rc", "a\"b\nc"}, {"100%%", "100%%"}, {"x%e", "x"}, {"50%", "50%"}, {"%z", "%z"}, {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(x::str(c.literal)), str(c.text)) << c.literal;
}

TEST_F(Eval, Literals) {
  // The literal's text decides here, not the parsed 9 beside it: 2147483648 is one above the
  // largest signed 32-bit number and comes out as 2147483647.
  EXPECT_EQ(eval(XExpr::Num{9, "2147483648"}), num(2147483647));
  EXPECT_EQ(eval(XExpr::Num{2.5, "2.5"}), num(2.5));
  EXPECT_EQ(eval(x::code(12)), num(12));
  // poison() rests on this error: a case that holds it passes only if that operand is skipped.
  EXPECT_EQ(eval(x::axis(U'Y')).error(), VmError::malformed("an axis outside a parameter"));
}

TEST_F(Eval, VariablesWithTheFormFlag) {
  struct Case {
    double stored;
    FormId id;
  };
  // 2.5 is not cut to 2 and -3 does not wrap to a high id; both give 0. 4294967295 is the last
  // number that still fits an id, and one more gives 0.
  const Case cases[] = {{7, 7}, {2.5, 0}, {0, 0}, {-3, 0}, {4294967296.0, 0}, {4294967295.0, 4294967295u}};
  for (const auto& c : cases) {
    store(1, Value::num(c.stored));
    EXPECT_EQ(eval(x::var(1, true)), ScriptValue::ref(c.id)) << c.stored;
  }
  store(1, Value::num(7));
  EXPECT_EQ(eval(x::var(1)), num(7));
  store(1, Value::ref(20));
  EXPECT_EQ(eval(x::var(1, true)), ScriptValue::ref(20));
}

TEST_F(Eval, ReferenceSlots) {
  // A slot may hold a reference or a plain number, and the value keeps its kind when read. Slot 3
  // is left unset for the error case.
  host.slots[1] = Value::ref(0x14);
  host.slots[2] = Value::num(3);
  EXPECT_EQ(eval(x::ref(1)), ScriptValue::ref(0x14));
  EXPECT_EQ(eval(x::ref(2)), num(3));
  EXPECT_EQ(eval(x::ref(3)).error(), VmError::host("reference slot 3 is empty"));
}

TEST_F(Eval, TextSubscriptsAndSlices) {
  struct Case {
    XExpr e;
    const char* text;
  };
  const XExpr abc = x::str("abc");
  // Negative positions count from the end, so -1 is "c", while -4 lies before the start and gives
  // an empty text. A fraction is cut: 1.9 reads position 1. Slices include both ends and are
  // clipped to the text, so 1..5 gives "bc" and -10..0 gives "a". Positions count characters, not
  // bytes: "ö" is one step although UTF-8 stores it in two bytes.
  Case cases[] = {
      {x::at(abc, x::num(-1)), "c"},         {x::at(abc, x::num(3)), ""},
      {x::at(abc, x::num(1.9)), "b"},        {x::slice(abc, x::num(1), x::num(5)), "bc"},
      {x::slice(abc, x::num(-2), x::num(-1)), "bc"}, {x::slice(abc, x::num(2), x::num(1)), ""},
      {x::slice(abc, x::num(-10), x::num(0)), "a"},  {x::at(x::str(""), x::num(0)), ""},
      {x::at(x::str("äöü"), x::num(1)), "ö"},        {x::slice(x::str("äöü"), x::num(1), x::num(9)), "öü"},
      {x::slice(abc, x::num(0), x::num(-9)), ""},    {x::at(abc, x::num(-4)), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.e), str(c.text)) << c.text;
  EXPECT_EQ(eval(x::at(abc, x::str("1"))).error(), VmError::message(STRING_FOR_NUMBER));
  // The thing being subscripted is checked before the subscript is evaluated, or poison's own
  // error would show up here.
  EXPECT_EQ(eval(x::at(x::num(5), poison())).error(),
            VmError::message("[] of something that is neither a string nor an array"));
}

TEST_F(Eval, AndOrNot) {
  struct Case {
    XExpr e;
    double result;
  };
  // A number that decides the result is kept, so 5 or anything is 5 and 1 and 7 is 7. A text that
  // decides it turns into 1 or 0. The poison cases prove that the right side is left alone once
  // the left one settles the answer.
  Case cases[] = {
      {x::bin(XOp::Or, x::num(0), x::str("x")), 1},
      {x::bin(XOp::Or, x::num(5), poison()), 5},
      {x::bin(XOp::Or, x::str("t"), poison()), 1},
      {x::bin(XOp::And, x::str(""), poison()), 0},
      {x::bin(XOp::And, x::num(1), x::num(7)), 7},
      {x::bin(XOp::And, x::num(1), x::str("a")), 1},
      {x::bin(XOp::And, x::num(1), x::str("")), 0},
      {x::un(XUnary::Not, x::num(0)), 1},
      {x::un(XUnary::Not, x::str("a")), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.e), num(c.result));
}

TEST_F(Eval, StringVariableConditionsAskTheTable) {
  VarRef s = local_var(1);
  host.declare(s, 1);
  // Id 5 is in the table and id 6 is not, which is the whole difference between the two results
  // below. An empty literal, by contrast, is false in AndOrNot.
  host.store->strings[5] = "";
  store(1, Value::num(5));
  EXPECT_EQ(eval(x::un(XUnary::Not, x::var(1))), num(0));  // an empty text held there is true
  store(1, Value::num(6));
  EXPECT_EQ(eval(x::un(XUnary::Not, x::var(1))), num(1));
}

TEST_F(Eval, UnaryOperators) {
  host.names[20] = "Thing";
  // This must stay the first array made in the test: the expected "1.5" further down is its id
  // plus 0.5, so the id has to be 1.
  std::uint32_t two = list({num(5), num(6)});
  std::uint32_t none = list({});
  std::uint32_t sm = new_array(*host.store, ArrayKind::StringMap, {{"VALUE", num(8)}, {"a", num(1)}});
  std::uint32_t sm_no = new_array(*host.store, ArrayKind::StringMap, {{"a", num(1)}});
  struct Case {
    XExpr e;
    VmResult<ScriptValue> result;
  };
  Case cases[] = {
      {x::un(XUnary::Neg, x::str("a")), vm_fail(VmError::message(STRING_FOR_NUMBER))},
      {x::un(XUnary::Neg, x::num(0)), num(-0.0)},
      {x::un(XUnary::Numericize, x::str("12abc")), num(12)},
      {x::un(XUnary::Numericize, x::str("abc")), num(0)},
      {x::un(XUnary::Numericize, x::ref(1)), num(20)},
      {x::un(XUnary::Stringize, x::ref(1)), str("Thing")},
      {x::un(XUnary::Stringize, x::num(0.1)), str("0.1")},
      {x::un(XUnary::Stringize, x::num(two + 0.5)), str("1.5")},  // a number, not an array
      {x::un(XUnary::Unbox, x::num(two)), vm_fail(VmError::message("* of something that is not an array"))},
      {x::un(XUnary::Unbox, XExpr(x::at(x::num(0), x::num(0)))),
       vm_fail(VmError::message("[] of something that is neither a string nor an array"))},
  };
  // The table above only built the trees. They are evaluated in the loop below, so filling slot 1
  // here is early enough for the cases that read it.
  host.slots[1] = Value::ref(20);
  for (const auto& c : cases) EXPECT_EQ(eval(c.e), c.result);
  VarRef a = local_var(2);
  host.declare(a, 2);
  // Goes through a variable declared as an array, because the same id given as a plain number is
  // refused, as the Unbox case in the table shows.
  auto with = [&](std::uint32_t id, XUnary op) {
    store(2, Value::num(id));
    return eval(x::un(op, x::var(2)));
  };
  EXPECT_EQ(with(two, XUnary::Unbox), num(5));
  EXPECT_EQ(with(none, XUnary::Unbox).error(), VmError::message("* of an empty array"));
  // Unboxing a string map gives the element under "VALUE". Without that key the map is reported
  // like an empty array, though it has other elements.
  EXPECT_EQ(with(sm, XUnary::Unbox), num(8));
  EXPECT_EQ(with(sm_no, XUnary::Unbox).error(), VmError::message("* of an empty array"));
  EXPECT_EQ(with(999, XUnary::Unbox).error(), VmError::message("* of an empty array variable"));
  EXPECT_EQ(with(two, XUnary::Stringize), str("[5, 6]"));

  auto boxed = eval(x::un(XUnary::Box, x::num(5)));
  ASSERT_TRUE(boxed && boxed->is_array());
  const ArrayEntry* e = array_get(*host.store, boxed->as_array()->id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, ArrayKind::List);
  EXPECT_EQ(e->entries, (std::vector<ArrayElement>{{0.0, num(5)}}));
}

TEST_F(Eval, ArrayEquality) {
  std::uint32_t a = list({num(1), str("x")});
  std::uint32_t b = list({num(1), str("x")});
  std::uint32_t c = list({num(1), str("X")});
  // NaN is not equal to itself, so comparing elements could not make this list equal to itself;
  // equal ids have to settle it first.
  std::uint32_t n = list({num(NAN)});
  VarRef va = local_var(1), vb = local_var(2);
  host.declare(va, 2);
  host.declare(vb, 2);
  auto cmp = [&](XOp op, std::uint32_t l, std::uint32_t r) {
    store(1, Value::num(l));
    store(2, Value::num(r));
    return eval(x::bin(op, x::var(1), x::var(2)));
  };
  EXPECT_EQ(cmp(XOp::Eq, a, a), num(1));
  EXPECT_EQ(cmp(XOp::Eq, a, b), num(1));
  EXPECT_EQ(cmp(XOp::Ne, a, b), num(0));
  EXPECT_EQ(cmp(XOp::Eq, a, c), num(0));  // texts by their bytes
  EXPECT_EQ(cmp(XOp::Eq, n, n), num(1));  // the same id
  EXPECT_EQ(cmp(XOp::Eq, 900, 901), num(1));  // neither names an array
  EXPECT_EQ(cmp(XOp::Eq, a, 901), num(0));
  store(1, Value::num(a));
  EXPECT_EQ(eval(x::bin(XOp::Eq, x::var(1), x::num(a))), num(1));  // an array against its own id
  EXPECT_EQ(eval(x::bin(XOp::Slice, x::num(1), x::num(2))).error(), VmError::not_built("slices and pairs of numbers"));
  EXPECT_EQ(eval(x::bin(XOp::Pair, x::num(1), x::num(2))).error(), VmError::not_built("slices and pairs of numbers"));
  // Has to come last: the ids made above name nothing once the store is gone.
  host.store.reset();
  EXPECT_EQ(cmp(XOp::Eq, a, b).error(), VmError::not_built(NO_STORE));
}

TEST_F(Eval, ElementsAndMembers) {
  std::uint32_t sm = new_array(*host.store, ArrayKind::StringMap, {{"Name", num(1)}});
  std::uint32_t l = list({num(10), num(20), num(30)});
  host.declare(local_var(1), 2);
  host.declare(local_var(2), 2);
  store(1, Value::num(sm));
  store(2, Value::num(l));
  // The key was stored as "Name", so this also shows that string map keys match in any letter
  // case.
  EXPECT_EQ(eval(x::member(x::var(1), "name")), num(1));
  EXPECT_EQ(eval(x::at(x::var(2), x::num(2))), num(30));
  EXPECT_EQ(eval(x::member(x::num(3), "a")).error(), VmError::message("[] of something that is not an array"));
  // Array slices include both ends like text slices, so 1..2 gives two elements.
  auto sliced = eval(x::slice(x::var(2), x::num(1), x::num(2)));
  ASSERT_TRUE(sliced && sliced->is_array());
  EXPECT_EQ(array_get(*host.store, sliced->as_array()->id)->entries.size(), 2u);
}

TEST_F(Eval, Assignments) {
  // The variable goes from 2 to 5, then 5 mod 3 makes it 2 again, and the failed Add must leave
  // that 2 in place.
  store(1, Value::num(2));
  EXPECT_EQ(eval(x::set(x::var(1), x::num(5))), num(5));
  EXPECT_EQ(host.var(local_var(1)), Value::num(5));
  EXPECT_EQ(eval(x::assign(XAssign::Mod, x::var(1), x::num(3))), num(2));
  EXPECT_EQ(eval(x::assign(XAssign::Add, x::var(1), x::str("a"))).error(),
            VmError::message("Add of a string and a number (use $ or #)"));
  EXPECT_EQ(host.var(local_var(1)), Value::num(2));
  // The target is refused before the right side is evaluated.
  EXPECT_EQ(eval(x::set(x::num(5), poison())).error(),
            VmError::message("an assignment to something that is not a variable"));

  std::uint32_t m = new_array(*host.store, ArrayKind::Map, {{1.0, num(4)}});
  host.declare(local_var(2), 2);
  store(2, Value::num(m));
  EXPECT_EQ(eval(x::assign(XAssign::Mul, x::at(x::var(2), x::num(1)), x::num(3))), num(12));
  // A compound assignment needs the old element, so a missing key fails and adds nothing: the map
  // still has one entry. The plain assignment two lines on creates the same key and makes it two.
  EXPECT_EQ(eval(x::assign(XAssign::Add, x::at(x::var(2), x::num(2)), x::num(1))).error(), VmError::no_element("2"));
  EXPECT_EQ(array_get(*host.store, m)->entries.size(), 1u);
  EXPECT_EQ(eval(x::set(x::at(x::var(2), x::num(2)), x::str("new"))), str("new"));
  EXPECT_EQ(array_get(*host.store, m)->entries.size(), 2u);

  std::uint32_t sm = new_array(*host.store, ArrayKind::StringMap, {});
  host.declare(local_var(3), 2);
  store(3, Value::num(sm));
  EXPECT_EQ(eval(x::set(x::member(x::var(3), "k"), x::num(9))), num(9));
  EXPECT_EQ(eval(x::member(x::var(3), "K")), num(9));
}

TEST_F(Eval, LambdasComeFromTheHost) {
  XExpr::Lambda lambda;
  EXPECT_EQ(eval(XExpr(lambda)), ScriptValue::ref(0xFE800000u));
}

TEST_F(Eval, DeepNestingFailsCleanly) {
  XExpr e = x::num(1);
  for (int i = 0; i < 5000; ++i) e = x::un(XUnary::Neg, std::move(e));
  auto r = eval(e);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, VmErrorKind::MalformedExpression);
  // A failure deep inside must give back every level it took, or later evaluations on this context
  // would start with less depth left.
  EXPECT_EQ(ctx.depth, 0u);
  EXPECT_EQ(eval(x::un(XUnary::Neg, x::num(1))), num(-1));  // the context is usable afterwards
}

TEST_F(Eval, WithoutAStoreOnlyArraysFail) {
  // Only operations that touch arrays need the store. Boxing makes an array and fails, while
  // arithmetic and number variables go on working.
  host.store.reset();
  EXPECT_EQ(eval(x::un(XUnary::Box, x::num(1))).error(), VmError::not_built(NO_STORE));
  EXPECT_EQ(eval(x::bin(XOp::Add, x::num(1), x::num(2))), num(3));
  EXPECT_EQ(eval(x::set(x::var(1), x::num(2))), num(2));
}

}  // namespace
}  // namespace ziz::script
