/*
 * Tests the snapshot readers of compiled scripts by writing values with the test writers, reading
 * the bytes back and comparing. Fixture values go through bytes_of into the body_ helpers, which
 * wrap one node in a small unit body, so the statement around a node counts towards its nesting
 * level. Hand-written byte strings pin the layout and the exact refusal messages, and generated
 * chains probe the depth limit from both sides. The fixture tables must list their elements in
 * variant order, because the round trips lean on them for coverage. The last test covers the
 * lookup of a script by form id.
 */
#include "ziz/snap/script_ir.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "testing/random_unit.hpp"
#include "testing/snap_gamedata_writer.hpp"
#include "testing/snap_script_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::script;
using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Does the reading itself, for readers that take a SnapReader; outcome_of below serves results
// that a body_ helper has already produced.
std::string outcome(const Bytes& in, auto&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

// `front` is taken by value, so the caller's prefix is copied and then extended while `back` stays
// untouched.
Bytes joined(Bytes front, const Bytes& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// Nodes are read as the game data reads them: inside a unit body, whose
// top-level statement list (no script name, no blocks before it) holds the
// node, itself or in a statement of one field. That statement is the first
// of the 127 levels a node may open.
Result<std::vector<Stmt>> body_top(const Bytes& list) {
  // `list` must begin with its own statement count: the two zeros in front stand only for the
  // script-name flag and the block count.
  auto body = read_all(joined({0, 0}, list), read_unit_body);
  if (!body) return std::unexpected(std::move(body.error()));
  return std::move(body->top);
}
Result<Stmt> body_stmt(const Bytes& stmt) {
  auto top = body_top(joined({1}, stmt));
  if (!top) return std::unexpected(std::move(top.error()));
  // The count put in front is 1, so a list that was read without error has a first element.
  return std::move(top->front());
}
// Eval of the expression.
Result<XExpr> body_xexpr(const Bytes& expr) {
  auto s = body_stmt(joined({6}, expr));
  if (!s) return std::unexpected(std::move(s.error()));
  // Tag 6 was written ahead of the expression, so the statement holds an Eval. If the variant
  // order changed, std::get would throw here instead of giving a wrong node.
  return std::move(std::get<Stmt::Eval>(s->v).expr);
}
// Set of global 0 to the one token.
Result<Token> body_token(const Bytes& token) {
  // The prefix is Set's tag 0, a 0 for no reference, slot variant 1 for Global, slot index 0, and
  // a count of one token.
  auto s = body_stmt(joined({0, 0, 1, 0, 1}, token));
  if (!s) return std::unexpected(std::move(s.error()));
  return std::move(std::get<Stmt::Set>(s->v).expr.front());
}
// A call of opcode 0 with the one argument.
Result<Arg> body_arg(const Bytes& arg) {
  // The prefix is Call's tag 3, a 0 for no reference, opcode 0, a flag byte that is true, and a
  // count of one argument.
  auto s = body_stmt(joined({3, 0, 0, 1, 1}, arg));
  if (!s) return std::unexpected(std::move(s.error()));
  return std::move(std::get<Stmt::Call>(s->v).call.args.front());
}

// Turns a finished result into one string, so that success and each kind of refusal can be
// compared with a single EXPECT_EQ.
template <class R>
std::string outcome_of(const R& res) {
  return res ? "ok" : res.error().message;
}

// Wraps one alternative as a whole expression, which the operand fields of Unary, Binary, Member
// and Assign take.
template <class A>
XExpr x(A a) {
  return XExpr(std::move(a));
}

// `write` is called as write(writer, value), the shape shared by the testing::write_ functions
// that the tests pass in.
template <class T, class F>
Bytes bytes_of(const T& v, F&& write) {
  SnapWriter w;
  write(w, v);
  return w.take();
}

// One of every variant of every node kind, each in its variant's slot.
std::vector<Arg> every_arg() {
  // The position of each element is its variant index. The values sit on edges: the string has 4
  // characters in 5 bytes, so a length counted in characters would cut it short, and FormatVars
  // holds another FormatVars, so the argument reader has to recurse.
  return {
      Arg::Int{-7},
      Arg::Float{2.5},
      Arg::Ref{3},
      Arg::Var{VarRef{std::uint16_t{2}, VarSlot::Local{4, VarLetter::Float}}},
      Arg::Enum{0xFFFF},
      Arg::Axis{U'Z'},
      Arg::String{"Caf\xC3\xA9"},
      Arg::FormatVars{{Arg::Int{1}, Arg::FormatVars{{Arg::Ref{9}}}}},
      Arg::Int32{std::numeric_limits<std::int32_t>::min()},
      Arg::Raw{{0x00, 0xFF, 0x1D}},
  };
}

// Carries the whole argument table, so the token and statement fixtures that use it also test
// arguments inside calls.
Call sample_call() { return Call{std::uint16_t{1}, 0x1021, true, every_arg()}; }

// The order of the returned list is the variant order, with the lambda last at index 11. Lambda
// and call are built beforehand because they have nested fields of their own.
std::vector<XExpr> every_xexpr() {
  XExpr::Lambda lambda;
  lambda.params = {VarRef{std::nullopt, VarSlot::Global{1}}, VarRef{std::uint16_t{0}, VarSlot::Local{0, VarLetter::Short}}};
  lambda.body = {Stmt::Return{}};
  lambda.value = XExpr(XExpr::Ref{1});
  lambda.index = 0xFFFFFFFF;
  XCall call;
  call.on = XExpr(XExpr::Ref{2});
  call.func = FuncId::Name{"ar_Size"};
  // A number keeps its spelling beside its value: "-.5" and "-0.5" name the same double, so the
  // text cannot be rebuilt from the value and has to be stored.
  call.args = {XExpr::Str{""}, XExpr::Num{-0.5, "-.5"}};
  return {
      XExpr::Num{1e300, "1e300"},
      XExpr::Str{"hello"},
      XExpr::Var{VarRef{std::nullopt, VarSlot::Local{7, VarLetter::Short}}, true},
      XExpr::Ref{65535},
      XExpr::Enum{12},
      XExpr::Axis{U'\U0010FFFF'},
      XExpr::Call{call},
      XExpr::Unary{XUnary::Not, x(XExpr::Ref{1})},
      XExpr::Binary{XOp::Subscript, x(XExpr::Ref{1}),
                    x(XExpr::Call{XCall{std::nullopt, FuncId::Opcode{0x1000}, {}}})},
      XExpr::Member{x(XExpr::Ref{1}), "key"},
      XExpr::Assign{XAssign::Mod, x(XExpr::Var{}), x(XExpr::Enum{3})},
      lambda,
  };
}

// Element 5 puts an expression inside a token, the step by which token lists and expression trees
// nest in each other.
std::vector<Token> every_token() {
  return {
      Token::Num{3.0, "3"},
      Token::Var{VarRef{std::uint16_t{5}, VarSlot::Global{6}}},
      Token::Ref{4},
      Token::Call{sample_call()},
      Token::Op{Op::Neg},
      Token::X{XExpr::Member{x(XExpr::Str{"a"}), "b"}},
      Token::Raw{{0x20, 0x21}},
  };
}

std::vector<Stmt> every_stmt() {
  Stmt::If if_;
  if_.arms = {Arm{every_token(), {Stmt::Break{}}}, Arm{{}, {}}};
  // A present but empty else is not the same as no else. This value keeps the two apart in the
  // round trip, as the second, wholly empty arm does for zero counts.
  if_.otherwise = std::vector<Stmt>{};
  return {
      Stmt::Set{VarRef{std::nullopt, VarSlot::Local{1, VarLetter::Float}}, every_token()},
      if_,
      Stmt::Return{},
      Stmt::Call{sample_call()},
      Stmt::Unmatched{Marker::ElseIf, std::uint16_t{12}, std::vector<Token>{Token::Op{Op::Eq}}},
      Stmt::Let{XExpr::Assign{XAssign::Set, x(XExpr::Var{}), x(XExpr::Str{"x"})}},
      Stmt::Eval{XExpr::Call{XCall{std::nullopt, FuncId::Name{"Print"}, {}}}},
      Stmt::While{XExpr::Ref{1}, {Stmt::Continue{}}},
      Stmt::ForEach{XForEach{XExpr::Var{}, XExpr::Ref{2}}, {Stmt::Break{}}},
      Stmt::Label{-1},
      Stmt::GoTo{std::numeric_limits<std::int32_t>::max()},
      Stmt::Break{},
      Stmt::Continue{},
      Stmt::Raw{0x0010, {1, 2, 3}},
  };
}

// Fills the header and body with edge values, such as the largest 64-bit number, and with both
// forms of a block: one with a parameter list and one without. Owner and kind can hold one
// alternative at a time, so the others are tested separately in EveryVariantRoundTrips.
CompiledScript every_variant_script() {
  CompiledScript s;
  s.header.unit_name = "MyQuestScript";
  s.header.owner = UnitOwner::Other{"SR", 0, 3};
  s.header.kind = ScriptKind::Kind3{65535};
  s.header.numbers = {1, 0, 0xFFFFFFFF, 7};
  s.header.vars = {VarDecl{0, "a", VarType::Int{}}, VarDecl{1, "b", VarType::FloatOrRef{}},
                   VarDecl{0xFFFFFFFF, "c", VarType::Other{"array_var"}}};
  s.header.refs = {RefSlot::Form{0x14}, RefSlot::Local{2}, RefSlot::Unmapped{0xFF000001}};
  s.header.flag = true;
  s.header.compiled = {0x1D, 0x00, 0x00, 0x00};
  s.header.source = "scn MyQuestScript";
  s.body.script_name = true;
  s.body.blocks = {ScriptBlock{0, std::vector<Arg>{every_arg()}, every_stmt()},
                   ScriptBlock{7, std::nullopt, {}}};
  s.body.top = {Stmt::Let{XExpr::Lambda{}}};
  // Puts each expression kind at top level as well, after the empty lambda, so both statement
  // lists of the body are filled.
  for (const XExpr& e : every_xexpr()) s.body.top.push_back(Stmt::Eval{e});
  s.number = std::numeric_limits<std::uint64_t>::max();
  // CompiledScript's equality compares the text behind this pointer, so a script read back with
  // its own copy of the name still counts as equal. A null on one side only makes the two unequal.
  s.display_name = std::make_shared<const std::string>("MyQuestScript");
  return s;
}

TEST(ScriptIr, FixturesHoldEveryVariant) {
  // The round trips below rely on these tables holding each variant in order.
  const auto a = every_arg();
  const auto e = every_xexpr();
  const auto t = every_token();
  const auto s = every_stmt();
  // The sizes are asserted first, so the index loops run only on complete tables. A variant added
  // to the IR without a fixture element fails here rather than going untested.
  ASSERT_EQ(a.size(), ARG_NAMES.size());
  ASSERT_EQ(e.size(), XEXPR_NAMES.size());
  ASSERT_EQ(t.size(), TOKEN_NAMES.size());
  ASSERT_EQ(s.size(), STMT_NAMES.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].v.index(), i);
  for (std::size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].v.index(), i);
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].v.index(), i);
  for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].v.index(), i);
}

// Nodes travel through a unit body, while owners, kinds and the whole script go straight to their
// own readers. A failure prints the variant index, which is also the position in the fixture
// table.
TEST(ScriptIr, EveryVariantRoundTrips) {
  for (const Arg& v : every_arg()) {
    EXPECT_EQ(body_arg(bytes_of(v, testing::write_arg)).value(), v) << v.v.index();
  }
  for (const XExpr& v : every_xexpr()) {
    EXPECT_EQ(body_xexpr(bytes_of(v, testing::write_xexpr)).value(), v) << v.v.index();
  }
  for (const Token& v : every_token()) {
    EXPECT_EQ(body_token(bytes_of(v, testing::write_token)).value(), v) << v.v.index();
  }
  for (const Stmt& v : every_stmt()) {
    EXPECT_EQ(body_stmt(bytes_of(v, testing::write_stmt)).value(), v) << v.v.index();
  }
  const std::vector<UnitOwner> owners = {
      UnitOwner::Script{0x0001ABCD},
      UnitOwner::QuestStage{0x10, -1, 0xFFFFFFFF},
      UnitOwner::DialogueResult{0x20, true},
      UnitOwner::Package{0x30, PackageEvent::Change},
      UnitOwner::TerminalItem{0x40, 2},
      UnitOwner::PerkEntry{0x50, 3},
      UnitOwner::Patrol{0x60},
      UnitOwner::Other{"SCPT", 0, 0},
  };
  for (const UnitOwner& o : owners) {
    EXPECT_EQ(read_all(bytes_of(o, testing::write_unit_owner), read_unit_owner).value(), o);
  }
  for (const ScriptKind& k : {ScriptKind(ScriptKind::Kind0{}), ScriptKind(ScriptKind::Kind1{}),
                              ScriptKind(ScriptKind::Kind2{}), ScriptKind(ScriptKind::Kind3{9})}) {
    EXPECT_EQ(read_all(bytes_of(k, testing::write_script_kind), read_script_kind).value(), k);
  }
  const CompiledScript script = every_variant_script();
  const Bytes bytes = bytes_of(script, testing::write_compiled_script);
  auto back = read_all(bytes, read_compiled_script);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, script);
  EXPECT_EQ(testing::truncation_fault(bytes, read_compiled_script), std::nullopt);
}

TEST(ScriptIr, RandomUnitsRoundTrip) {
  // The seed is printed with a failure, so the unit that broke can be generated again on its own.
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    const CompiledScript script = testing::random_compiled_script(seed, {.max_depth = 6});
    auto back = read_all(bytes_of(script, testing::write_compiled_script), read_compiled_script);
    ASSERT_TRUE(back) << "seed " << seed << ": " << back.error().message;
    ASSERT_EQ(*back, script) << "seed " << seed;
  }
}

TEST(ScriptIr, FloatsKeepTheirBits) {
  // A NaN with bits set in its low half. NaN compares unequal even to itself, so operator== could
  // not confirm the round trip; the bit patterns are compared instead. The quiet bit is set, which
  // keeps plain copies from altering the value.
  const double nan = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'DEAD'BEEF});
  auto e = body_xexpr(bytes_of(XExpr(XExpr::Num{nan, "nan"}), testing::write_xexpr));
  ASSERT_TRUE(e);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<XExpr::Num>(e->v).value), 0x7FF8'0000'DEAD'BEEFu);
  // Negative zero equals positive zero under ==, so only the sign bit shows whether it survived.
  auto a = body_arg(bytes_of(Arg(Arg::Float{-0.0}), testing::write_arg));
  ASSERT_TRUE(a);
  EXPECT_TRUE(std::signbit(std::get<Arg::Float>(a->v).value));
}

// Byte layouts as the cook tool writes them.
TEST(ScriptIr, ByteLayouts) {
  // Binary Add, left Num 0.0 with empty text, right Ref 5.
  auto add = body_xexpr(Bytes{8, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5});
  // After tag 8 and operator 14 come ten zeros: the Num tag, the eight bytes of the double, and
  // the length of the empty text. Tag 3 with 5 is the right operand.
  ASSERT_TRUE(add) << add.error().message;
  EXPECT_EQ(*add, XExpr(XExpr::Binary{XOp::Add, x(XExpr::Num{0.0, ""}), x(XExpr::Ref{5})}));

  // An empty lambda takes four bytes after its tag.
  EXPECT_EQ(body_xexpr(Bytes{11, 0, 0, 0, 0}).value(), XExpr(XExpr::Lambda{}));

  // Any nonzero byte is true or present.
  auto var = body_xexpr(Bytes{2, 2, 7, 0, 1, 0, 0x80});
  // Read in order: tag 2, presence byte 2, reference 7, slot variant 0 for Local, index 1, letter
  // 0 for Short, and 0x80 as the closing flag.
  ASSERT_TRUE(var);
  EXPECT_EQ(*var, XExpr(XExpr::Var{VarRef{std::uint16_t{7}, VarSlot::Local{1, VarLetter::Short}}, true}));
  // Here 0 means no reference, 0x21 is the opcode, 7 reads as a true flag, and the last 0 is the
  // argument count.
  auto call = body_stmt(Bytes{3, 0, 0x21, 7, 0});
  ASSERT_TRUE(call);
  EXPECT_EQ(*call, Stmt(Stmt::Call{Call{std::nullopt, 0x21, true, {}}}));

  // One empty arm and a present, empty else.
  auto if_ = body_stmt(Bytes{1, 1, 0, 0, 1, 0});
  // The bytes are tag 1, one arm, no condition tokens, no arm statements, presence byte 1 for the
  // else, and a count of 0 inside it.
  ASSERT_TRUE(if_);
  const auto& s = std::get<Stmt::If>(if_->v);
  ASSERT_EQ(s.arms.size(), 1u);
  // Must stop the test on failure, because the next line dereferences the optional.
  ASSERT_TRUE(s.otherwise.has_value());
  EXPECT_TRUE(s.otherwise->empty());

  EXPECT_EQ(body_stmt(Bytes{4, 2, 0, 0}).value(), Stmt(Stmt::Unmatched{Marker::EndIf}));
  // Signed numbers are zigzag coded: an even n stands for n/2 and an odd n for -(n+1)/2, so 1 is
  // -1.
  EXPECT_EQ(body_stmt(Bytes{9, 1}).value(), Stmt(Stmt::Label{-1}));
  // Axis: the low 32 bits of the varint; 2^32 + 0x41 is 'A'.
  EXPECT_EQ(body_arg(Bytes{5, 0xC1, 0x80, 0x80, 0x80, 0x10}).value(), Arg(Arg::Axis{U'A'}));
  // Zigzag 4,294,967,294 is i32 max.
  EXPECT_EQ(body_arg(Bytes{0, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F}).value(),
            Arg(Arg::Int{std::numeric_limits<std::int32_t>::max()}));

  // A unit with nothing declared ends its description with 0, 0, 0, 0, 0.
  UnitHeader h;
  h.owner = UnitOwner::Script{0};
  const Bytes head = bytes_of(h, testing::write_unit_header);
  // Guards the subtraction below, which would step before the start of a shorter vector.
  ASSERT_GE(head.size(), 5u);
  EXPECT_EQ(Bytes(head.end() - 5, head.end()), (Bytes{0, 0, 0, 0, 0}));
  // Quest stage: zigzag 1 is -1; a huge stage varint has no range test.
  auto stage = read_all(Bytes{1, 0x10, 1, 0}, read_unit_owner);
  ASSERT_TRUE(stage);
  EXPECT_EQ(std::get<UnitOwner::QuestStage>(stage->v).stage, -1);
  // The ten-byte varint encodes 2^63, far beyond 32 bits, and is still accepted for the stage. The
  // field after it is narrower and does refuse large values, as the "quest stage entry" case in
  // Refusals shows.
  EXPECT_TRUE(read_all(Bytes{1, 0x10, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0}, read_unit_owner));

  // A block with presence byte 0 has no parameters (not an empty list).
  auto body = read_all(Bytes{0x02, 1, 5, 0, 0, 0}, read_unit_body);
  // The bytes are a true script-name flag (0x02), one block, event 5, no parameters, no block
  // statements and no top-level statements.
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->script_name);
  ASSERT_EQ(body->blocks.size(), 1u);
  EXPECT_EQ(body->blocks[0].event, 5);
  EXPECT_FALSE(body->blocks[0].params.has_value());
}

TEST(ScriptIr, Refusals) {
  using Reader = std::function<std::string(const Bytes&)>;
  // For readers that work on a bare SnapReader, where the case's bytes are the whole input.
  auto with = [](auto read) -> Reader { return [read](const Bytes& b) { return outcome(b, read); }; };
  // For the body_ helpers, which put their own prefix before the case's bytes. Offsets in error
  // messages therefore include that prefix.
  auto in_body = [](auto read) -> Reader { return [read](const Bytes& b) { return outcome_of(read(b)); }; };
  const Reader xexpr = in_body(body_xexpr), stmt = in_body(body_stmt), token = in_body(body_token),
               arg = in_body(body_arg), owner = with(read_unit_owner), kind = with(read_script_kind),
               var = with(read_var_decl), ref = with(read_ref_slot), stmts = in_body(body_top);
  struct Case {
    const char* what;
    // Refers to one of the Reader variables above, which live as long as the table. A lambda
    // written directly into a case would be bound as a temporary instead.
    const Reader& read;
    Bytes in;
    std::string error;
  };
  // Varints store 7 bits per byte, lowest first. 0x80 0x80 0x04 is 4 * 2^14 = 65,536, one past
  // u16. Four 0x80 and 0x10 make 2^32, one past u32; read as zigzag that is 2^31, one past i32.
  // For the axes, 0x80 0xB0 0x03 is 0xD800, the first surrogate, and 0x80 0x80 0xC4 0x00 is
  // 0x110000.
  const Case cases[] = {
      {"expression tag", xexpr, {12}, "XExpr: no variant 12"},
      {"statement tag", stmt, {14}, "Stmt: no variant 14"},
      {"token tag", token, {7}, "Token: no variant 7"},
      {"argument tag", arg, {10}, "Arg: no variant 10"},
      // Refused before any operand is read.
      {"unary operator", xexpr, {7, 6}, "XUnary: no variant 6"},
      {"binary operator", xexpr, {8, 21}, "XOp: no variant 21"},
      {"assignment operator", xexpr, {10, 9}, "XAssign: no variant 9"},
      {"token operator", token, {4, 14}, "Op: no variant 14"},
      {"function id", xexpr, {6, 0, 2}, "FuncId: no variant 2"},
      {"marker", stmt, {4, 3}, "Marker: no variant 3"},
      // The letter's own text, not the slot's.
      {"var letter", token, {1, 0, 0, 5, 2}, "VarLetter: no variant 2"},
      {"var slot", token, {1, 0, 2}, "VarSlot: no variant 2"},
      {"slot number", token, {1, 1, 0x80, 0x80, 0x04, 1, 0}, "out of range for u16"},
      {"surrogate axis", xexpr, {5, 0x80, 0xB0, 0x03}, "bad char"},
      {"axis past U+10FFFF", arg, {5, 0x80, 0x80, 0xC4, 0x00}, "bad char"},
      {"int argument", arg, {0, 0x80, 0x80, 0x80, 0x80, 0x10}, "out of range for i32"},
      {"goto", stmt, {10, 0x80, 0x80, 0x80, 0x80, 0x10}, "out of range for i32"},
      {"raw opcode", stmt, {13, 0x80, 0x80, 0x04, 0}, "out of range for u16"},
      {"lambda index", xexpr, {11, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x10}, "out of range for u32"},
      {"owner tag", owner, {8}, "UnitOwner: no variant 8"},
      {"package event", owner, {3, 0, 3}, "PackageEvent: no variant 3"},
      {"quest stage entry", owner, {1, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x10}, "out of range for u32"},
      {"kind tag", kind, {4}, "ScriptKind: no variant 4"},
      {"kind number", kind, {3, 0x80, 0x80, 0x04}, "out of range for u16"},
      {"var type", var, {0, 0, 3}, "VarType: no variant 3"},
      {"ref slot tag", ref, {3, 0}, "RefSlot: no variant 3"},
      {"ref slot payload", ref, {0, 0x80, 0x80, 0x80, 0x80, 0x10}, "out of range for u32"},
      // The count claims more statements than the data holds.
      {"statement count", stmts, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 2, 2}, "1 bytes past the end at 9"},
      {"bad UTF-8 key", xexpr, {9, 3, 1, 1, 0xFF}, "bad UTF-8"},
  };
  // In the statement-count case offset 9 is made up of the 2 prefix bytes from body_top, 5 bytes
  // of count and 2 Return statements. The read fails on the tag of the third statement, not on the
  // count itself.
  for (const Case& c : cases) EXPECT_EQ(c.read(c.in), c.error) << c.what;
}

// ---- nesting ------------------------------------------------------------------------

// `levels` nodes of one kind nested in a chain, in bytes.
Bytes unary_chain(int levels) {
  SnapWriter w;
  // Starts at 1 because the closing Ref is a level too: 126 levels are 125 operators and one Ref.
  for (int i = 1; i < levels; ++i) w.variant(7).variant(0);  // Unary Neg
  w.variant(3).u16(1);                                       // Ref 1
  return w.take();
}
Bytes format_vars_chain(int levels) {
  SnapWriter w;
  // Each FormatVars holds exactly one argument, so the chain never branches, and the Int at the
  // end is its last level.
  for (int i = 1; i < levels; ++i) w.variant(7).count(1);
  w.variant(0).i32(0);
  return w.take();
}
// Expression, statement and token levels in turn: Lambda > If > arm
// condition Token X > Call f(...) > the next group, ending in a unary chain.
Bytes mixed_chain(int levels) {
  // A group opens four levels and the tail takes the rest, at least one. For 126 levels that is 31
  // groups and a tail of 2; for 127 it is 31 groups and a tail of 3.
  const int groups = (levels - 1) / 4;
  SnapWriter w;
  for (int g = 0; g < groups; ++g) {
    w.variant(11).count(0).count(1);                               // Lambda: no params, one statement
    w.variant(1).count(1).count(1);                                // If: one arm, one condition token
    w.variant(5);                                                  // Token X
    w.variant(6).present(false).variant(1).string("f").count(1);  // Call f, one argument
  }
  Bytes out = w.take();
  // The innermost call's argument. The fields still owed by the enclosing nodes can only follow
  // once it is complete.
  const Bytes tail = unary_chain(levels - 4 * groups);
  out.insert(out.end(), tail.begin(), tail.end());
  // Per group: empty arm body, no else, no lambda value, lambda index 0.
  for (int g = 0; g < groups; ++g) out.insert(out.end(), {0, 0, 0, 0});
  return out;
}

TEST(ScriptIr, NestingStopsAt127Levels) {
  const std::string too_deep = "script IR nested deeper than 127 levels";
  struct Case {
    const char* what;
    std::function<Bytes(int)> build;
    std::function<std::string(const Bytes&)> read;
  };
  // The statement that holds the chain is level 1: the chain may open 126.
  const Case cases[] = {
      {"expressions", unary_chain, [](const Bytes& b) { return outcome_of(body_xexpr(b)); }},
      {"format variables", format_vars_chain, [](const Bytes& b) { return outcome_of(body_arg(b)); }},
      {"expressions, statements and tokens", mixed_chain,
       [](const Bytes& b) { return outcome_of(body_xexpr(b)); }},
  };
  // With the statement on top, a chain of 126 reaches level 127 and is read, while 127 would need
  // level 128. Only the front of the message is compared, which leaves open what the reader adds
  // after it.
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(c.build(126)), "ok") << c.what;
    const std::string deeper = c.read(c.build(127));
    EXPECT_EQ(deeper.substr(0, too_deep.size()), too_deep) << c.what << ": " << deeper;
  }
}

TEST(ScriptIr, TokensAndUnitBodiesCountLevels) {
  // Token X > expression chain, below the statement that holds the token.
  auto token_chain = [](int levels) {
    // Tag 5 is the token that holds an expression. It takes one level itself, so the expression
    // chain gets one fewer.
    Bytes out{5};
    Bytes e = unary_chain(levels - 1);
    out.insert(out.end(), e.begin(), e.end());
    return out;
  };
  EXPECT_EQ(outcome_of(body_token(token_chain(126))), "ok");  // below its statement
  EXPECT_NE(outcome_of(body_token(token_chain(127))), "ok");
  // A block's statements are level 1 of the unit body.
  auto body_chain = [](int levels) {
    SnapWriter w;
    // Writes no script name, one block with event 0 and no parameters, and one Eval statement
    // whose expression is appended next.
    w.boolean(false).count(1).u16(0).present(false).count(1).variant(6);  // Eval
    Bytes out = w.take();
    Bytes e = unary_chain(levels - 1);
    out.insert(out.end(), e.begin(), e.end());
    out.push_back(0);  // no top-level statements
    return out;
  };
  // The limit is 127 here, not 126, because body_chain already counts the Eval statement among its
  // levels.
  EXPECT_EQ(outcome(body_chain(127), read_unit_body), "ok");
  EXPECT_NE(outcome(body_chain(128), read_unit_body), "ok");
}

TEST(ScriptIr, LevelsCloseAfterEachNode) {
  // Two siblings each 127 levels deep: a level not given back would refuse the second.
  SnapWriter w;
  w.count(2);
  Bytes out = w.take();
  for (int i = 0; i < 2; ++i) {
    out.push_back(6);  // Eval
    // The Eval around it is level 1, so each sibling goes exactly to the limit.
    Bytes e = unary_chain(126);
    out.insert(out.end(), e.begin(), e.end());
  }
  EXPECT_EQ(outcome_of(body_top(out)), "ok");
}

TEST(ScriptIr, HostileNestingFailsWithoutExhaustingTheStack) {
  // A million nested unary operators, then the data ends.
  Bytes deep;
  // The reader has to refuse at level 128, long before it could reach the missing operand. Finding
  // the depth message, and not one about the end of the data, shows which check stopped it.
  for (int i = 0; i < 1'000'000; ++i) deep.insert(deep.end(), {7, 0});
  EXPECT_NE(outcome_of(body_xexpr(deep)).find("nested deeper than 127"), std::string::npos);
  Bytes args;
  for (int i = 0; i < 1'000'000; ++i) args.insert(args.end(), {7, 1});
  EXPECT_NE(outcome_of(body_arg(args)).find("nested deeper than 127"), std::string::npos);
}

// ---- script positions ----------------------------------------------------------------

TEST(ScriptIr, IndexedScriptsStayInsideTheList) {
  std::vector<CompiledScript> scripts(2);
  scripts[1].header.unit_name = "second";
  // The values are positions in a list of two: 1 and 0 are valid, 2 equals the size, and the
  // largest 64-bit number would wrap to a small one if anything were added to it before the bounds
  // test.
  const HashMap<std::uint32_t, std::uint64_t> index = {
      {0x100, 1}, {0x200, 2}, {0x300, std::numeric_limits<std::uint64_t>::max()}, {0x400, 0}};
  ASSERT_NE(indexed_script(scripts, index, 0x100), nullptr);
  EXPECT_EQ(indexed_script(scripts, index, 0x100)->header.unit_name, "second");
  EXPECT_EQ(indexed_script(scripts, index, 0x400), &scripts[0]);
  EXPECT_EQ(indexed_script(scripts, index, 0x200), nullptr);  // one past the end
  EXPECT_EQ(indexed_script(scripts, index, 0x300), nullptr);
  EXPECT_EQ(indexed_script(scripts, index, 0x500), nullptr);  // not indexed
  // Position 0 is stored for this form, yet an empty list has no element 0, so the position is
  // tested against the list passed in.
  EXPECT_EQ(indexed_script({}, index, 0x400), nullptr);
}

}  // namespace
}  // namespace ziz::snap
