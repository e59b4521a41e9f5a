/*
 * Checks that values of the script IR survive the way to JSON text and back, and pins down the
 * exact texts written and the exact refusals given on reading. Generated values and enumeration
 * members run through one shared round-trip check, while hand-written tables cover spellings, edge
 * values and error messages. The reading tables compare strings: a text is read, the value is
 * written again, and the two texts are matched, so they lean on the writer that the exact-text
 * test covers. When both kinds of test fail, the writer is the better place to start. Tests share
 * constants and helpers but no changing state, so they can run in any order.
 */
#include "ziz/script/ir/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "testing/ir_gen.hpp"
#include "testing/ir_json.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::IrGen;
using testing::IrGenOptions;
using testing::ir_from_json;
using testing::ir_to_json_text;

// ---- round trips of generated values ----------------------------------------------

// Written text must be strict JSON for an independent parser, read back
// equal, and write back byte for byte.
template <class T>
void expect_round_trip(const T& value) {
  // The stages must keep this order, because each ASSERT leaves the function on failure and the
  // next stage dereferences the result just checked. The streamed operands are evaluated when a
  // check fails, so error() is asked of a result that does hold an error.
  auto text = ir_to_json_text(value);
  ASSERT_TRUE(text) << text.error().message;
  // A mistake shared by this project's writer and reader would cancel out in a round trip. A
  // parser that knows nothing of either catches text that is not JSON, such as a bare nan or an
  // unescaped control character.
  ASSERT_TRUE(nlohmann::json::accept(*text)) << *text;
  auto back = ir_from_json<T>(*text);
  ASSERT_TRUE(back) << back.error().message << "\n" << *text;
  // Comparing the values matters as well as comparing the texts. If the writer dropped a field and
  // the reader filled in its default, the second text would match the first and the loss would
  // show here alone.
  ASSERT_TRUE(*back == value) << *text;
  EXPECT_EQ(ir_to_json_text(*back).value(), *text);
}

// T has to be named by the caller and picks the reader and writer under test, while Make is
// deduced from the lambda. The lambda receives a fresh generator for each value, so a failing
// value depends on its own seed and not on the values made before it.
template <class T, class Make>
void round_trip_many(Make make, int count = 300) {
  // One flag for each alternative of T's variant. It stays empty for a T without a variant member,
  // such as std::vector<Arg>, and the closing loop then checks nothing.
  std::vector<bool> seen;
  for (int seed = 0; seed < count; ++seed) {
    // The cast comes before the multiplication, so the product is formed in 64-bit unsigned
    // arithmetic. Index 0 gives seed 1, index 1 gives 7920 and index 2 gives 15839; different
    // indexes give different seeds.
    IrGen gen(static_cast<std::uint64_t>(seed) * 7919 + 1);
    T value = make(gen);
    // The test is made at compile time, so types without a member v that offers index() still
    // compile: for them the block is discarded, along with the variant_size_v that would be
    // ill-formed.
    if constexpr (requires { value.v.index(); }) {
      // The first pass sizes the flags, all false. Later passes ask for the same size, which
      // leaves the flags already set untouched.
      seen.resize(std::variant_size_v<decltype(value.v)>);
      seen[value.v.index()] = true;
    }
    expect_round_trip<T>(value);
    // An ASSERT inside expect_round_trip returns from that function alone, so the loop has to ask
    // whether it failed. The answer covers the whole running test: after one type has failed, a
    // later call in the same test stops after its first value. Returning here also skips the check
    // of the flags, which would mean little after a partial run.
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The generator reaches every variant, so every variant's text was tried.
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "variant " << i;
}

// The counts are part of the check, since each alternative of a variant has to turn up at least
// once within them. A new alternative, or a generator that picks one more rarely, can make the
// closing check of round_trip_many fail although reading and writing work; the remedy then lies in
// the count or the generator.
TEST(IrJsonRoundTrip, EveryTypeOfGeneratedValues) {
  round_trip_many<XExpr>([](IrGen& g) { return g.expr(); }, 600);
  round_trip_many<Stmt>([](IrGen& g) { return g.stmt(); }, 600);
  round_trip_many<Token>([](IrGen& g) { return g.token(); });
  round_trip_many<Arg>([](IrGen& g) { return g.arg(); });
  round_trip_many<Call>([](IrGen& g) { return g.call(); });
  round_trip_many<XCall>([](IrGen& g) { return g.xcall(); });
  round_trip_many<VarRef>([](IrGen& g) { return g.var_ref(); });
  round_trip_many<VarSlot>([](IrGen& g) { return g.var_slot(); });
  round_trip_many<FuncId>([](IrGen& g) { return g.func_id(); });
  round_trip_many<Arm>([](IrGen& g) { return g.arm(); });
  round_trip_many<XForEach>([](IrGen& g) { return g.for_each(); });
  round_trip_many<ScriptBlock>([](IrGen& g) { return g.block(); });
  // Script bodies get 50 values instead of the default 300. The argument 20 goes to the generator,
  // not to the count.
  round_trip_many<ScriptBody>([](IrGen& g) { return g.body(20); }, 50);
  // Elements of a braced list are evaluated from left to right, so the two arguments come from the
  // generator in a fixed order and a seed keeps giving the same pair. Function call arguments
  // would not have that guarantee.
  round_trip_many<std::vector<Arg>>([](IrGen& g) { return std::vector{g.arg(), g.arg()}; });
}

// These loops rely on the enumerators being numbered from 0 without gaps, in step with their name
// tables. An enumerator with no entry in its table lies past the end of the loop and is not tried.
TEST(IrJsonRoundTrip, EveryEnumerationValue) {
  for (std::size_t i = 0; i < XOP_NAMES.size(); ++i) expect_round_trip(static_cast<XOp>(i));
  for (std::size_t i = 0; i < XUNARY_NAMES.size(); ++i) expect_round_trip(static_cast<XUnary>(i));
  for (std::size_t i = 0; i < XASSIGN_NAMES.size(); ++i) expect_round_trip(static_cast<XAssign>(i));
  for (std::size_t i = 0; i < OP_NAMES.size(); ++i) expect_round_trip(static_cast<Op>(i));
  for (std::size_t i = 0; i < MARKER_NAMES.size(); ++i) expect_round_trip(static_cast<Marker>(i));
  // The letters are listed by hand instead of through a table, so a new VarLetter needs its own
  // line here.
  expect_round_trip(VarLetter::Short);
  expect_round_trip(VarLetter::Float);
}

// Covers the functions that take a whole text, which differ from the generic reader used above:
// they add a place to some errors and want the outermost tag as a name. Here they must accept what
// their own writers give.
TEST(IrJsonRoundTrip, WholeTextEntryPoints) {
  for (int seed = 0; seed < 200; ++seed) {
    IrGen gen(static_cast<std::uint64_t>(seed));
    XExpr e = gen.expr();
    std::string text;
    // The writer fills a string supplied by the caller, and its result reports success or failure
    // alone. The text is therefore used after the result has been checked.
    ASSERT_TRUE(xexpr_to_json(e, text));
    auto back = xexpr_from_json(text);
    ASSERT_TRUE(back) << back.error().message << "\n" << text;
    EXPECT_TRUE(*back == e);

    XForEach head = gen.for_each();
    // Emptied so that the head's text stands alone. The string handed to the writer may already
    // hold text, as the depth test shows with its prefix.
    text.clear();
    ASSERT_TRUE(xforeach_to_json(head, text));
    auto head_back = xforeach_from_json(text);
    ASSERT_TRUE(head_back) << head_back.error().message;
    EXPECT_TRUE(*head_back == head);
  }
}

// A float that is not finite has no JSON number: the writer refuses the
// value, and the null a plain JSON writer would give is refused on reading.
TEST(IrJsonRoundTrip, FloatsThatAreNotFinite) {
  // NaN and the two infinities are the complete set of kinds of double that std::isfinite rejects,
  // so the loop below covers each way a number can lack a JSON form.
  const double odd[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double x : odd) {
    std::string out;
    // The spelling stored beside the number does not decide the outcome. Here it is "nan" and in
    // the token below it is "1", and both are refused because of the double itself.
    EXPECT_FALSE(xexpr_to_json(XExpr::Num{x, "nan"}, out));
    EXPECT_FALSE(ir_to_json_text(Token(Token::Num{x, "1"})));
    EXPECT_FALSE(ir_to_json_text(Arg(Arg::Float{x})));
    // Deep inside a lambda's body.
    XExpr lambda = XExpr::Lambda{{}, {Stmt::Call{Call{{}, 1, true, {Arg::Float{x}}}}}, {}, 0};
    // The string is cleared so that the lambda is written into an empty one. The refusal has to
    // travel up from an argument inside a call, inside a statement, inside the lambda's body, and
    // still reach the caller.
    out.clear();
    EXPECT_FALSE(xexpr_to_json(lambda, out));
  }
  // The text member is an ordinary string and would be accepted, so the refusal comes from the
  // null alone. Turning null into NaN would let in a value that the writer could not write again.
  auto null_num = xexpr_from_json(R"({"x":"num","value":null,"text":"nan"})");
  ASSERT_FALSE(null_num);
  EXPECT_EQ(null_num.error().message, "invalid type: null, expected f64");

  // Generated values with NaN and infinities: each either writes and reads
  // back equal, or holds a float that is not finite and is refused.
  int refused = 0;
  // With finite switched off the generator may place such floats anywhere in a statement, which
  // reaches positions the hand-made cases above do not. The other options keep their defaults.
  for (int seed = 0; seed < 300; ++seed) {
    IrGen gen(static_cast<std::uint64_t>(seed), IrGenOptions{.finite = false});
    Stmt s = gen.stmt();
    auto text = ir_to_json_text(s);
    if (!text) {
      // The reason is checked too: a refusal for some other cause, such as nesting that is too
      // deep, must not be counted as the expected one.
      EXPECT_NE(text.error().message.find("not finite"), std::string::npos);
      ++refused;
      continue;
    }
    auto back = ir_from_json<Stmt>(*text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_TRUE(*back == s);
  }
  // Guards the loop itself. If no generated statement had held such a float, the branch for
  // refusals would never have run and the test would pass without having tried it.
  EXPECT_GT(refused, 0);
}

// JSON text carries Unicode characters, and none of these values is one. 0xD800 is a surrogate,
// 0x110000 is one past the last code point 0x10FFFF, the byte C3 opens a two-byte UTF-8 sequence
// that is not completed, and FF does not occur in UTF-8 at all. The writer must refuse them
// instead of replacing them, since a replacement would read back as a different value.
TEST(IrJsonWrite, OtherValuesWithoutAText) {
  EXPECT_FALSE(ir_to_json_text(XExpr(XExpr::Axis{0xD800})));
  EXPECT_FALSE(ir_to_json_text(Arg(Arg::Axis{0x110000})));
  EXPECT_FALSE(ir_to_json_text(XExpr(XExpr::Str{"\xC3"})));
  EXPECT_FALSE(ir_to_json_text(FuncId(FuncId::Name{"\xFF"})));
}

// ---- nesting edge -------------------------------------------------------------------

// `levels` objects: unary operators around a reference.
XExpr unary_chain(int levels) {
  // The reference is already one level, so the loop starts at 1 and adds levels - 1 operators.
  // unary_chain(1) is the bare reference, and unary_chain(127) is 126 negations around it.
  XExpr e = XExpr::Ref{1};
  // The old chain is moved into the new operator before the result is assigned back to e, so
  // growing the chain does not copy it at each step.
  for (int i = 1; i < levels; ++i) e = XExpr::Unary{XUnary::Neg, std::move(e)};
  return e;
}

// Both sides must stop at the same depth, 127 levels. If the writer went deeper, it would give
// texts that the reader refuses; if the reader stopped sooner, the same would happen to values
// near the edge. The test tries 127 and 128 on both sides, then checks what counts as a level.
TEST(IrJsonDepth, WriterAndReaderShareTheLimit) {
  std::string text;
  ASSERT_TRUE(xexpr_to_json(unary_chain(127), text));
  auto back = xexpr_from_json(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_TRUE(*back == unary_chain(127));

  // The same text with the leaf wrapped in one more unary: 128 levels.
  std::string leaf = R"({"x":"ref","r":1})";
  // The writer cannot supply a text of 128 levels, so one is spliced together from its text of
  // 127. The search depends on the writer's exact spelling of the leaf, with its key order and
  // without spaces.
  auto at = text.find(leaf);
  // Must hold before the splice. The leaf is 17 bytes long, so npos plus that length would wrap
  // round to 16, a valid offset, and the test would go on with a meaningless text that is refused
  // for the wrong reason.
  ASSERT_NE(at, std::string::npos);
  std::string deeper = text.substr(0, at) + R"({"x":"unary","op":"neg","e":)" + leaf + "}" +
           text.substr(at + leaf.size());
  // One object more than the accepted text, and otherwise of the same form, so depth is what
  // separates the two.
  EXPECT_FALSE(xexpr_from_json(deeper));

  // The string starts with content so that the check below can tell a writer that restores it from
  // one that empties it or leaves half a text behind. Callers can thus keep using their string
  // after a refusal.
  std::string out = "prefix";
  auto w = xexpr_to_json(unary_chain(128), out);
  ASSERT_FALSE(w);
  EXPECT_NE(w.error().message.find("127"), std::string::npos);
  EXPECT_EQ(out, "prefix");  // nothing of the refused text is left

  // Arrays and objects count alike, in members a variant passes over too.
  auto with_note = [](int levels) {
    // The object itself is the first level and the brackets add levels - 1. For 127 that means 126
    // opening and 126 closing brackets. The argument must be at least 2, because with 1 the member
    // would have no value and the text would be refused as malformed.
    return R"({"x":"str","s":"a","note":)" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
  };
  // The note is no field of str and its content is thrown away, yet its depth is still limited.
  // Skipping a member must therefore count levels just as reading one does.
  EXPECT_TRUE(xexpr_from_json(with_note(127)));
  EXPECT_FALSE(xexpr_from_json(with_note(128)));

  // A lambda's statements count: lambda { eval { lambda ... } }.
  XExpr nested = XExpr::Ref{0};
  // The bare reference counts as one level. Each round then adds the lambda object, its body array
  // and the statement object, so the count runs 1, 4, 7 and so on; 42 rounds give 1 + 42 * 3 =
  // 127.
  int levels = 1;
  while (levels + 3 <= 127) {
    // {"x":"lambda","params":[],"body":[{"stmt":"eval","expr":E}]} adds 3.
    nested = XExpr::Lambda{{}, {Stmt::Eval{std::move(nested)}}, {}, 0};
    levels += 3;
  }
  out.clear();
  // Confirms that steps of three land exactly on the limit. Should the limit or the layout of a
  // lambda change, this fails first and shows that the construction, not the writer, needs another
  // look.
  ASSERT_EQ(levels, 127);
  ASSERT_TRUE(xexpr_to_json(nested, out));
  EXPECT_TRUE(xexpr_from_json(out));
  // One more lambda around the same value makes 130 levels, past the limit.
  XExpr over = XExpr::Lambda{{}, {Stmt::Eval{nested}}, {}, 0};
  out.clear();
  EXPECT_FALSE(xexpr_to_json(over, out));
}

// ---- exact written texts ------------------------------------------------------------

const VarRef LOCAL1{{}, VarSlot::Local{1, VarLetter::Short}};

// Pins the spelling byte for byte, including key order, which a round trip cannot do because the
// reader takes keys in any order. Texts stored earlier depend on these forms, so a changed row
// means a changed format.
TEST(IrJsonWrite, Texts) {
  // Holds the outcome of writing, not the value, so one table can mix values of different types.
  // The results are computed while the table is built, and a refusal is noticed later, in the
  // loop.
  struct Case {
    Result<std::string> text;
    std::string_view want;
  };
  // Absence and emptiness are kept apart: an unset "on" or "otherwise" leaves its key out, while
  // on 0 is written as 0 and an empty "otherwise" as []. A lambda is different, since an empty
  // body and an unset value are left out but index is written even when 0. A false "form" is left
  // out too. Floats keep a fraction, so 100 becomes 100.0. Bytes become lowercase hex, so 1F A0
  // gives 1fa0. Control characters are escaped, whereas a slash and non-ASCII characters stand as
  // they are.
  const Case cases[] = {
      {ir_to_json_text(VarRef{{}, VarSlot::Local{3, VarLetter::Float}}),
       R"({"var":{"slot":"local","index":3,"letter":"float"}})"},
      {ir_to_json_text(VarRef{2, VarSlot::Local{12, VarLetter::Short}}),
       R"({"on":2,"var":{"slot":"local","index":12,"letter":"short"}})"},
      {ir_to_json_text(VarRef{{}, VarSlot::Global{5}}), R"({"var":{"slot":"global","global":5}})"},
      {ir_to_json_text(VarRef{0, VarSlot::Global{1}}), R"({"on":0,"var":{"slot":"global","global":1}})"},
      {ir_to_json_text(Call{{}, 4, false, {}}), R"({"opcode":4,"has_params":false,"args":[]})"},
      {ir_to_json_text(Call{0, 4, true, {Arg::FormatVars{}}}),
       R"({"on":0,"opcode":4,"has_params":true,"args":[{"kind":"format_vars","value":[]}]})"},
      {ir_to_json_text(Arg(Arg::Raw{{0x1F, 0xA0}})), R"({"kind":"raw","value":"1fa0"})"},
      {ir_to_json_text(Arg(Arg::Axis{U'Y'})), R"({"kind":"axis","value":"Y"})"},
      {ir_to_json_text(Arg(Arg::Int{-7})), R"({"kind":"int","value":-7})"},
      {ir_to_json_text(XCall{{}, FuncId::Name{"f"}, {}}), R"({"func":{"by":"name","id":"f"},"args":[]})"},
      {ir_to_json_text(XCall{XExpr(XExpr::Ref{1}), FuncId::Opcode{9}, {XExpr::Enum{2}}}),
       R"({"on":{"x":"ref","r":1},"func":{"by":"opcode","id":9},"args":[{"x":"enum","code":2}]})"},
      {ir_to_json_text(XExpr(XExpr::Num{1.5, "1.5"})), R"({"x":"num","value":1.5,"text":"1.5"})"},
      {ir_to_json_text(XExpr(XExpr::Num{100, "100"})), R"({"x":"num","value":100.0,"text":"100"})"},
      {ir_to_json_text(XExpr(XExpr::Var{{{}, VarSlot::Local{2, VarLetter::Float}}, true})),
       R"({"x":"var","var":{"var":{"slot":"local","index":2,"letter":"float"}},"form":true})"},
      {ir_to_json_text(XExpr(XExpr::Var{LOCAL1, false})),
       R"({"x":"var","var":{"var":{"slot":"local","index":1,"letter":"short"}}})"},
      {ir_to_json_text(XExpr(XExpr::Binary{XOp::Add, XExpr::Ref{1}, XExpr::Num{2.5, "2.5"}})),
       R"({"x":"binary","op":"add","l":{"x":"ref","r":1},"r":{"x":"num","value":2.5,"text":"2.5"}})"},
      {ir_to_json_text(XExpr(XExpr::Lambda{{LOCAL1}, {}, XExpr(XExpr::Str{"a"}), 3})),
       R"({"x":"lambda","params":[{"var":{"slot":"local","index":1,"letter":"short"}}],"value":{"x":"str","s":"a"},"index":3})"},
      {ir_to_json_text(XExpr(XExpr::Lambda{})), R"({"x":"lambda","params":[],"index":0})"},
      {ir_to_json_text(XExpr(XExpr::Lambda{{}, {Stmt::Return{}}, {}, 1})),
       R"({"x":"lambda","params":[],"body":[{"stmt":"return"}],"index":1})"},
      {ir_to_json_text(XExpr(XExpr::Str{"\"\\\t\x01"})), R"({"x":"str","s":"\"\\\t\u0001"})"},
      {ir_to_json_text(XExpr(XExpr::Str{"\xC3\xA9/"})), "{\"x\":\"str\",\"s\":\"\xC3\xA9/\"}"},
      {ir_to_json_text(XExpr(XExpr::Axis{U'\u20ac'})), "{\"x\":\"axis\",\"c\":\"\xE2\x82\xAC\"}"},
      {ir_to_json_text(Token(Token::Raw{{0x20, 0x41}})), R"({"t":"raw","bytes":"2041"})"},
      {ir_to_json_text(Token(Token::Raw{})), R"({"t":"raw","bytes":""})"},
      {ir_to_json_text(Token(Token::Op{Op::Add})), R"({"t":"op","op":"add"})"},
      {ir_to_json_text(Stmt(Stmt::Label{-5})), R"({"stmt":"label","n":-5})"},
      {ir_to_json_text(Stmt(Stmt::Raw{0x1D, {0x00, 0xAB}})), R"({"stmt":"raw","opcode":29,"body":"00ab"})"},
      {ir_to_json_text(Stmt(Stmt::If{{Arm{{Token::Ref{3}}, {Stmt::Break{}}}}, std::vector<Stmt>{}})),
       R"({"stmt":"if","arms":[{"cond":[{"t":"ref","r":3}],"body":[{"stmt":"break"}]}],"otherwise":[]})"},
      {ir_to_json_text(Stmt(Stmt::If{})), R"({"stmt":"if","arms":[]})"},
      {ir_to_json_text(Stmt(Stmt::Unmatched{Marker::ElseIf, 2, std::vector<Token>{Token::Ref{1}}})),
       R"({"stmt":"unmatched","marker":"else_if","skip":2,"cond":[{"t":"ref","r":1}]})"},
      {ir_to_json_text(Stmt(Stmt::Unmatched{Marker::EndIf, {}, {}})), R"({"stmt":"unmatched","marker":"end_if"})"},
      {ir_to_json_text(Stmt(Stmt::ForEach{{XExpr::Ref{1}, XExpr::Ref{2}}, {}})),
       R"({"stmt":"for_each","head":{"var":{"x":"ref","r":1},"source":{"x":"ref","r":2}},"body":[]})"},
      {ir_to_json_text(std::vector<Stmt>{}), "[]"},
      {ir_to_json_text(ScriptBody{true, {ScriptBlock{7, {}, {}}}, {}}),
       R"({"script_name":true,"blocks":[{"event":7,"body":[]}],"top":[]})"},
  };
  for (const auto& c : cases) {
    // Has to come before the dereference below. The wanted text identifies the row, since a
    // refused value has no text of its own to show.
    ASSERT_TRUE(c.text) << c.want;
    EXPECT_EQ(*c.text, c.want);
  }
}

// ---- reading: accepted forms --------------------------------------------------------

using Reread = Result<std::string> (*)(std::string_view);

// Reads a text and writes the value back.
template <class T>
Result<std::string> reread(std::string_view text) {
  // A refusal leaves through ZIZ_TRY with its error as it came, and that message is what the
  // refusal table compares. Writing the value again brings different spellings to one form, so a
  // row can give its expectation as plain text.
  auto v = ZIZ_TRY(ir_from_json<T>(text));
  return ir_to_json_text(v);
}
// Goes through the whole-text function instead of ir_from_json<XExpr>. The two differ in what they
// accept: {"x":1,"s":"a"} is refused here but read as a str by the generic reader.
Result<std::string> reread_top(std::string_view text) {
  auto v = ZIZ_TRY(xexpr_from_json(text));
  return ir_to_json_text(v);
}
// The head has a whole-text function of its own, whose errors carry a place even when they arise
// in a nested field.
Result<std::string> reread_head(std::string_view text) {
  auto v = ZIZ_TRY(xforeach_from_json(text));
  return ir_to_json_text(v);
}

// Tables store plain function pointers, so readers of different types fit in one column. Each
// constant fixes one type, and a row names the reader it exercises.
constexpr Reread TOP = reread_top;  // a whole text (tag must be a name)
// Positions count from 0 in the order of the names listed in the errors: num is 0 and str is 1, so
// tag 1 means str. There are 12 names, so 11 is the last position and 12 is refused.
constexpr Reread EXPR = reread<XExpr>;  // an expression inside another value
// A statement tag given as a number follows the same rule: label is the tenth name, so both [9,3]
// and {"stmt":9,"n":3} read as label 3. A variant without fields takes an array holding its tag
// and nothing more.
constexpr Reread STMT = reread<Stmt>;
// A list has to be an array. A single statement object is refused and not taken as a list of one.
constexpr Reread STMTS = reread<std::vector<Stmt>>;
constexpr Reread TOKEN = reread<Token>;
// In the array form a leading "on" needs its place, written as null when unset. An empty array is
// reported as length 1, not 0: the missing "on" passes as unset and is counted, and the missing
// "var" is what fails.
constexpr Reread VREF = reread<VarRef>;
// null and a missing key both mean no "on", whereas 0 is a real value and must be kept. Of the
// four members it is the one that may be left out.
constexpr Reread CALL = reread<Call>;
constexpr Reread XCALL = reread<XCall>;
// The tag and the value sit side by side and may come in either order, so a value that comes first
// has to be kept until the kind is known. A number may stand for the kind in the array form, where
// [1,2.5] is a float, but {"kind":1,"value":2} is refused. The array length counts the tag here:
// ["int",1,2] is reported as 3, while ["str","a","b"] is reported as 2 because an expression's tag
// is not counted.
constexpr Reread ARG = reread<Arg>;
// The tag decides the type of the id: "opcode" wants an integer from 0 to 65535 and "name" wants a
// string. It follows the same layout rules as an argument, with the keys by and id.
constexpr Reread FUNC = reread<FuncId>;
constexpr Reread ARM = reread<Arm>;
// Like TOP, this reads a whole text, and its errors name the place where reading stopped. The
// expressions inside it must also have their tags as names: position 3 for "var" is refused.
constexpr Reread HEAD = reread_head;
// A plain enumeration is a string or an object with one key whose value is null or {}. Unlike a
// tag, it cannot be given by position, so the number 4 as an operator is refused.
constexpr Reread XOPS = reread<XOp>;
constexpr Reread XASSIGN = reread<XAssign>;
// Expression operators and token operators are separate name sets that overlap in part: neg is
// known here but not to XOp, and pow is known to XOp but not here. Sharing one table would accept
// names that the value cannot hold.
constexpr Reread OPS = reread<Op>;
// With two names the error reads "expected `short` or `float`"; longer sets use "expected one of"
// and a list. Both wordings are fixed by the refusal table.
constexpr Reread LETTER = reread<VarLetter>;

// Serves both reading tables. The members are views and own nothing, so whatever they point to has
// to outlive the table; string literals do.
struct TextCase {
  Reread read;
  std::string_view in;
  std::string_view want;  // the text written back, or the error
};

// A macro and not a constant, because it is joined to neighbouring literals at compile time. The
// space before LOC in the rows is needed: written directly after a closing quote, the name would
// be taken as a literal suffix.
#define LOC R"({"var":{"slot":"local","index":1,"letter":"short"}})"

// Shows how much looser reading is than writing. Differences in key order, spacing, array form,
// hex case or unknown members vanish in the rewritten text, so many inputs lead to one output.
// Array forms may drop trailing optional fields, as ["lambda",[]] does, but values that carry
// meaning must survive: "otherwise":[] stays while "otherwise":null disappears.
TEST(IrJsonRead, AcceptedForms) {
  // Rows at the ends of ranges matter most when integer reading changes: 65535 for 16-bit fields,
  // -2147483648 for signed 32-bit ones, and -0, which is taken as 0. A float field accepts an
  // integer and rewrites it with a fraction, so 3 becomes 3.0.
  const TextCase cases[] = {
      // Keys in any order; the tag may come last; whitespace between tokens.
      {TOP, R"({"s":"a","x":"str"})", R"({"x":"str","s":"a"})"},
      {TOP, " \n\t{ \"x\" : \"str\" , \"s\" : \"a\" }\r\n", R"({"x":"str","s":"a"})"},
      // Members a variant lacks are passed over, whatever they hold.
      {TOP, R"({"x":"str","s":"a","note":[1,{"y":2}]})", R"({"x":"str","s":"a"})"},
      // Array forms.
      {TOP, R"(["str","a"])", R"({"x":"str","s":"a"})"},
      {TOP, R"(["binary","add",["ref",1],{"x":"ref","r":2}])",
       R"({"x":"binary","op":"add","l":{"x":"ref","r":1},"r":{"x":"ref","r":2}})"},
      {TOP, R"(["var",)" LOC "]", R"({"x":"var","var":)" LOC "}"},
      {TOP, R"(["lambda",[]])", R"({"x":"lambda","params":[],"index":0})"},
      // A position in place of a tag, inside another value.
      {TOP, R"({"x":"unary","op":"neg","e":{"x":1,"s":"a"}})",
       R"({"x":"unary","op":"neg","e":{"x":"str","s":"a"}})"},
      {EXPR, R"({"x":1,"s":"a"})", R"({"x":"str","s":"a"})"},
      // Optional fields: missing, null, false.
      {TOP, R"({"x":"var","var":)" LOC R"(,"form":false})", R"({"x":"var","var":)" LOC "}"},
      {TOP, R"({"x":"lambda","params":[],"value":null})", R"({"x":"lambda","params":[],"index":0})"},
      {TOP, R"({"x":"num","value":3,"text":"3"})", R"({"x":"num","value":3.0,"text":"3"})"},
      {TOP, R"({"x":"num","value":-3,"text":"-3"})", R"({"x":"num","value":-3.0,"text":"-3"})"},
      {TOP, R"({"x":"num","value":1e400,"text":"x"})", ""},  // beyond the range: refused by nlohmann
      {TOP, R"({"x":"axis","c":"😀"})", R"({"x":"axis","c":"😀"})"},
      {TOP, R"({"x":"axis","c":"\u00e9"})", "{\"x\":\"axis\",\"c\":\"\xC3\xA9\"}"},
      // Plain enumerations as a one-member object.
      {TOP, R"({"x":"assign","op":{"add":null},"target":["ref",1],"value":["ref",2]})",
       R"({"x":"assign","op":"add","target":{"x":"ref","r":1},"value":{"x":"ref","r":2}})"},
      {XOPS, R"({"add":{}})", R"("add")"},
      {XASSIGN, R"("bit_and")", R"("bit_and")"},
      {OPS, R"({"neg":null})", R"("neg")"},
      {LETTER, R"({"float":{}})", R"("float")"},
      // Variable references and slots.
      {VREF, R"({"on":null,"var":{"slot":"global","global":1}})", R"({"var":{"slot":"global","global":1}})"},
      {VREF, R"({"on":0,"var":{"slot":"global","global":1}})", R"({"on":0,"var":{"slot":"global","global":1}})"},
      {VREF, R"({"var":{"letter":"short","index":3,"slot":"local"}})",
       R"({"var":{"slot":"local","index":3,"letter":"short"}})"},
      {VREF, R"({"var":{"slot":1,"global":7}})", R"({"var":{"slot":"global","global":7}})"},
      {VREF, R"({"var":{"slot":"global","global":7,"index":3,"note":"x"}})",
       R"({"var":{"slot":"global","global":7}})"},
      {VREF, R"([null,["local",3,"float"]])", R"({"var":{"slot":"local","index":3,"letter":"float"}})"},
      {VREF, R"({"var":{"slot":"local","index":65535,"letter":"short"}})",
       R"({"var":{"slot":"local","index":65535,"letter":"short"}})"},
      {VREF, R"({"var":{"slot":"local","index":-0,"letter":"short"}})",
       R"({"var":{"slot":"local","index":0,"letter":"short"}})"},
      // Calls and arguments.
      {CALL, R"({"args":[],"has_params":true,"opcode":7,"on":null})", R"({"opcode":7,"has_params":true,"args":[]})"},
      {CALL, R"([5,7,false,[]])", R"({"on":5,"opcode":7,"has_params":false,"args":[]})"},
      {ARG, R"({"value":5,"kind":"int","note":0})", R"({"kind":"int","value":5})"},
      {ARG, R"([1,2.5])", R"({"kind":"float","value":2.5})"},
      {ARG, R"(["raw","1FA0"])", R"({"kind":"raw","value":"1fa0"})"},
      {ARG, R"({"kind":{"axis":null},"value":"Q"})", R"({"kind":"axis","value":"Q"})"},
      {ARG, R"({"kind":"float","value":2})", R"({"kind":"float","value":2.0})"},
      {ARG, R"({"kind":"int","value":-2147483648})", R"({"kind":"int","value":-2147483648})"},
      {ARG, R"({"kind":"format_vars","value":[{"kind":"var","value":)" LOC "}]}",
       R"({"kind":"format_vars","value":[{"kind":"var","value":)" LOC "}]}"},
      {FUNC, R"({"id":"f","by":"name"})", R"({"by":"name","id":"f"})"},
      {FUNC, R"([0,65535])", R"({"by":"opcode","id":65535})"},
      {XCALL, R"({"on":null,"func":{"by":"opcode","id":1},"args":[]})", R"({"func":{"by":"opcode","id":1},"args":[]})"},
      {XCALL, R"([null,["name","f"],[["ref",1]]])", R"({"func":{"by":"name","id":"f"},"args":[{"x":"ref","r":1}]})"},
      // Tokens.
      {TOKEN, R"({"t":4,"op":"add"})", R"({"t":"op","op":"add"})"},
      {TOKEN, R"(["num",2,"2"])", R"({"t":"num","value":2.0,"text":"2"})"},
      {TOKEN, R"({"value":2,"text":"2","t":"num"})", R"({"t":"num","value":2.0,"text":"2"})"},
      {TOKEN, R"({"t":"ref","r":3,"note":true})", R"({"t":"ref","r":3})"},
      {TOKEN, R"({"t":"raw","bytes":"0A1f"})", R"({"t":"raw","bytes":"0a1f"})"},
      {TOKEN, R"({"t":"x","e":["enum",4]})", R"({"t":"x","e":{"x":"enum","code":4}})"},
      // Statements.
      {STMT, R"({"stmt":"return","n":1})", R"({"stmt":"return"})"},
      {STMT, R"(["return"])", R"({"stmt":"return"})"},
      {STMT, R"({"n":3,"stmt":"label"})", R"({"stmt":"label","n":3})"},
      {STMT, R"([9,3])", R"({"stmt":"label","n":3})"},
      {STMT, R"({"stmt":9,"n":3})", R"({"stmt":"label","n":3})"},
      {STMT, R"({"stmt":"go_to","n":-2147483648})", R"({"stmt":"go_to","n":-2147483648})"},
      {STMT, R"({"stmt":"if","arms":[],"otherwise":null})", R"({"stmt":"if","arms":[]})"},
      {STMT, R"(["if",[[[],[]]]])", R"({"stmt":"if","arms":[{"cond":[],"body":[]}]})"},
      {STMT, R"(["if",[],[]])", R"({"stmt":"if","arms":[],"otherwise":[]})"},
      {STMT, R"(["unmatched","end_if"])", R"({"stmt":"unmatched","marker":"end_if"})"},
      {STMT, R"({"stmt":"unmatched","marker":{"else":null},"skip":null,"cond":null})",
       R"({"stmt":"unmatched","marker":"else"})"},
      {STMT, R"({"stmt":"unmatched","marker":"else_if","skip":65535,"cond":[]})",
       R"({"stmt":"unmatched","marker":"else_if","skip":65535,"cond":[]})"},
      {STMT, R"({"stmt":"raw","opcode":1,"body":"ABcd"})", R"({"stmt":"raw","opcode":1,"body":"abcd"})"},
      {STMT, R"({"stmt":"raw","opcode":1,"body":""})", R"({"stmt":"raw","opcode":1,"body":""})"},
      {STMT, R"({"stmt":"for_each","head":[["ref",1],["ref",2]],"body":[]})",
       R"({"stmt":"for_each","head":{"var":{"x":"ref","r":1},"source":{"x":"ref","r":2}},"body":[]})"},
      {STMTS, "[]", "[]"},
      {ARM, R"({"body":[],"cond":[],"x":0})", R"({"cond":[],"body":[]})"},
      {HEAD, R"({"source":{"x":"ref","r":2},"var":{"x":"ref","r":1}})",
       R"({"var":{"x":"ref","r":1},"source":{"x":"ref","r":2}})"},
      {HEAD, R"([["ref",1],["ref",2]])", R"({"var":{"x":"ref","r":1},"source":{"x":"ref","r":2}})"},
  };
  for (const auto& c : cases) {
    auto got = c.read(c.in);
    // An empty expectation marks a row that has to be refused, and its message is not compared.
    // Without the continue, the row would go on to the check that demands a value.
    if (c.want.empty()) {
      EXPECT_FALSE(got) << c.in;
      continue;
    }
    // A refused row ends the whole test, because there is no value to compare. A wrong text is
    // reported below and the loop goes on to the next row.
    ASSERT_TRUE(got) << c.in << "\n" << got.error().message;
    EXPECT_EQ(*got, c.want) << c.in;
  }
}

// ---- reading: refusals ----------------------------------------------------------------

constexpr std::string_view XEXPR_LIST =
    "one of `num`, `str`, `var`, `ref`, `enum`, `axis`, `call`, `unary`, `binary`, `member`, "
    "`assign`, `lambda`";

// Where a text has several things wrong, the rows fix which one is reported. Missing fields are
// named in field order, so a binary with nothing else lacks "op" first. A bad tag is reported
// before a repeated one. An integer field refuses 3.0 for its type even though the number is
// whole, and 65536 for its range, and the two messages start differently: "invalid type" and
// "invalid value".
TEST(IrJsonRead, Refusals) {
  // Built ahead of the table because a row keeps a mere view of its expected text; a string
  // formatted inside a row would be gone once the table was complete. Column 10 is the closing
  // quote of the tag: in {"x":"Str" the key fills columns 2 to 4, the colon 5, and the tag 6 to
  // 10.
  const std::string unknown_str =
      fmt::format("unknown variant `Str`, expected {} at line 1 column 10", XEXPR_LIST);
  // What the text itself holds (a whole text's tag, the for-each head) is
  // refused with the place where it stood; a variant's fields without one.
  const TextCase cases[] = {
      // Duplicates, also when the values agree.
      {TOP, R"({"x":"str","s":"a","s":"b"})", "duplicate field `s`"},
      {TOP, R"({"x":"str","x":"str","s":"a"})", "duplicate field `x` at line 1 column 14"},
      {TOP, R"({"x":"ref","r":1,"r":1})", "duplicate field `r`"},
      {VREF, R"({"on":1,"on":1,"var":{"slot":"global","global":1}})", "duplicate field `on`"},
      {VREF, R"({"var":{"slot":"global","slot":"global","global":1}})", "duplicate field `slot`"},
      {ARG, R"({"kind":"int","value":5,"kind":"int"})", "duplicate field `kind`"},
      {ARG, R"({"value":5,"value":5,"kind":"int"})", "duplicate field `value`"},
      // An argument's or a function id's value is read once its tag and it
      // have both come: a value its kind refuses fails before a key repeated
      // after them.
      {ARG, R"({"kind":"int","value":"x","kind":"int"})", "invalid type: string \"x\", expected i32"},
      {ARG, R"({"value":"x","kind":"int","value":5})", "invalid type: string \"x\", expected i32"},
      {XCALL, R"({"func":{"by":"name","id":5,"by":"name"},"args":[]})", "invalid type: integer `5`, expected a string"},
      {STMT, R"({"stmt":"set","target":)" LOC R"(,"expr":[],"expr":[]})", "duplicate field `expr`"},
      // Missing fields: the first in field order is named.
      {TOP, R"({"x":"str"})", "missing field `s`"},
      {TOP, "{}", "missing field `x` at line 1 column 2"},
      {TOP, "[]", "missing field `x` at line 1 column 2"},
      {TOP, R"({"x":"num"})", "missing field `value`"},
      {TOP, R"({"x":"num","value":1})", "missing field `text`"},
      {TOP, R"({"x":"binary"})", "missing field `op`"},
      {TOP, R"({"x":"binary","op":"add","l":["ref",1]})", "missing field `r`"},
      {TOP, R"({"x":"lambda"})", "missing field `params`"},
      {VREF, R"({"on":1})", "missing field `var`"},
      {VREF, R"({"var":{"slot":"local","index":3}})", "missing field `letter`"},
      {VREF, R"({"var":{"slot":"local"}})", "missing field `index`"},
      {VREF, R"({"var":{"index":3}})", "missing field `slot`"},
      {CALL, R"({"opcode":1,"args":[]})", "missing field `has_params`"},
      {CALL, R"({"has_params":true})", "missing field `opcode`"},
      {ARG, R"({"kind":"int"})", "missing field `value`"},
      {ARG, R"({"value":5})", "missing field `kind`"},
      {ARG, R"({})", "missing field `kind`"},
      {XCALL, R"({"args":[]})", "missing field `func`"},
      {XCALL, R"({"func":["opcode",1]})", "missing field `args`"},
      {STMT, R"({"stmt":"set"})", "missing field `target`"},
      {STMT, R"({})", "missing field `stmt`"},
      {STMT, R"([])", "missing field `stmt`"},
      {TOKEN, R"({"t":"num","value":1})", "missing field `text`"},
      {TOKEN, R"({"t":"num"})", "missing field `value`"},
      {HEAD, R"({"var":{"x":"ref","r":1}})", "missing field `source` at line 1 column 25"},
      // Wrong kinds of value.
      {TOP, R"("str")", "invalid type: string \"str\", expected internally tagged enum XExpr at line 1 column 5"},
      {TOP, "3", "invalid type: integer `3`, expected internally tagged enum XExpr at line 1 column 1"},
      {TOP, "true", "invalid type: boolean `true`, expected internally tagged enum XExpr at line 1 column 4"},
      {TOP, "null", "invalid type: null, expected internally tagged enum XExpr at line 1 column 4"},
      {TOP, R"({"x":1,"s":"a"})", "invalid type: integer `1`, expected variant identifier at line 1 column 6"},
      {TOP, R"({"x":null,"s":"a"})", "invalid type: null, expected variant identifier at line 1 column 9"},
      {EXPR, R"({"x":-1,"s":"a"})", "invalid type: integer `-1`, expected variant identifier"},
      {TOP, R"({"x":"ref","r":1.0})", "invalid type: floating point `1.0`, expected u16"},
      {TOP, R"({"x":"ref","r":"1"})", "invalid type: string \"1\", expected u16"},
      {TOP, R"({"x":"var","var":)" LOC R"(,"form":1})", "invalid type: integer `1`, expected a boolean"},
      {TOP, R"({"x":"var","var":)" LOC R"(,"form":null})", "invalid type: null, expected a boolean"},
      {TOP, R"({"x":"lambda","params":[],"body":null})", "invalid type: null, expected a sequence"},
      {TOP, R"({"x":"lambda","params":{}})", "invalid type: map, expected a sequence"},
      {TOP, R"({"x":"str","s":5})", "invalid type: integer `5`, expected a string"},
      {TOP, R"({"x":"axis","c":5})", "invalid type: integer `5`, expected a character"},
      {TOP, R"({"x":"binary","op":4,"l":["ref",1],"r":["ref",1]})",
       "invalid type: integer `4`, expected string or map"},
      {XOPS, R"({"add":1})", "invalid type: integer `1`, expected unit"},
      {XOPS, R"({"add":[]})", "invalid type: sequence, expected unit"},
      {XOPS, "{}", "invalid value: map, expected map with a single key"},
      {XOPS, R"({"add":null,"sub":null})", "invalid value: map, expected map with a single key"},
      {LETTER, "1", "invalid type: integer `1`, expected string or map"},
      {STMT, R"("return")", "invalid type: string \"return\", expected internally tagged enum Stmt"},
      {STMT, R"({"stmt":"unmatched","marker":1})", "invalid type: integer `1`, expected string or map"},
      {TOKEN, "5", "invalid type: integer `5`, expected internally tagged enum Token"},
      {VREF, R"("v")", "invalid type: string \"v\", expected struct VarRef"},
      {VREF, R"({"var":5})", "invalid type: integer `5`, expected internally tagged enum VarSlot"},
      {CALL, "1", "invalid type: integer `1`, expected struct Call"},
      {CALL, R"({"opcode":1,"has_params":1,"args":[]})", "invalid type: integer `1`, expected a boolean"},
      {XCALL, "true", "invalid type: boolean `true`, expected struct XCall"},
      {ARG, R"("int")", "invalid type: string \"int\", expected adjacently tagged enum Arg"},
      {ARG, R"({"kind":1,"value":2})", "invalid type: integer `1`, expected string or map"},
      {ARG, R"({"kind":"float","value":null})", "invalid type: null, expected f64"},
      {ARG, R"({"kind":"string","value":1})", "invalid type: integer `1`, expected a string"},
      {FUNC, "1", "invalid type: integer `1`, expected adjacently tagged enum FuncId"},
      {ARM, R"("a")", "invalid type: string \"a\", expected struct Arm"},
      {HEAD, R"("a")", "invalid type: string \"a\", expected struct XForEach at line 1 column 3"},
      {STMTS, R"({"stmt":"return"})", "invalid type: map, expected a sequence"},
      // An integer field given a float, whatever its value.
      {VREF, R"({"var":{"slot":"local","index":3.0,"letter":"short"}})",
       "invalid type: floating point `3.0`, expected u16"},
      {STMT, R"({"stmt":"unmatched","marker":"else","skip":1.0})",
       "invalid type: floating point `1.0`, expected u16"},
      {STMT, R"({"stmt":"label","n":3e0})", "invalid type: floating point `3.0`, expected i32"},
      {TOP, R"({"x":"lambda","params":[],"index":1.5})", "invalid type: floating point `1.5`, expected u32"},
      // Values out of range.
      {TOP, R"({"x":"ref","r":65536})", "invalid value: integer `65536`, expected u16"},
      {VREF, R"({"var":{"slot":"local","index":-1,"letter":"short"}})", "invalid value: integer `-1`, expected u16"},
      {TOP, R"({"x":"lambda","params":[],"index":-1})", "invalid value: integer `-1`, expected u32"},
      {TOP, R"({"x":"lambda","params":[],"index":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {STMT, R"({"stmt":"label","n":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {ARG, R"({"kind":"int","value":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {ARG, R"({"kind":"ref","value":-1})", "invalid value: integer `-1`, expected u16"},
      {CALL, R"({"opcode":65536,"has_params":true,"args":[]})", "invalid value: integer `65536`, expected u16"},
      {TOP, R"({"x":"axis","c":"XY"})", "invalid value: string \"XY\", expected a character"},
      {TOP, R"({"x":"axis","c":""})", "invalid value: string \"\", expected a character"},
      {ARG, R"({"kind":"axis","value":"XY"})", "invalid value: string \"XY\", expected a character"},
      {EXPR, R"({"x":12,"s":"a"})", "invalid value: integer `12`, expected variant index 0 <= i < 12"},
      {STMT, R"({"stmt":14})", "invalid value: integer `14`, expected variant index 0 <= i < 14"},
      {TOKEN, R"({"t":7})", "invalid value: integer `7`, expected variant index 0 <= i < 7"},
      {VREF, R"({"var":{"slot":2}})", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {ARG, R"([10,1])", "invalid value: integer `10`, expected variant index 0 <= i < 10"},
      {FUNC, R"([2,1])", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      // Unknown names: compared exactly, each type with its own names.
      {TOP, R"({"x":"Str","s":"a"})", unknown_str},
      {TOP, R"({"x":"binary","op":"neg","l":["ref",1],"r":["ref",1]})",
       "unknown variant `neg`, expected one of `or`, `and`, `slice`, `pair`, `eq`, `ne`, `gt`, `lt`, "
       "`ge`, `le`, `bit_or`, `bit_and`, `shl`, `shr`, `add`, `sub`, `mul`, `div`, `mod`, `pow`, "
       "`subscript`"},
      {TOKEN, R"({"t":"op","op":"pow"})",
       "unknown variant `pow`, expected one of `eq`, `ne`, `lt`, `le`, `gt`, `ge`, `and`, `or`, `add`, "
       "`sub`, `mul`, `div`, `mod`, `neg`"},
      {TOKEN, R"({"t":"Num"})", "unknown variant `Num`, expected one of `num`, `var`, `ref`, `call`, `op`, `x`, `raw`"},
      {STMT, R"({"stmt":"goto","n":1})",
       "unknown variant `goto`, expected one of `set`, `if`, `return`, `call`, `unmatched`, `let`, "
       "`eval`, `while`, `for_each`, `label`, `go_to`, `break`, `continue`, `raw`"},
      {STMT, R"(["unmatched","endif"])", "unknown variant `endif`, expected one of `else`, `else_if`, `end_if`"},
      {VREF, R"({"var":{"slot":"Local","index":1,"letter":"short"}})",
       "unknown variant `Local`, expected `local` or `global`"},
      {LETTER, R"("int")", "unknown variant `int`, expected `short` or `float`"},
      {ARG, R"({"kind":"long","value":1})",
       "unknown variant `long`, expected one of `int`, `float`, `ref`, `var`, `enum`, `axis`, `string`, "
       "`format_vars`, `int32`, `raw`"},
      {FUNC, R"({"by":"index","id":1})", "unknown variant `index`, expected `opcode` or `name`"},
      {TOP, R"({"x":"assign","op":"neg","target":["ref",1],"value":["ref",1]})",
       "unknown variant `neg`, expected one of `set`, `add`, `sub`, `mul`, `div`, `pow`, `bit_or`, "
       "`bit_and`, `mod`"},
      {TOP, R"({"x":"unary","op":"set","e":["ref",1]})",
       "unknown variant `set`, expected one of `neg`, `stringize`, `numericize`, `unbox`, `box`, `not`"},
      // Array forms of the wrong length.
      {TOP, R"(["str"])", "invalid length 0, expected struct variant XExpr::Str with 1 element"},
      {TOP, R"(["str","a","b"])", "invalid length 2, expected 1 element in sequence"},
      {TOP, R"(["num",1.5])", "invalid length 1, expected struct variant XExpr::Num with 2 elements"},
      {VREF, "[]", "invalid length 1, expected struct VarRef with 2 elements"},
      {VREF, "[null]", "invalid length 1, expected struct VarRef with 2 elements"},
      {VREF, R"([null,["local",3,"float",0]])", "invalid length 3, expected 2 elements in sequence"},
      {VREF, R"([null,["local",3]])", "invalid length 1, expected struct variant VarSlot::Local with 2 elements"},
      {VREF, R"([null,["global",3,4]])", "invalid length 2, expected 1 element in sequence"},
      {VREF, R"([1,["global",3],5])", "invalid length 3, expected 2 elements in sequence"},
      {CALL, "[]", "invalid length 1, expected struct Call with 4 elements"},
      {CALL, "[1,2,true]", "invalid length 3, expected struct Call with 4 elements"},
      {XCALL, "[null]", "invalid length 1, expected struct XCall with 3 elements"},
      {ARG, "[]", "invalid length 0, expected adjacently tagged enum Arg"},
      {ARG, R"(["int"])", "invalid length 1, expected adjacently tagged enum Arg"},
      {ARG, R"(["int",1,2])", "invalid length 3, expected 2 elements in sequence"},
      {TOKEN, R"(["num",2])", "invalid length 1, expected struct variant Token::Num with 2 elements"},
      {TOKEN, R"(["ref",1,2])", "invalid length 2, expected 1 element in sequence"},
      {STMT, R"(["return",1])", "invalid length 1, expected 0 elements in sequence"},
      {STMT, R"(["unmatched"])", "invalid length 0, expected struct variant Stmt::Unmatched with 3 elements"},
      {STMT, R"(["if"])", "invalid length 0, expected struct variant Stmt::If with 2 elements"},
      {ARM, R"([[]])", "invalid length 1, expected struct Arm with 2 elements"},
      {HEAD, R"([["ref",1]])", "invalid length 1, expected struct XForEach with 2 elements at line 1 column 11"},
      {HEAD, R"([["ref",1],["ref",2],3])", "trailing characters at line 1 column 22"},
      // Byte strings.
      {TOKEN, R"({"t":"raw","bytes":"0ab"})", "odd hex length"},
      {TOKEN, R"({"t":"raw","bytes":"0g"})", "invalid digit found in string"},
      {STMT, R"({"stmt":"raw","opcode":1,"body":"gg00"})", "invalid digit found in string"},
      {STMT, R"({"stmt":"raw","opcode":1,"body":"+1"})", "invalid digit found in string"},
      {STMT, R"({"stmt":"raw","opcode":1,"body":"\u00e9"})", "invalid digit found in string"},
      {STMT, R"({"stmt":"raw","opcode":1,"body":1})", "invalid type: integer `1`, expected a string"},
      {ARG, R"({"kind":"raw","value":"abc"})", "odd hex length"},
      // A position stands for a tag only inside another value.
      {HEAD, R"({"var":{"x":3,"r":1},"source":{"x":"ref","r":2}})",
       "invalid type: integer `3`, expected variant identifier at line 1 column 13"},
      // Places: lines from 1, byte columns; a whole text's tag is judged
      // where it stands, before a second tag.
      {TOP, "{\"s\":\"a\",\n \"x\":\"Str\"}", "unknown variant `Str`, expected one of `num`, `str`, `var`, "
       "`ref`, `enum`, `axis`, `call`, `unary`, `binary`, `member`, `assign`, `lambda` at line 2 column 10"},
      {TOP, R"({"x":"bogus","x":"str"})", "unknown variant `bogus`, expected one of `num`, `str`, `var`, "
       "`ref`, `enum`, `axis`, `call`, `unary`, `binary`, `member`, `assign`, `lambda` at line 1 column 12"},
      {TOP, R"(["str",5])", "invalid type: integer `5`, expected a string"},
      // Inside the head, a field's refusal takes the place of the field.
      {HEAD, R"({"var":{"x":"ref","r":"1"},"source":{"x":"ref","r":2}})",
       "invalid type: string \"1\", expected u16 at line 1 column 26"},
      {HEAD, R"([["ref",1],{"x":"str"}])", "missing field `s` at line 1 column 22"},
      {HEAD, R"({"var":["ref",1],"var":["ref",1]})", "duplicate field `var` at line 1 column 22"},
  };
  // Columns in the expected messages count bytes from 1 and point at the last byte of the
  // offending token. In {"x":"str","x":"str","s":"a"} the second key ends at column 14, and that
  // is where the duplicate is reported. An extra element in the for-each head is met as trailing
  // text at column 22, where the same excess in a VarRef is an invalid length.
  for (const auto& c : cases) {
    auto got = c.read(c.in);
    // The value is dereferenced in the message alone, and that is evaluated when the check fails,
    // which is just when a value exists.
    ASSERT_FALSE(got) << c.in << " read as " << *got;
    // The complete message is compared, with its place or its lack of one. Changing the wording,
    // the order of checks or the point where a place is added will show up in this table.
    EXPECT_EQ(got.error().message, c.want) << c.in;
  }
}

// These texts fail as JSON before any question of fields arises. Their wording is left open and
// only the presence of a place is asked for, in contrast to the table of refusals.
TEST(IrJsonRead, MalformedTextsAreRefusedWithTheirPlace) {
  // The texts are an empty input, blanks alone, text after the value, a second value, a missing
  // closing brace, single quotes, a leading byte order mark and a trailing comma. The empty input
  // must give a place as well, though it has no character to point at.
  const std::string_view texts[] = {"", "   ", R"({"x":"str","s":"a"} x)", R"({"x":"str","s":"a"}{})",
                                    R"({"x":"str","s":"a")", R"({"x":"str",'s':"a"})",
                                    "\xEF\xBB\xBF{\"x\":\"str\",\"s\":\"a\"}",
                                    R"({"x":"str","s":"a",})"};
  for (auto t : texts) {
    auto got = xexpr_from_json(t);
    ASSERT_FALSE(got) << t;
    EXPECT_NE(got.error().message.find(" at line "), std::string::npos) << got.error().message;
  }
  // A NUL byte after the expression is text after it like any other.
  const std::string with_nul("{\"x\":\"str\",\"s\":\"a\"}\0junk", 24);
  // The string was built with an explicit length of 24: 19 bytes of expression, the NUL and 4
  // letters. Without the length it would end at the NUL and the text would be accepted. The NUL is
  // the twentieth byte, hence column 20.
  auto nul = xexpr_from_json(with_nul);
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error().message, "trailing characters at line 1 column 20");
  // A line break starts the column count again. On the second line "s":"a"} fills columns 1 to 8
  // and a space takes 9, so the question mark stands at column 10. The space is passed over and
  // the place names the first byte that does not belong.
  auto got = xexpr_from_json("{\"x\":\"str\",\n\"s\":\"a\"} ?");
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().message.find("at line 2 column 10"), std::string::npos) << got.error().message;
}

}  // namespace
}  // namespace ziz::script
