// The value form as written: exact texts of every shape, the round trip of
// random IR, the nesting limit, and the searches the form is written for.

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "testing/ir_gen.hpp"
#include "testing/ir_shorthand.hpp"
#include "testing/ir_value.hpp"
#include "testing/json_read.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/ir/value.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing::ir;
using script::Box;
using testing::ir_from_value;
using testing::ir_to_value;

// JSON has no number for this or for either infinity, so the cases below expect null in its place.
// A NaN is also unequal to itself, so it cannot be checked by writing, reading back and comparing.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Building the tree and turning it into text can each fail. Either failure becomes a string
// starting with "error: ", so a broken case shows up as a text mismatch with its message, and no
// empty result is dereferenced.
std::string text(const Result<JsonValue>& v) {
  if (!v) return "error: " + v.error().message;
  auto t = to_json_text(*v);
  return t ? *t : "error: " + t.error().message;
}

// A unit's value as the game writes it, from its compiled script.
Result<JsonValue> unit_value(ScriptUnit body) {
  // Only the body is filled in. That is enough because script_unit_to_value passes on script.body
  // and reads nothing else of the script.
  snap::CompiledScript script;
  script.body = std::move(body);
  return script_unit_to_value(script);
}

// The letter is given outright because local(i) alone makes a short variable, as the expected text
// of the deep nesting test shows.
VarRef local_float(std::uint16_t i) { return local(i, VarLetter::Float); }
XExpr xfloat_var(std::uint16_t i) { return xvar(local_float(i)); }

// One row of a table test. The write is held as a function, so nothing runs until check() calls
// it, and the text is compared whole: key order, spacing and number spelling all count.
struct WriteCase {
  const char* name;
  std::function<Result<JsonValue>()> write;
  const char* text;
};

// EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. The row's name goes
// into the failure message, since all rows fail on this same line.
void check(std::span<const WriteCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(text(c.write()), c.text) << c.name;
}

// The small records that larger shapes contain. An optional "on" is left out when absent but kept
// when it is slot 0, so the writer has to test for presence and not for a nonzero value.
TEST(IrValueWrite, SharedRecords) {
  // "has_params" is a separate key because an empty "args" is ambiguous: this table has a call
  // with no parameter list (false, []), while the plain call among the statements has one that is
  // empty (true, []).
  const WriteCase CASES[] = {
      {"global slot", [] { return ir_to_value(VarSlot{VarSlot::Global{7}}); },
       R"({"slot":"global","global":7})"},
      {"local slot", [] { return ir_to_value(VarSlot{VarSlot::Local{3, VarLetter::Float}}); },
       R"({"slot":"local","index":3,"letter":"float"})"},
      {"var without on", [] { return ir_to_value(global(5)); },
       R"({"var":{"slot":"global","global":5}})"},
      {"var on slot 0", [] { return ir_to_value(local(1, VarLetter::Short, 0)); },
       R"({"on":0,"var":{"slot":"local","index":1,"letter":"short"}})"},
      {"call without args", [] { return ir_to_value(call(4096, {}, std::nullopt, false)); },
       R"({"opcode":4096,"has_params":false,"args":[]})"},
      {"call on a slot", [] { return ir_to_value(call(4102, {Arg::Int{3}}, 1)); },
       R"({"on":1,"opcode":4102,"has_params":true,"args":[{"kind":"int","value":3}]})"},
      {"func by opcode", [] { return ir_to_value(FuncId{FuncId::Opcode{4114}}); },
       R"({"by":"opcode","id":4114})"},
      {"func by name", [] { return ir_to_value(FuncId{FuncId::Name{"GetActorValue"}}); },
       R"({"by":"name","id":"GetActorValue"})"},
      {"for-each head", [] { return ir_to_value(XForEach{xfloat_var(0), XExpr::Ref{2}}); },
       R"({"var":{"x":"var","var":{"var":{"slot":"local","index":0,"letter":"float"}}},"source":{"x":"ref","r":2}})"},
  };
  check(CASES);
}

TEST(IrValueWrite, Arguments) {
  // The list is moved into the returned closure, which therefore owns it and can run after the
  // helper has returned. It writes a whole vector, so each expected text is an array even for a
  // single argument.
  auto args = [](std::vector<Arg> a) { return [a = std::move(a)] { return ir_to_value(a); }; };
  // The kinds must stay apart in the text: Float 2 becomes 2.0 while Int -1 stays -1. Raw bytes
  // become two lowercase hex digits each, so 0x0A, 0xFF gives "0aff" with the leading zero kept,
  // and no bytes give an empty string. The axis U+00E9 comes out as its two UTF-8 bytes, not as an
  // escape.
  const WriteCase CASES[] = {
      {"float not a number", args({Arg::Float{NaN}}), R"([{"kind":"float","value":null}])"},
      {"float infinite", args({Arg::Float{-INF}}), R"([{"kind":"float","value":null}])"},
      {"integral float", args({Arg::Float{2}}), R"([{"kind":"float","value":2.0}])"},
      {"int and int32", args({Arg::Int{-1}, Arg::Int32{-1}}),
       R"([{"kind":"int","value":-1},{"kind":"int32","value":-1}])"},
      {"ref and enum", args({Arg::Ref{65535}, Arg::Enum{0}}),
       R"([{"kind":"ref","value":65535},{"kind":"enum","value":0}])"},
      {"var", args({Arg::Var{global(0)}}),
       R"([{"kind":"var","value":{"var":{"slot":"global","global":0}}}])"},
      {"axis outside ASCII", args({Arg::Axis{U'\u00e9'}}), "[{\"kind\":\"axis\",\"value\":\"\xC3\xA9\"}]"},
      {"axis", args({Arg::Axis{U'X'}}), R"([{"kind":"axis","value":"X"}])"},
      {"string", args({Arg::String{"a\"b"}}), R"([{"kind":"string","value":"a\"b"}])"},
      {"raw", args({Arg::Raw{{0x0A, 0xFF}}, Arg::Raw{}}),
       R"([{"kind":"raw","value":"0aff"},{"kind":"raw","value":""}])"},
      {"nested format vars", args({Arg::FormatVars{{Arg::String{"x"}, Arg::FormatVars{}}}}),
       R"([{"kind":"format_vars","value":[{"kind":"string","value":"x"},{"kind":"format_vars","value":[]}]}])"},
      {"no args", args({}), "[]"},
  };
  check(CASES);
}

TEST(IrValueWrite, Expressions) {
  auto x = [](XExpr e) { return [e = std::move(e)] { return ir_to_value(e); }; };
  // A lambda with a value and no statements. Its text has "value" and no "body" key, because an
  // empty body is left out.
  XExpr::Lambda with_value{{local_float(0)}, {}, Box<XExpr>(xfloat_var(0)), 0};
  // The reverse case: statements and no value. It sits inside the next lambda with a different
  // index, 2 within 1, so the expected text shows that each keeps its own number at its own level.
  XExpr::Lambda inner{{}, {Stmt::Return{}}, std::nullopt, 2};
  XExpr::Lambda outer{{}, {Stmt::Eval{inner}}, std::nullopt, 1};
  // A number is written twice, as a value and as its source text, so "1" gives 1.0 beside "1", and
  // a NaN still keeps its "nan" spelling. "form" appears only when true, and "on" only when the
  // call has an object.
  const WriteCase CASES[] = {
      {"num", x(xnum(2.5, "2.5")), R"({"x":"num","value":2.5,"text":"2.5"})"},
      {"num not finite", x(xnum(NaN, "nan")), R"({"x":"num","value":null,"text":"nan"})"},
      {"binary", x(XExpr::Binary{XOp::Add, xfloat_var(0), xnum(1, "1")}),
       R"({"x":"binary","op":"add","l":{"x":"var","var":{"var":{"slot":"local","index":0,"letter":"float"}}},"r":{"x":"num","value":1.0,"text":"1"}})"},
      {"call by opcode",
       x(XExpr::Call{XCall{std::nullopt, FuncId::Opcode{4096}, {XExpr::Ref{1}}}}),
       R"({"x":"call","call":{"func":{"by":"opcode","id":4096},"args":[{"x":"ref","r":1}]}})"},
      {"call by name on an object",
       x(XExpr::Call{XCall{Box<XExpr>(XExpr::Ref{3}), FuncId::Name{"f"}, {}}}),
       R"({"x":"call","call":{"on":{"x":"ref","r":3},"func":{"by":"name","id":"f"},"args":[]}})"},
      {"lambda with a value", x(with_value),
       R"({"x":"lambda","params":[{"var":{"slot":"local","index":0,"letter":"float"}}],"value":{"x":"var","var":{"var":{"slot":"local","index":0,"letter":"float"}}},"index":0})"},
      {"empty lambda", x(XExpr::Lambda{{}, {}, std::nullopt, 9}), R"({"x":"lambda","params":[],"index":9})"},
      {"lambda in a lambda", x(outer),
       R"({"x":"lambda","params":[],"body":[{"stmt":"eval","expr":{"x":"lambda","params":[],"body":[{"stmt":"return"}],"index":2}}],"index":1})"},
      {"var with form", x(XExpr::Var{global(1), true}),
       R"({"x":"var","var":{"var":{"slot":"global","global":1}},"form":true})"},
      {"var without form", x(XExpr::Var{global(1), false}), R"({"x":"var","var":{"var":{"slot":"global","global":1}}})"},
      {"str", x(XExpr::Str{"abc"}), R"({"x":"str","s":"abc"})"},
      {"enum", x(XExpr::Enum{7}), R"({"x":"enum","code":7})"},
      {"axis", x(XExpr::Axis{U'Z'}), R"({"x":"axis","c":"Z"})"},
      {"unary", x(XExpr::Unary{XUnary::Not, XExpr::Ref{1}}), R"({"x":"unary","op":"not","e":{"x":"ref","r":1}})"},
      {"member", x(XExpr::Member{XExpr::Ref{1}, "k"}), R"({"x":"member","l":{"x":"ref","r":1},"key":"k"})"},
      {"assign", x(XExpr::Assign{XAssign::Set, xfloat_var(2), XExpr::Ref{1}}),
       R"({"x":"assign","op":"set","target":{"x":"var","var":{"var":{"slot":"local","index":2,"letter":"float"}}},"value":{"x":"ref","r":1}})"},
  };
  check(CASES);
}

TEST(IrValueWrite, Tokens) {
  // As with the arguments, the closure owns its list and writes it as an array, here of tokens.
  auto t = [](std::vector<Token> list) { return [list = std::move(list)] { return ir_to_value(list); }; };
  // An infinite number keeps the text "1e999" though its value becomes null, so the spelling
  // survives. A command call is nested under its own "call" key with the same record the shared
  // cases check, and an extended token wraps an expression under "e".
  const WriteCase CASES[] = {
      {"num", t({num("10")}), R"([{"t":"num","value":10.0,"text":"10"}])"},
      {"num infinite", t({Token::Num{INF, "1e999"}}), R"([{"t":"num","value":null,"text":"1e999"}])"},
      {"ops", t({op(Op::Add), op(Op::Mod)}), R"([{"t":"op","op":"add"},{"t":"op","op":"mod"}])"},
      {"call", t({Token::Call{call(4102, {Arg::Int{3}}, 1)}}),
       R"([{"t":"call","call":{"on":1,"opcode":4102,"has_params":true,"args":[{"kind":"int","value":3}]}}])"},
      {"call without object", t({Token::Call{call(4102, {}, std::nullopt, false)}}),
       R"([{"t":"call","call":{"opcode":4102,"has_params":false,"args":[]}}])"},
      {"extended", t({Token::X{XExpr::Str{"abc"}}}), R"([{"t":"x","e":{"x":"str","s":"abc"}}])"},
      {"var and ref", t({var(global(2)), Token::Ref{4}}),
       R"([{"t":"var","var":{"var":{"slot":"global","global":2}}},{"t":"ref","r":4}])"},
      {"raw", t({Token::Raw{{0x01, 0xAB}}, Token::Raw{}}), R"([{"t":"raw","bytes":"01ab"},{"t":"raw","bytes":""}])"},
  };
  check(CASES);
}

TEST(IrValueWrite, Statements) {
  auto s = [](std::vector<Stmt> list) { return [list = std::move(list)] { return ir_to_value(list); }; };
  // The else branch is present but holds no statements. It must be written as "otherwise":[],
  // while Stmt::If{} has no else at all and leaves the key out. Merging the two would lose the
  // difference on reading back.
  Stmt::If with_else{{Arm{{var(global(1))}, {}}}, std::vector<Stmt>{}};
  // Absent and zero are kept apart here too: a bare end_if has neither "skip" nor "cond", while an
  // else_if with skip 0 writes "skip":0. The labels cover a negative number and the largest signed
  // 32-bit one. Body lists of loops and arms are written even when empty.
  const WriteCase CASES[] = {
      {"empty list", s({}), "[]"},
      {"unit variants", s({Stmt::Return{}, Stmt::Break{}, Stmt::Continue{}}),
       R"([{"stmt":"return"},{"stmt":"break"},{"stmt":"continue"}])"},
      {"if without arms or else", s({Stmt::If{}}), R"([{"stmt":"if","arms":[]}])"},
      {"if with an empty else", s({with_else}),
       R"([{"stmt":"if","arms":[{"cond":[{"t":"var","var":{"var":{"slot":"global","global":1}}}],"body":[]}],"otherwise":[]}])"},
      {"bare end_if", s({Stmt::Unmatched{Marker::EndIf, std::nullopt, std::nullopt}}),
       R"([{"stmt":"unmatched","marker":"end_if"}])"},
      {"else_if with skip 0 and a condition",
       s({Stmt::Unmatched{Marker::ElseIf, 0, std::vector<Token>{op(Op::Neg)}}}),
       R"([{"stmt":"unmatched","marker":"else_if","skip":0,"cond":[{"t":"op","op":"neg"}]}])"},
      {"label and go_to", s({Stmt::Label{-1}, Stmt::GoTo{2147483647}}),
       R"([{"stmt":"label","n":-1},{"stmt":"go_to","n":2147483647}])"},
      {"raw", s({Stmt::Raw{4096, {0x01, 0xAB}}}), R"([{"stmt":"raw","opcode":4096,"body":"01ab"}])"},
      {"raw without bytes", s({Stmt::Raw{1, {}}}), R"([{"stmt":"raw","opcode":1,"body":""}])"},
      {"set", s({set(global(3), {num("1")})}),
       R"([{"stmt":"set","target":{"var":{"slot":"global","global":3}},"expr":[{"t":"num","value":1.0,"text":"1"}]}])"},
      {"call", s({call_stmt(4096)}), R"([{"stmt":"call","call":{"opcode":4096,"has_params":true,"args":[]}}])"},
      {"let and eval", s({Stmt::Let{XExpr::Ref{1}}, Stmt::Eval{XExpr::Enum{2}}}),
       R"([{"stmt":"let","expr":{"x":"ref","r":1}},{"stmt":"eval","expr":{"x":"enum","code":2}}])"},
      {"loops", s({Stmt::While{XExpr::Ref{1}, {}}, Stmt::ForEach{XForEach{XExpr::Ref{1}, XExpr::Ref{2}}, {Stmt::Break{}}}}),
       R"([{"stmt":"while","cond":{"x":"ref","r":1},"body":[]},{"stmt":"for_each","head":{"var":{"x":"ref","r":1},"source":{"x":"ref","r":2}},"body":[{"stmt":"break"}]}])"},
  };
  check(CASES);
}

TEST(IrValueWrite, BlocksAndUnits) {
  // These blocks differ in the parameter list: none here, an empty one next, then one with a
  // single reference. The first leaves "params" out and the second writes [], so code that tests
  // only for emptiness would fail one of them.
  EventBlock bare{2, std::nullopt, {Stmt::Return{}}};
  EventBlock empty_params{7, std::vector<Arg>{}, {}};
  EventBlock with_params{7, std::vector<Arg>{Arg::Ref{1}}, {}};
  // For a unit, "blocks" and "top" are written even when empty, unlike a block's "params". The
  // closures capture the blocks by reference, which works because check() runs them before this
  // test returns.
  const WriteCase CASES[] = {
      {"block without a parameter list", [&] { return block_to_value(bare); },
       R"({"event":2,"body":[{"stmt":"return"}]})"},
      {"block with an empty parameter list", [&] { return block_to_value(empty_params); },
       R"({"event":7,"params":[],"body":[]})"},
      {"block with parameters", [&] { return block_to_value(with_params); },
       R"({"event":7,"params":[{"kind":"ref","value":1}],"body":[]})"},
      {"unit", [&] { return unit_value(ScriptUnit{true, {bare}, {}}); },
       R"({"script_name":true,"blocks":[{"event":2,"body":[{"stmt":"return"}]}],"top":[]})"},
      {"empty unit", [] { return unit_value(ScriptUnit{}); },
       R"({"script_name":false,"blocks":[],"top":[]})"},
      {"compiled script", [&] {
         // The same route as unit_value(), spelled out on the script itself, with a statement in
         // "top" and no blocks.
         snap::CompiledScript s;
         s.body = ScriptUnit{false, {}, {Stmt::Label{1}}};
         return script_unit_to_value(s);
       },
       R"({"script_name":false,"blocks":[],"top":[{"stmt":"label","n":1}]})"},
  };
  check(CASES);
}

// Numbers keep their kind: a written tree equals the tree its own text
// parses to, so integers are never floats and floats never integers.
template <class T>
void round_trip(const T& value, std::uint64_t seed) {
  // Checks two ways back from one tree: reading the IR from it directly, and parsing its text into
  // a second tree. A failed ASSERT leaves only this helper, so the caller goes on with its next
  // value.
  auto tree = ir_to_value(value);
  ASSERT_TRUE(tree) << tree.error().message;
  auto back = ir_from_value<T>(*tree);
  // The seed is printed with the error because it is what picks the generated value; running that
  // seed again is the way to reproduce a failure.
  ASSERT_TRUE(back) << seed << ": " << back.error().message << "\n" << text(tree);
  EXPECT_TRUE(*back == value) << seed << "\n" << text(tree);
  auto reparsed = ziz::testing::parse_json(*to_json_text(*tree));
  ASSERT_TRUE(reparsed);
  // This comparison catches a number that changes kind in the text. Were Float 2 written as 2
  // instead of 2.0, the parser would return an integer and the trees would differ.
  EXPECT_TRUE(*reparsed == *tree) << seed << "\n" << text(tree);
}

TEST(IrValueWrite, RandomIrReadsBackEqual) {
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    // One generator serves all the calls of a seed, so adding or moving a call here can change
    // what the later calls produce for that same seed.
    testing::IrGen gen(seed);
    round_trip(gen.expr(), seed);
    round_trip(gen.stmt(), seed);
    round_trip(gen.token(), seed);
    round_trip(gen.arg(), seed);
    round_trip(gen.call(), seed);
    round_trip(gen.xcall(), seed);
    round_trip(gen.arm(), seed);
    round_trip(gen.for_each(), seed);
    round_trip(gen.var_ref(), seed);
    round_trip(gen.var_slot(), seed);
    round_trip(gen.func_id(), seed);
    // The enums need no generator: the remainder walks through the numbers 0 to 20, and 300 seeds
    // reach each at least 14 times. An enumerator numbered at or past the modulus is not tried, so
    // a longer enum needs a larger modulus here. The same holds for the lines below.
    round_trip(static_cast<XOp>(seed % 21), seed);
    round_trip(static_cast<XUnary>(seed % 6), seed);
    round_trip(static_cast<XAssign>(seed % 9), seed);
    round_trip(static_cast<Op>(seed % 14), seed);
    round_trip(static_cast<Marker>(seed % 3), seed);
    round_trip(static_cast<VarLetter>(seed % 2), seed);
    auto body = gen.body(4);
    round_trip(body.top, seed);
    // The order of the tests matters: blocks[0] exists only if the list is not empty, and params
    // may be dereferenced only if it is set. Only the first block's list is tried.
    if (!body.blocks.empty() && body.blocks[0].params) round_trip(*body.blocks[0].params, seed);
  }
}

// What is not finite is written as null and then refused, wherever it stood.
TEST(IrValueWrite, NonFiniteNumbersDoNotReadBack) {
  // The reader's wording for a null where a number belongs. The text is the same for expressions,
  // tokens and arguments, and names no place in the tree.
  const auto refused = "invalid type: unit value, expected f64";
  // The infinity is the right operand, one level down, so the refusal has to come up through the
  // enclosing binary expression. Writing it succeeds; only reading fails.
  auto e = ir_to_value(XExpr(XExpr::Binary{XOp::Add, xnum(1, "1"), xnum(INF, "inf")}));
  ASSERT_TRUE(e);
  EXPECT_EQ(xexpr_from_value(*e).error().message, refused);
  auto t = ir_to_value(std::vector<Token>{Token::Num{NaN, "nan"}});
  ASSERT_TRUE(t);
  EXPECT_EQ(ir_from_value<std::vector<Token>>(*t).error().message, refused);
  auto a = ir_to_value(Arg{Arg::Float{NaN}});
  ASSERT_TRUE(a);
  EXPECT_EQ(ir_from_value<Arg>(*a).error().message, refused);
}

// The count includes the innermost reference: 1 gives a bare Ref, and 3 gives two negations around
// it. The loop starts at 1 for that reason, and each level becomes one JSON object.
XExpr nested_unary(int levels) {
  XExpr e = XExpr::Ref{1};
  for (int i = 1; i < levels; ++i) e = XExpr::Unary{XUnary::Neg, std::move(e)};
  return e;
}

// Each expression is one object deep; the writer stops where the reader and
// the text would.
TEST(IrValueWrite, NestingLimit) {
  // The deepest tree allowed, 126 negations and the reference. It has to pass all three stages:
  // writing, text and reading back.
  auto deepest = ir_to_value(nested_unary(127));
  ASSERT_TRUE(deepest) << deepest.error().message;
  EXPECT_TRUE(to_json_text(*deepest));
  auto back = xexpr_from_value(*deepest);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_TRUE(*back == nested_unary(127));

  // One level more, and the writer itself returns the error, before any text is made.
  EXPECT_EQ(ir_to_value(nested_unary(128)).error().message, "nesting deeper than 127 levels");
  // The list and the statement are two levels more.
  const std::vector<Stmt> list{Stmt::Eval{nested_unary(125)}};
  // One array, one eval object and 125 expression objects make exactly 127 levels. With 126
  // expressions, as below, the sum is 128 and the write is refused.
  EXPECT_TRUE(ir_to_value(list));
  const std::vector<Stmt> too_deep{Stmt::Eval{nested_unary(126)}};
  EXPECT_EQ(ir_to_value(too_deep).error().message, "nesting deeper than 127 levels");
}

TEST(IrValueWrite, RefusesACharacterWithoutUtf8) {
  // U+D800 is the first surrogate and 0x110000 is one past the last code point, 0x10FFFF, so
  // neither has a UTF-8 form. The write fails with the number in hex, and being inside a list does
  // not change the message.
  EXPECT_EQ(ir_to_value(XExpr(XExpr::Axis{0xD800})).error().message, "U+D800 is not a character");
  EXPECT_EQ(ir_to_value(std::vector<Arg>{Arg::Axis{0x110000}}).error().message,
            "U+110000 is not a character");
}

// ---- the searches the form is written for ------------------------------------

// Depth first, an object before what it holds, members and elements in order.
const JsonValue* find_first(const JsonValue& v, const std::function<bool(const JsonObject&)>& match) {
  // The result points into the tree that was passed in, so that tree must outlive it. The object
  // is tested before its members, so an outer match wins over one nested inside it.
  if (auto* o = v.get_if<JsonObject>()) {
    if (match(*o)) return &v;
    for (const auto& m : *o)
      if (auto* hit = find_first(m.value, match)) return hit;
  } else if (auto* a = v.get_if<JsonArray>()) {
    for (const auto& e : *a)
      if (auto* hit = find_first(e, match)) return hit;
  }
  // Reached for numbers, strings, booleans and null, which hold nothing to search, and for
  // containers in which no object matched.
  return nullptr;
}

// Null means the key is absent. A key whose value is JSON null still gives a pointer, so callers
// can tell the two apart.
const JsonValue* member(const JsonObject& o, std::string_view key) {
  for (const auto& m : o)
    if (m.key == key) return &m.value;
  return nullptr;
}

// A unit of "game.snap" may nest its statements as deep as the snapshot's
// script IR does, 127 levels, each if four levels of arrays and objects:
// the value of its block and of the whole unit is written all the same,
// so that the searches find what the innermost statement calls.
TEST(IrValueWrite, BlocksAndUnitsNestAsDeepAsTheSnapshotsUnits) {
  // 125 ifs, the call inside them and its variable argument: 127 levels.
  Stmt deepest = call_stmt(0x1234, {Arg::Var{local(3)}});
  // Each pass puts the statement so far into the only arm of a new if. The value gains four levels
  // per pass, the if object, its "arms", the arm and its "body", so the 125 ifs alone come to 500,
  // far past 127.
  for (int i = 0; i < 125; ++i) {
    Stmt::If s;
    s.arms.push_back(Arm{{}, {std::move(deepest)}});
    deepest = std::move(s);
  }
  // The statement is copied here, not moved, because the last check of this test writes it again.
  EventBlock block{7, std::nullopt, {deepest}};
  const ScriptUnit unit{false, {block}, {}};
  auto by_block = block_to_value(block);
  ASSERT_TRUE(by_block) << by_block.error().message;
  auto by_unit = unit_value(unit);
  ASSERT_TRUE(by_unit) << by_unit.error().message;
  for (const JsonValue* v : {&*by_block, &*by_unit}) {
    // An if has no "opcode" key of its own and the conditions are empty, so the first match is the
    // call at the very bottom. Finding it shows that nothing was cut off on the way.
    const JsonValue* call = find_first(*v, [](const JsonObject& o) { return member(o, "opcode") != nullptr; });
    ASSERT_NE(call, nullptr);
    // Only the call found is turned into text, since the tree around it is deeper than the text
    // allows. The opcode 0x1234 reads 4660 in decimal.
    EXPECT_EQ(to_json_text(*call).value(),
              R"({"opcode":4660,"has_params":true,"args":[{"kind":"var","value":)"
              R"({"var":{"slot":"local","index":3,"letter":"short"}}}]})");
  }
  // What is read back keeps the text's limit.
  EXPECT_EQ(ir_to_value(std::vector<Stmt>{deepest}).error().message, "nesting deeper than 127 levels");
}

TEST(IrValueWrite, LambdaIsFoundByItsIndexBlocksBeforeTop) {
  // The same number twice: the search takes the block's, written first.
  XExpr::Lambda in_block{{}, {}, Box<XExpr>(XExpr::Ref{1}), 5};
  // Same index as the lambda in the block but another value, Ref 2 instead of Ref 1, so the
  // comparison below tells which one was found.
  XExpr::Lambda in_top{{}, {}, Box<XExpr>(XExpr::Ref{2}), 5};
  XExpr::Lambda other{{local_float(0)}, {}, Box<XExpr>(xfloat_var(0)), 6};
  ScriptUnit unit{false, {EventBlock{1, std::nullopt, {Stmt::Eval{in_block}}}},
                  {Stmt::Let{other}, Stmt::Eval{in_top}}};
  auto v = unit_value(unit);
  ASSERT_TRUE(v);
  // Both keys are tested because "index" alone is not enough: a local variable's slot also has
  // one, as in {"slot":"local","index":0,"letter":"float"}.
  auto lambda = [](std::uint64_t n) {
    return [n](const JsonObject& o) {
      auto* x = member(o, "x");
      auto* i = member(o, "index");
      return x && *x == JsonValue("lambda") && i && *i == JsonValue(n);
    };
  };
  // This relies on "blocks" being written before "top". If the unit's keys changed places, the
  // search would return the lambda holding Ref 2.
  auto* five = find_first(*v, lambda(5));
  ASSERT_NE(five, nullptr);
  EXPECT_TRUE(*xexpr_from_value(*five) == XExpr(in_block));
  auto* six = find_first(*v, lambda(6));
  ASSERT_NE(six, nullptr);
  EXPECT_TRUE(*xexpr_from_value(*six) == XExpr(other));
  EXPECT_EQ(find_first(*v, lambda(7)), nullptr);
}

// A command call carries "opcode"; an expression call by opcode does not.
TEST(IrValueWrite, OnlyCommandCallsCarryAnOpcodeKey) {
  // Matches on the key, not on the word: an expression call writes {"by":"opcode","id":4114},
  // where "opcode" is a value and the number stands under "id".
  auto opcode = [](std::uint64_t n) {
    return [n](const JsonObject& o) {
      auto* op = member(o, "opcode");
      return op && *op == JsonValue(n);
    };
  };
  EventBlock expression_call{0, std::nullopt,
                             {Stmt::Eval{XExpr::Call{XCall{std::nullopt, FuncId::Opcode{4114}, {}}}}}};
  // The same opcode 4114 as above, here as a command call in an if's condition, so the search also
  // has to go through arms and tokens to reach it.
  EventBlock command_call{0, std::nullopt, {Stmt::If{{Arm{{Token::Call{call(4114)}}, {}}}, std::nullopt}}};
  // The tree is a temporary that is gone after this statement, so the pointer is only compared
  // with null and never followed.
  EXPECT_EQ(find_first(*block_to_value(expression_call), opcode(4114)), nullptr);
  EXPECT_NE(find_first(*block_to_value(command_call), opcode(4114)), nullptr);
}

}  // namespace
}  // namespace ziz::game
