/*
 * Checks the bytecode decoder in two ways. IR statements are written to bytes, decoded, and
 * compared as trees and as printed lines; records that break the rules are built field by field,
 * and the tree, findings and counts they give are compared. Decoding and printing share one
 * library fixture, and the printed texts also rest on the VARS and REFS tables. The indexes in the
 * findings count records in byte order from 0, with Begin, End, EndIf and loop ends included, so a
 * record added to an input shifts the index of the findings after it.
 */
#include "ziz/script/decode/decoder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/bytecode_writer.hpp"
#include "testing/ir_shorthand.hpp"
#include "testing/script_fixture.hpp"
#include "ziz/script/decode/format.hpp"
#include "ziz/script/print.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using namespace testing::ir;
using testing::ByteWriter;
using testing::BytecodeWriter;
using testing::Bytes;
namespace sop = testing::script_op;
namespace op_ = bytecode;

// Uses the same library fixture that print_context hands to the printer, so an opcode is decoded
// and named from one table.
DecodedScript decode(const Bytes& b) { return decode_bytecode(b, testing::script_fixture()); }

// Codes keep the order in which the findings were added, repeats included. The ElementsAre checks
// therefore also fix the reporting order, for example if_open_at_end before block_length_mismatch.
std::vector<std::string> codes(const DecodedScript& d) {
  std::vector<std::string> out;
  for (const auto& x : d.diagnostics) out.push_back(x.code);
  return out;
}

Bytes body_of(std::initializer_list<std::uint8_t> b) { return Bytes(b); }

// The unit the printed texts name things from.
const std::vector<VarDecl> VARS = {{1, "count", VarType::Int{}}, {2, "", VarType::Int{}},
                                   {3, "ratio", VarType::FloatOrRef{}}};
// Reference numbers in the IR count from 1 into this table. Ref{4} reaches 0x0001F00D, Ref{2}
// reaches local 3 and prints as ratio, and reference 3 is the unmapped slot, printed with a
// leading question mark as ?0xAB000001. Reordering the slots changes the expected texts in
// kind_cases.
const std::vector<RefSlot> REFS = {RefSlot::Form{0x14}, RefSlot::Local{3}, RefSlot::Unmapped{0xAB000001},
                                   RefSlot::Form{0x0001F00D}};

PrintContext print_context() {
  PrintContext ctx;
  ctx.vars = VARS;
  ctx.refs = REFS;
  ctx.library = &testing::script_fixture();
  // Printing local(1, VarLetter::Short, 4) first turns reference 4 into form 0x0001F00D through
  // REFS, then asks this callback for variable 1 and gets stage_done, which gives
  // 0x0001F00D.stage_done. Other pairs have no name here.
  ctx.remote_names = [](std::uint32_t form, std::uint16_t var) -> std::optional<std::string> {
    if (form == 0x0001F00D && var == 1) return "stage_done";
    return std::nullopt;
  };
  return ctx;
}

// Gives one string per printed line, without indentation: the nested_if case comes out as the six
// lines if 1, if 2, return, endif, return, endif.
std::vector<std::string> lines_of(const Stmt& s) {
  std::vector<std::string> lines;
  print_stmt_lines(print_context(), s, lines);
  return lines;
}

// ---- every statement kind, written from IR, decoded back and printed ---------------

struct KindCase {
  const char* name;
  // Both the input to the writer and the expected result, so it has to be in the exact form the
  // decoder produces, variable letters and number texts included.
  Stmt stmt;
  std::vector<std::string> printed;
};

// Some cases differ only slightly and must stay apart. An If whose else is an empty vector prints
// an else line, while nullopt prints none. A call with false as its last argument has no parameter
// block, while call_empty_count has a block that holds no arguments; neither prints an argument,
// so the tree comparison is what tells these forms apart.
std::vector<KindCase> kind_cases() {
  XExpr plus_one = XExpr::Binary{XOp::Add, xvar(local(3, VarLetter::Float)), xnum(1, "1")};
  return {
      {"set_local", set(local(1), {num("5")}), {"set count to 5"}},
      {"set_float_expression", set(local(3, VarLetter::Float), {var(local(2)), num("2.5"), op(Op::Mul)}),
       {"set ratio to s2 2.5 *"}},
      {"set_remote", set(local(1, VarLetter::Short, 4), {num("1")}), {"set 0x0001F00D.stage_done to 1"}},
      {"set_global", set(global(1), {Token::Ref{4}, var(global(1)), op(Op::Add)}),
       {"set 0x00000014 to 0x0001F00D 0x00000014 +"}},
      {"set_extended_token", set(local(1), {Token::X{XExpr::Binary{XOp::Add, xnum(1, "1"), xnum(2, "2")}}}),
       {"set count to eval (1 + 2)"}},
      {"if_chain",
       Stmt::If{{Arm{{var(local(1)), num("1"), op(Op::Eq)}, {Stmt::Return{}}},
                 Arm{{num("0")}, {set(local(2), {num("3")})}}},
                std::vector<Stmt>{call_stmt(sop::DISABLE, {}, std::nullopt, false)}},
       {"if count 1 ==", "return", "elseif 0", "set s2 to 3", "else", "Disable", "endif"}},
      {"if_empty_else_and_call_token",
       Stmt::If{{Arm{{Token::Call{call(sop::GET_DISTANCE, {Arg::Ref{4}}, 1)}, num("100"), op(Op::Gt)}, {}}},
                std::vector<Stmt>{}},
       {"if 0x00000014.GetDistance(0x0001F00D) 100 >", "else", "endif"}},
      {"nested_if",
       Stmt::If{{Arm{{num("1")}, {Stmt::If{{Arm{{num("2")}, {Stmt::Return{}}}}, std::nullopt}, Stmt::Return{}}}},
                std::nullopt},
       {"if 1", "if 2", "return", "endif", "return", "endif"}},
      {"return", Stmt::Return{}, {"return"}},
      {"call_on_reference_enum", call_stmt(sop::GET_ACTOR_VALUE, {Arg::Enum{16}}, 1),
       {"0x00000014.GetActorValue Health"}},
      {"call_axis", call_stmt(sop::GET_POS, {Arg::Axis{U'Y'}}), {"GetPos y"}},
      {"call_enum_member_with_space", call_stmt(sop::PLAY_GROUP, {Arg::Enum{30}, Arg::Int{1}}),
       {"PlayGroup \"Jump Start\" 1"}},
      {"call_string_format_vars",
       call_stmt(sop::MESSAGE_BOX, {Arg::String{"Score: %g é"}, Arg::FormatVars{{Arg::Var{local(1)}}}}),
       {"MessageBox \"Score: %g é\" count"}},
      {"call_trailer",
       call_stmt(sop::SHOW_MESSAGE, {Arg::Ref{4},
                                     Arg::FormatVars{{Arg::Var{local(1, VarLetter::Short, 4)}, Arg::Var{global(1)}}},
                                     Arg::Int32{0}}),
       {"ShowMessage 0x0001F00D 0x0001F00D.stage_done 0x00000014"}},
      {"call_trailer_int32_shown", call_stmt(sop::SET_TIMER, {Arg::Int32{-3}}), {"SetTimer -3"}},
      {"call_float_and_ref_var", call_stmt(sop::SET_STAGE, {Arg::Ref{2}, Arg::Float{0.25}}),
       {"SetStage ratio 0.25"}},
      {"call_without_params", call_stmt(sop::DISABLE, {}, 3, false), {"?0xAB000001.Disable"}},
      {"call_empty_count", call_stmt(sop::GET_VERSION, {}), {"GetNVSEVersion"}},
      {"let", Stmt::Let{XExpr::Assign{XAssign::Set, xvar(local(3, VarLetter::Float)), plus_one}},
       {"let (ratio := (ratio + 1))"}},
      {"eval", Stmt::Eval{XExpr::Call{XCall{std::nullopt, FuncId::Opcode{sop::PRINT_C}, {XExpr::Str{"hi\n"}}}}},
       {"eval printc(\"hi\\n\")"}},
      {"while",
       Stmt::While{XExpr::Binary{XOp::Lt, xvar(local(1)), xnum(10, "10")}, {Stmt::Break{}, Stmt::Continue{}}},
       {"while (count < 10)", "break", "continue", "loop"}},
      {"for_each",
       Stmt::ForEach{XForEach{xvar(local(2)), xvar(local(3, VarLetter::Float))}, {set(local(1), {num("0")})}},
       {"foreach s2 <- ratio", "set count to 0", "loop"}},
      {"if_inside_loop",
       Stmt::While{xnum(1, "1"), {Stmt::If{{Arm{{num("1")}, {Stmt::Break{}}}}, std::nullopt}}},
       {"while 1", "if 1", "break", "endif", "loop"}},
      {"label", Stmt::Label{7}, {"label 7"}},
      {"go_to", Stmt::GoTo{-1}, {"goto -1"}},
      {"break", Stmt::Break{}, {"break"}},
      {"continue", Stmt::Continue{}, {"continue"}},
  };
}

TEST(DecodeBytecode, EveryStatementKindComesBackAndPrints) {
  for (const KindCase& c : kind_cases()) {
    SCOPED_TRACE(c.name);
    BytecodeWriter w;
    w.block(testing::script_block::GAME_MODE, std::nullopt, {c.stmt});
    DecodedScript d = decode(w.data());
    EXPECT_THAT(codes(d), ::testing::IsEmpty());
    ASSERT_EQ(d.blocks.size(), 1u);
    // Exactly one statement must come back, because the records for arms, EndIf and loop end fold
    // into the statement that opened them. The while case takes four records (head, break,
    // continue, loop end) and is still one entry in the body.
    ASSERT_EQ(d.blocks[0].body.size(), 1u);
    EXPECT_EQ(d.blocks[0].body[0], c.stmt);
    EXPECT_EQ(lines_of(d.blocks[0].body[0]), c.printed);
    // Unsigned counters, so a zero sum means each of the three is zero: no statement, token or
    // parameter was kept undecoded.
    EXPECT_EQ(d.counts.raw_statements + d.counts.raw_tokens + d.counts.raw_params, 0u);
  }
}

TEST(DecodeBytecode, WholeScriptRoundTripsThroughTheStoredBodyForm) {
  ScriptBody body;
  body.script_name = true;
  body.blocks.push_back({testing::script_block::GAME_MODE, std::nullopt, {set(local(1), {num("1")})}});
  body.blocks.push_back({testing::script_block::ON_ADD, std::vector<Arg>{Arg::Ref{1}},
                         {call_stmt(sop::ACTIVATE, {Arg::Ref{1}, Arg::Int{1}}, 4)}});
  // An empty parameter list is not the same as none. The first block has nullopt and this one a
  // list of zero arguments, and the last comparison of the test fails if the two are merged.
  body.blocks.push_back({testing::script_block::MENU_MODE, std::vector<Arg>{}, {}});
  // Loose statements are reported when a Begin follows them. This Return comes after the last
  // block, so no finding is expected for it.
  body.top = {Stmt::Return{}};
  const Bytes bytes = testing::write_script_body(body);

  DecodedScript d = decode(bytes);
  EXPECT_THAT(codes(d), ::testing::IsEmpty());
  EXPECT_TRUE(d.has_script_name);
  EXPECT_EQ(d.blocks[1].event, testing::script_block::ON_ADD);
  // Every record counts: ScriptName 1, the first block 3 (Begin, Set, End), the second 3, the
  // empty third 2 and the loose Return 1, which makes 10. The reference prefix on the Activate
  // call is part of that call's record and adds nothing.
  EXPECT_EQ(d.counts.statements, 10u);
  EXPECT_EQ(d.counts.calls, 1u);
  EXPECT_EQ(to_script_body(d), body);
}

TEST(DecodeBytecode, EmptyInput) {
  // Empty input equals a default DecodedScript, so it gives no finding either, not even one about
  // an unterminated block.
  DecodedScript d = decode({});
  EXPECT_EQ(d, DecodedScript{});
}

// ---- records -----------------------------------------------------------------------

TEST(DecodeBytecode, ReferencePrefixMarksACallWithoutParameters) {
  // All fields are little-endian u16: the prefix 0x001C, reference 5, opcode 0x100D, then body
  // length 0. A length of 0 means there is no parameter block, hence the false in the expected
  // call.
  DecodedScript d = decode(body_of({0x1C, 0x00, 0x05, 0x00, 0x0D, 0x10, 0x00, 0x00}));
  ASSERT_EQ(d.top.size(), 1u);
  EXPECT_EQ(d.top[0], call_stmt(0x100D, {}, 5, false));
  // 0x100D is missing from the table.
  EXPECT_THAT(codes(d), ::testing::ElementsAre("unknown_opcode"));
  // An opcode the table lacks costs a finding but not the statement: it is still a call with its
  // reference, not a Raw, and the message is just the opcode.
  EXPECT_EQ(d.diagnostics[0].message, "0x100D");
  EXPECT_EQ(d.counts.statements, 1u);
}

TEST(DecodeBytecode, TruncatedRecordsKeepAllTheirBytes) {
  struct Case {
    const char* name;
    Bytes input;
    std::size_t kept_from;  // the truncated record's first byte
    std::uint64_t statements;
  };
  // Each input stops at a different point: inside the four-byte header, inside the eight bytes
  // that a prefixed header takes, and inside a body whose stored length is 9 with one byte
  // present. In the last two a complete four-byte Return comes first, so the raw bytes start at
  // offset 4.
  const std::vector<Case> cases = {
      {"three_bytes", body_of({0x1E, 0x00, 0x00}), 0, 1},
      {"prefix_cut_short", body_of({0x1E, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x05, 0x00, 0x0D, 0x10}), 4, 2},
      {"body_past_the_end", body_of({0x1E, 0x00, 0x00, 0x00, 0x15, 0x00, 0x09, 0x00, 0x73}), 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedScript d = decode(c.input);
    EXPECT_EQ(d.counts.statements, c.statements);
    EXPECT_EQ(d.counts.raw_statements, 1u);
    ASSERT_FALSE(d.top.empty());
    // A truncated record is stored under 0xFFFF instead of its own opcode, and its bytes include
    // the header and any prefix. Other raw statements hold the body alone.
    EXPECT_EQ(d.top.back(), Stmt(Stmt::Raw{0xFFFF, Bytes(c.input.begin() + c.kept_from, c.input.end())}));
    ASSERT_EQ(d.diagnostics.size(), 1u);
    EXPECT_EQ(d.diagnostics[0].code, "raw_statement");
    EXPECT_EQ(d.diagnostics[0].message, "0xFFFF: truncated statement");
    EXPECT_EQ(d.diagnostics[0].index, c.statements - 1);
  }
}

// A record the rules refuse stays raw with its opcode and body, and the
// statements around it still decode.
TEST(DecodeBytecode, RefusedRecordsStayRawWithTheirReason) {
  struct Case {
    const char* name;
    std::uint16_t opcode;
    Bytes body;
    std::optional<std::uint16_t> ref;
    const char* reason;
  };
  auto text = [](std::string_view s) { return testing::bytes_of(s); };
  // The bodies are cut or altered at one field each. In set_expression_length, 'f', 1, 0 is a
  // complete target and the next u16 says 1 byte of expression while 2 follow; short_begin has 5
  // bytes where the event (2) and the block length (4) need 6. The last case is a complete record
  // that carries 0xFFFF itself: it gets the truncated reason, but keeps only its body.
  const std::vector<Case> cases = {
      {"prefix_before_begin", 0x0010, Bytes(6, 0), 2, "reference prefix before a statement that is not a call"},
      {"prefix_before_return", 0x001E, {}, 1, "reference prefix before a statement that is not a call"},
      {"short_begin", 0x0010, Bytes(5, 0), {}, "short Begin"},
      {"short_if", 0x0016, body_of({0, 0, 0}), {}, "short If"},
      {"short_elseif", 0x0018, body_of({}), {}, "short If"},
      {"if_expression_length", 0x0016, body_of({0, 0, 3, 0, 0x20, 0x31}), {}, "expression length does not match the body"},
      {"set_empty", 0x0015, {}, {}, "unknown Set target"},
      {"set_bad_letter", 0x0015, body_of({'x', 1, 0, 0, 0}), {}, "unknown Set target"},
      {"set_global_after_ref", 0x0015, body_of({'r', 1, 0, 'G', 1, 0, 0, 0}), {}, "unknown Set target"},
      {"set_ref_cut", 0x0015, body_of({'r', 1, 0}), {}, "unknown Set target"},
      {"set_index_cut", 0x0015, body_of({'s', 1}), {}, "unknown Set target"},
      {"set_no_length", 0x0015, body_of({'s', 1, 0, 0}), {}, "short Set"},
      {"set_expression_length", 0x0015, body_of({'f', 1, 0, 1, 0, 0x20, 0x31}), {}, "expression length does not match the body"},
      {"let_not_json", 0x00F0, text("{"), {}, "unreadable extended statement"},
      {"eval_trailing_text", 0x00F6, text(R"({"x":"num","value":1,"text":"1"} x)"), {}, "unreadable extended statement"},
      {"for_each_missing_source", 0x00F2, text(R"({"var":{"x":"num","value":1,"text":"1"}})"), {}, "unreadable extended statement"},
      {"end_with_body", 0x0011, body_of({0}), {}, "unknown statement opcode or body"},
      {"endif_with_body", 0x0019, body_of({0}), {}, "unknown statement opcode or body"},
      {"else_three_bytes", 0x0017, body_of({0, 0, 0}), {}, "unknown statement opcode or body"},
      {"label_two_bytes", 0x00F7, body_of({1, 0}), {}, "unknown statement opcode or body"},
      {"go_to_five_bytes", 0x00F8, Bytes(5, 0), {}, "unknown statement opcode or body"},
      {"break_with_body", 0x00F4, body_of({0}), {}, "unknown statement opcode or body"},
      {"scriptname_with_body", 0x001D, body_of({0}), {}, "unknown statement opcode or body"},
      {"opcode_0000", 0x0000, {}, {}, "unknown statement opcode or body"},
      {"opcode_0012", 0x0012, {}, {}, "unknown statement opcode or body"},
      {"opcode_001a", 0x001A, {}, {}, "unknown statement opcode or body"},
      {"opcode_00f9", 0x00F9, {}, {}, "unknown statement opcode or body"},
      {"opcode_0fff", 0x0FFF, body_of({1, 2}), {}, "unknown statement opcode or body"},
      {"complete_ffff", 0xFFFF, body_of({1}), {}, "truncated statement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BytecodeWriter w;
    // The refused record stands between two good ones. The Label after it shows that decoding goes
    // on at the next record boundary, which comes from the stored length and not from
    // understanding the body.
    w.stmt(Stmt::Return{}).record(c.opcode, c.body, c.ref).stmt(Stmt::Label{1});
    DecodedScript d = decode(w.data());
    // Raw holds the opcode and body only, so for the two prefixed cases the reference does not
    // appear in the expected tree. A refused If, Begin or End also opens or closes nothing: the
    // Label stays at the top level.
    const std::vector<Stmt> expected = {Stmt::Return{}, Stmt::Raw{c.opcode, c.body}, Stmt::Label{1}};
    EXPECT_EQ(d.top, expected);
    ASSERT_EQ(d.diagnostics.size(), 1u);
    // The message starts with the opcode as four hex digits, and the index is 1 because the
    // refused record is the second of three.
    EXPECT_EQ(d.diagnostics[0], (DecodeDiagnostic{fmt::format("0x{:04X}: {}", c.opcode, c.reason), "raw_statement", 1}));
    EXPECT_EQ(d.counts.raw_statements, 1u);
    EXPECT_EQ(d.counts.statements, 3u);
  }
}

TEST(DecodeBytecode, ReferencePrefixBeforeASetIsIgnored) {
  BytecodeWriter w;
  // A Set is the exception to the rule that a prefix belongs to a call: reference 3 is dropped
  // without a finding, where the same prefix before a Begin or Return makes the record raw.
  w.record(op_::OP_SET, testing::set_body(local(1), std::vector<Token>{num("1")}), 3);
  DecodedScript d = decode(w.data());
  EXPECT_THAT(codes(d), ::testing::IsEmpty());
  ASSERT_EQ(d.top.size(), 1u);
  EXPECT_EQ(d.top[0], set(local(1), {num("1")}));
}

TEST(DecodeBytecode, ExtendedStatementJsonForms) {
  const std::string one = R"({"x":"num","value":1,"text":"1"})";
  const std::string two = R"({"x":"num","value":2,"text":"2"})";
  BytecodeWriter w;
  // Both spellings of a ForEach head give the same IR. The array form goes by position, variable
  // then source; the object form goes by key, so source may come before var and the unknown key
  // extra is skipped. The Eval record adds whitespace around its JSON, which is accepted, unlike
  // the trailing x in the refused case eval_trailing_text.
  w.record(op_::OP_FOREACH, testing::bytes_of("[" + one + "," + two + "]"))
      .record(op_::OP_LOOP_END, {})
      .record(op_::OP_FOREACH, testing::bytes_of(R"({"extra":0,"source":)" + two + R"(,"var":)" + one + "}"))
      .record(op_::OP_LOOP_END, {})
      .record(op_::OP_EVAL, testing::bytes_of(" \n" + one + "\t "));
  DecodedScript d = decode(w.data());
  EXPECT_THAT(codes(d), ::testing::IsEmpty());
  const Stmt each = Stmt::ForEach{XForEach{xnum(1, "1"), xnum(2, "2")}, {}};
  EXPECT_EQ(d.top, (std::vector<Stmt>{each, each, Stmt::Eval{xnum(1, "1")}}));
}

// ---- ScriptName and blocks -----------------------------------------------------------

TEST(DecodeBytecode, ScriptNameCountsOnlyAtTheStart) {
  BytecodeWriter first;
  first.script_name().block(0, std::nullopt, {});
  DecodedScript d = decode(first.data());
  EXPECT_TRUE(d.has_script_name);
  EXPECT_THAT(codes(d), ::testing::IsEmpty());

  BytecodeWriter second;
  second.stmt(Stmt::Return{}).script_name();
  d = decode(second.data());
  EXPECT_FALSE(d.has_script_name);
  // A ScriptName at index 1 is kept in place as a raw statement and counted as one, but its
  // finding has its own code and an empty message instead of raw_statement with a reason.
  EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::Return{}, Stmt::Raw{0x001D, {}}}));
  EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{"", "misplaced_scriptname", 1}}));
  EXPECT_EQ(d.counts.raw_statements, 1u);
}

TEST(DecodeBytecode, BlockLengthIsChecked) {
  BytecodeWriter w;
  w.block(0, std::nullopt, {});
  Bytes ok = w.data();
  // The stored block length is 4 although the block is empty: it starts after the Begin record and
  // includes the four-byte End.
  EXPECT_EQ(ok, body_of({0x10, 0, 6, 0, 0, 0, 4, 0, 0, 0, 0x11, 0, 0, 0}));
  EXPECT_THAT(codes(decode(ok)), ::testing::IsEmpty());

  // Offset 6 is the block length, after the four-byte record header and the two-byte event. The
  // wrong value is only reported, at the index of the End (1); the block still closes where its
  // End stands.
  w.patch_u32(6, 5);
  DecodedScript d = decode(w.data());
  EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{"stored 5, actual 4", "block_length_mismatch", 1}}));
  EXPECT_EQ(d.blocks.size(), 1u);
}

TEST(DecodeBytecode, BeginParameterBlocks) {
  struct Case {
    const char* name;
    Bytes tail;  // after event and length
    std::optional<std::vector<Arg>> params;
    std::vector<DecodeDiagnostic> diagnostics;
  };
  // No tail gives nullopt, and a count of zero gives an empty list. A tail that can't be read
  // becomes one Raw argument with the bytes left over: after the count 1, only ff remains. A tail
  // of a single byte can't hold the u16 count, so that byte itself is kept.
  const std::vector<Case> cases = {
      {"none", {}, std::nullopt, {}},
      {"count_zero", body_of({0, 0}), std::vector<Arg>{}, {}},
      {"one_int", body_of({1, 0, 'n', 2, 0, 0, 0}), std::vector<Arg>{Arg::Int{2}}, {}},
      {"unreadable", body_of({1, 0, 0xFF}), std::vector<Arg>{Arg::Raw{{0xFF}}},
       {{"event: 1 parameter(s), undecoded tail ff", "raw_params", 0}}},
      {"one_byte", body_of({7}), std::vector<Arg>{Arg::Raw{{7}}},
       {{"parameter block of 1 byte(s) too short for a count", "raw_params", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BytecodeWriter w;
    // The block length is 4 for every tail, because the parameter block belongs to the Begin's
    // body and the length is measured from the end of that record. Counting the tail in would add
    // a block_length_mismatch to the expected findings.
    w.record(op_::OP_BEGIN, ByteWriter().u16(2).u32(4).bytes(c.tail).data()).record(op_::OP_END, {});
    DecodedScript d = decode(w.data());
    EXPECT_EQ(d.diagnostics, c.diagnostics);
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].params, c.params);
    EXPECT_EQ(d.blocks[0].event, 2);
  }
}

TEST(DecodeBytecode, StatementsOutsideBlocksReportAtEveryBegin) {
  BytecodeWriter w;
  w.stmt(Stmt::Return{}).block(0, std::nullopt, {}).stmt(Stmt::Break{}).block(1, std::nullopt, {});
  DecodedScript d = decode(w.data());
  EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::Return{}, Stmt::Break{}}));
  // The number is the running total of top statements, not those since the last block, so the
  // second finding says 2. Its index is 4 because Return, Begin, End and Break are records 0 to 3.
  EXPECT_EQ(d.diagnostics,
            (std::vector<DecodeDiagnostic>{{"1 statement(s) before this block", "statements_outside_blocks", 1},
                                           {"2 statement(s) before this block", "statements_outside_blocks", 4}}));
}

TEST(DecodeBytecode, BlockStructureFindings) {
  using testing::ByteWriter;
  // Stores a block length of 0, while the End alone takes four bytes, so a block opened this way
  // and closed by an End also reports block_length_mismatch.
  auto begin = [](BytecodeWriter& w, std::uint16_t event) {
    w.record(op_::OP_BEGIN, ByteWriter().u16(event).u32(0).data());
  };
  // The body is the skip count, the expression length 2, and the two bytes 0x20 and '1', which
  // decode to the single token num("1").
  auto mk_if = [](BytecodeWriter& w, std::uint16_t skip) {
    w.record(op_::OP_IF, ByteWriter().u16(skip).u16(2).u8(0x20).u8('1').data());
  };
  {
    SCOPED_TRACE("begin inside a block closes the open one with its ifs");
    BytecodeWriter w;
    begin(w, 0);
    mk_if(w, 0);
    w.stmt(Stmt::Return{});
    begin(w, 1);
    w.record(op_::OP_END, {});
    DecodedScript d = decode(w.data());
    // The one length finding belongs to the second block. The first never reached an End, so its
    // length isn't compared, and its open If is closed without a finding of its own.
    EXPECT_THAT(codes(d), ::testing::ElementsAre("begin_inside_block", "block_length_mismatch"));
    ASSERT_EQ(d.blocks.size(), 2u);
    EXPECT_EQ(d.blocks[0].body,
              (std::vector<Stmt>{Stmt::If{{Arm{{num("1")}, {Stmt::Return{}}}}, std::nullopt}}));
    EXPECT_EQ(d.blocks[1].event, 1);
  }
  {
    SCOPED_TRACE("end without begin");
    BytecodeWriter w;
    w.record(op_::OP_END, {});
    DecodedScript d = decode(w.data());
    // With no block open the End has nothing to close, so it stays in the top statements as a raw
    // statement and is counted as one.
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::Raw{0x0011, {}}}));
    EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{"", "end_without_begin", 0}}));
    EXPECT_EQ(d.counts.raw_statements, 1u);
  }
  {
    SCOPED_TRACE("if open at end closes at the end of the block body");
    BytecodeWriter w;
    w.block(0, std::nullopt, {});
    Bytes b = w.take();
    BytecodeWriter x;
    begin(x, 0);
    x.stmt(Stmt::Return{});
    mk_if(x, 1);
    x.stmt(Stmt::Break{});
    x.record(op_::OP_END, {});
    DecodedScript d = decode(x.data());
    // The If is closed before the block length is checked. That length is 22 here against the
    // stored 0: Return 4, If 10, Break 4 and End 4 bytes.
    EXPECT_THAT(codes(d), ::testing::ElementsAre("if_open_at_end", "block_length_mismatch"));
    EXPECT_EQ(d.blocks[0].body,
              (std::vector<Stmt>{Stmt::Return{}, Stmt::If{{Arm{{num("1")}, {Stmt::Break{}}}}, std::nullopt}}));
  }
  {
    SCOPED_TRACE("if open at begin closes into the top statements");
    BytecodeWriter w;
    mk_if(w, 0);
    w.block(0, std::nullopt, {});
    DecodedScript d = decode(w.data());
    // The open If has to be closed first: only then is it part of the top statements that the
    // Begin counts and reports.
    EXPECT_THAT(codes(d), ::testing::ElementsAre("if_open_at_begin", "statements_outside_blocks"));
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::If{{Arm{{num("1")}, {}}}, std::nullopt}}));
  }
  {
    SCOPED_TRACE("a loop open outside blocks closes at the next begin");
    BytecodeWriter w;
    w.record(op_::OP_WHILE, testing::bytes_of(R"({"x":"num","value":1,"text":"1"})"));
    mk_if(w, 0);
    w.block(0, std::nullopt, {Stmt::Return{}});
    DecodedScript d = decode(w.data());
    // The If sits inside the loop and closes with it, so if_open_at_begin is not reported as well.
    // Compare the case above, where the If is open on its own.
    EXPECT_THAT(codes(d), ::testing::ElementsAre("unterminated_loop", "statements_outside_blocks"));
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::While{xnum(1, "1"), {Stmt::If{{Arm{{num("1")}, {}}}, std::nullopt}}}}));
    EXPECT_EQ(d.blocks[0].body, (std::vector<Stmt>{Stmt::Return{}}));
  }
  {
    SCOPED_TRACE("end of input with a block open");
    BytecodeWriter w;
    begin(w, 0);
    w.record(op_::OP_WHILE, testing::bytes_of(R"({"x":"num","value":1,"text":"1"})"));
    mk_if(w, 0);
    DecodedScript d = decode(w.data());
    // One finding covers the whole open block; the loop and the If inside it close without their
    // own. The index 3 is the number of records read, one past the last.
    EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{"", "unterminated_block", 3}}));
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].body,
              (std::vector<Stmt>{Stmt::While{xnum(1, "1"), {Stmt::If{{Arm{{num("1")}, {}}}, std::nullopt}}}}));
  }
  {
    SCOPED_TRACE("end of input with a loop and an if open outside blocks");
    BytecodeWriter w;
    mk_if(w, 0);
    w.record(op_::OP_WHILE, testing::bytes_of(R"({"x":"num","value":1,"text":"1"})"));
    w.stmt(Stmt::Return{});
    DecodedScript d = decode(w.data());
    // Outside blocks each open frame gets its own finding, innermost first: the loop, then the If
    // around it. Both carry the end index 3.
    EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{"", "unterminated_loop", 3}, {"", "unterminated_if", 3}}));
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::If{
                         {Arm{{num("1")}, {Stmt::While{xnum(1, "1"), {Stmt::Return{}}}}}}, std::nullopt}}));
  }
}

// ---- if chains -----------------------------------------------------------------------

TEST(DecodeBytecode, SkipCountsAreCheckedAgainstTheNextMarker) {
  const Stmt chain = Stmt::If{{Arm{{num("1")}, {set(local(1), {num("1")})}}},
                              std::vector<Stmt>{set(local(1), {num("2")})}};
  BytecodeWriter w;
  w.block(0, std::nullopt, {chain});
  DecodedScript d = decode(w.data());
  EXPECT_THAT(codes(d), ::testing::IsEmpty());
  EXPECT_EQ(d.blocks[0].body[0], chain);

  // The If is record 1, its skip count the u16 at the start of its body.
  Bytes broken = w.data();
  // An empty block is 14 bytes; without its End (4) that leaves the Begin's 10, and the If's own
  // header adds 4. The skip count is therefore at offset 14 and the opcode at 10, which the
  // assertion below confirms.
  const std::size_t if_skip = 14 - 4 + 4;  // Begin (10 bytes), the If's header
  ASSERT_EQ(broken[if_skip - 4], 0x16);
  broken[if_skip] = 2;
  d = decode(broken);
  EXPECT_EQ(d.diagnostics,
            (std::vector<DecodeDiagnostic>{
                {"stored 2 statement(s), the next marker is 1 statement(s) on", "skip_mismatch", 1}}));
  // The skip count is only checked, never followed: the arms are split at the markers themselves,
  // so the tree is the same with a wrong count.
  EXPECT_EQ(d.blocks[0].body[0], chain);
}

TEST(DecodeBytecode, MarkersOutsideTheirChain) {
  // An Else has the skip count alone as its body. If and ElseIf add an expression length and the
  // two bytes for num("1").
  auto marker = [](BytecodeWriter& w, std::uint16_t opcode, std::uint16_t skip) {
    ByteWriter b;
    b.u16(skip);
    if (opcode != op_::OP_ELSE) b.u16(2).u8(0x20).u8('1');
    w.record(opcode, b.data());
  };
  {
    SCOPED_TRACE("second else");
    BytecodeWriter w;
    marker(w, op_::OP_IF, 0);
    marker(w, op_::OP_ELSE, 0);
    marker(w, op_::OP_ELSE, 0);
    w.record(op_::OP_ENDIF, {});
    DecodedScript d = decode(w.data());
    // The second Else starts no new branch. It goes into the open else body as an Unmatched
    // marker, and the chain stays open for the EndIf.
    EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{"Else", "chain_after_else", 2}}));
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::If{{Arm{{num("1")}, {}}},
                                                  std::vector<Stmt>{Stmt::Unmatched{Marker::Else, 0, std::nullopt}}}}));
  }
  {
    SCOPED_TRACE("elseif after else, with a wrong skip on the else");
    BytecodeWriter w;
    marker(w, op_::OP_IF, 0);
    marker(w, op_::OP_ELSE, 5);
    marker(w, op_::OP_ELSEIF, 0);
    w.record(op_::OP_ENDIF, {});
    DecodedScript d = decode(w.data());
    // A marker that comes too late still ends the distance being checked. The Else stores 5, but
    // the ElseIf follows at once, so the actual distance is 0, and the finding carries the Else's
    // own index.
    EXPECT_EQ(d.diagnostics,
              (std::vector<DecodeDiagnostic>{
                  {"stored 5 statement(s), the next marker is 0 statement(s) on", "skip_mismatch", 1},
                  {"ElseIf", "chain_after_else", 2}}));
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::If{
                         {Arm{{num("1")}, {}}},
                         std::vector<Stmt>{Stmt::Unmatched{Marker::ElseIf, 0, std::vector<Token>{num("1")}}}}}));
  }
  {
    SCOPED_TRACE("markers with no if open");
    BytecodeWriter w;
    marker(w, op_::OP_ELSEIF, 3);
    marker(w, op_::OP_ELSE, 4);
    w.record(op_::OP_ENDIF, {});
    DecodedScript d = decode(w.data());
    EXPECT_THAT(codes(d), ::testing::ElementsAre("unmatched_elseif", "unmatched_else", "unmatched_endif"));
    // Markers with no open If keep their skip count and expression, so 3 and 4 come back as stored
    // and are not compared with a distance. An EndIf has neither. These are Unmatched and not Raw,
    // which is why the raw count stays 0.
    const std::vector<Stmt> expected = {Stmt::Unmatched{Marker::ElseIf, 3, std::vector<Token>{num("1")}},
                                        Stmt::Unmatched{Marker::Else, 4, std::nullopt},
                                        Stmt::Unmatched{Marker::EndIf, std::nullopt, std::nullopt}};
    EXPECT_EQ(d.top, expected);
    EXPECT_EQ(lines_of(d.top[0]), std::vector<std::string>{"elseif 1"});
    EXPECT_EQ(d.counts.raw_statements, 0u);
  }
}

// ---- loops ---------------------------------------------------------------------------

TEST(DecodeBytecode, LoopEnds) {
  const Bytes head = testing::bytes_of(R"({"x":"num","value":1,"text":"1"})");
  {
    SCOPED_TRACE("while with a body");
    BytecodeWriter w;
    w.record(op_::OP_WHILE, head).stmt(set(local(1), {num("1")})).record(op_::OP_LOOP_END, {});
    DecodedScript d = decode(w.data());
    EXPECT_THAT(codes(d), ::testing::IsEmpty());
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::While{xnum(1, "1"), {set(local(1), {num("1")})}}}));
  }
  {
    SCOPED_TRACE("an unreadable head opens no loop");
    BytecodeWriter w;
    w.record(op_::OP_WHILE, testing::bytes_of("{1}")).record(op_::OP_LOOP_END, {});
    DecodedScript d = decode(w.data());
    EXPECT_EQ(d.diagnostics, (std::vector<DecodeDiagnostic>{{"0x00F1: unreadable extended statement", "raw_statement", 0},
                                                            {"", "loop_without_while", 1}}));
    // The loop end finds no loop, since the unreadable While opened none, so both records stay
    // raw. This differs from a While refused for its depth, whose loop end is kept with it and
    // gets no loop_without_while.
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::Raw{0x00F1, testing::bytes_of("{1}")}, Stmt::Raw{0x00F3, {}}}));
    EXPECT_EQ(d.counts.raw_statements, 2u);
  }
  {
    SCOPED_TRACE("an if left open inside the loop closes into its body");
    BytecodeWriter w;
    w.record(op_::OP_WHILE, head);
    w.record(op_::OP_IF, ByteWriter().u16(1).u16(2).u8(0x20).u8('1').data());
    w.stmt(Stmt::Break{}).record(op_::OP_LOOP_END, {});
    DecodedScript d = decode(w.data());
    // The loop end closes the If before the loop, so the If lands in the loop's body and the Break
    // in the If's arm.
    EXPECT_THAT(codes(d), ::testing::ElementsAre("if_open_at_loop"));
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::While{
                         xnum(1, "1"), {Stmt::If{{Arm{{num("1")}, {Stmt::Break{}}}}, std::nullopt}}}}));
  }
  {
    SCOPED_TRACE("ifs open outside the loop wait for it to end");
    BytecodeWriter w;
    // The skip count 4 is correct here: While, the inner EndIf, the loop end and Return lie
    // between this If and its own EndIf. It counts records, not tree nodes, of which the arm has
    // two, and the EndIf inside the loop does not stop the count.
    w.record(op_::OP_IF, ByteWriter().u16(4).u16(2).u8(0x20).u8('1').data());
    w.record(op_::OP_WHILE, head);
    // Inside the loop this EndIf has no if to close.
    w.record(op_::OP_ENDIF, {});
    w.record(op_::OP_LOOP_END, {}).stmt(Stmt::Return{}).record(op_::OP_ENDIF, {});
    DecodedScript d = decode(w.data());
    EXPECT_THAT(codes(d), ::testing::ElementsAre("unmatched_endif"));
    const Stmt loop = Stmt::While{xnum(1, "1"), {Stmt::Unmatched{Marker::EndIf, std::nullopt, std::nullopt}}};
    EXPECT_EQ(d.top, (std::vector<Stmt>{Stmt::If{{Arm{{num("1")}, {loop, Stmt::Return{}}}}, std::nullopt}}));
  }
}

TEST(DecodeBytecode, DeepNestingIsKeptRaw) {
  // Far more open ifs than the tree may hold: the deep ones stay raw, and
  // so do their EndIfs, and freeing or printing the result recurses only
  // as deep as the limit.
  const std::size_t depth = MAX_DECODE_NESTING + 40;
  BytecodeWriter w;
  for (std::size_t i = 0; i < depth; ++i) w.record(op_::OP_IF, ByteWriter().u16(0).u16(0).data());
  for (std::size_t i = 0; i < depth; ++i) w.record(op_::OP_ENDIF, {});
  DecodedScript d = decode(w.data());
  // 296 ifs are opened and the tree holds 256, so 40 If records and their 40 EndIf records stay
  // raw, 80 in all.
  EXPECT_EQ(d.counts.raw_statements, 80u);
  std::size_t deep = 0;
  std::size_t deep_ends = 0;
  std::size_t unmatched = 0;
  for (const auto& x : d.diagnostics) {
    if (x.message == "0x0016: nesting too deep") ++deep;
    if (x.message == "0x0019: nesting too deep") ++deep_ends;
    if (x.code == "unmatched_endif") ++unmatched;
  }
  EXPECT_EQ(deep, 40u);
  EXPECT_EQ(deep_ends, 40u);
  EXPECT_EQ(unmatched, 0u);
  ASSERT_EQ(d.top.size(), 1u);  // the outermost if
  std::size_t levels = 0;
  const Stmt* s = &d.top[0];
  while (const auto* i = std::get_if<Stmt::If>(&s->v)) {
    ++levels;
    // Guards the index on the next line, since an arm without statements has nothing to step into.
    // With this input the walk ends at the 256th If, whose first statement is a Raw.
    if (i->arms[0].body.empty()) break;
    s = &i->arms[0].body[0];
  }
  EXPECT_EQ(levels, MAX_DECODE_NESTING);
}

// Past the limit an opener's own markers and end stay raw with it: the
// branches of the tree stay where the bytes put them, each EndIf and loop
// end closing its own opener.
TEST(DecodeBytecode, TheMarkersOfADeepOpenerStayRawWithIt) {
  // Skip count 0 and an expression of zero bytes. The stored skip is not the real distance in
  // these nested inputs, so the checks below count chosen codes instead of comparing the whole
  // list of findings.
  const Bytes if_body = ByteWriter().u16(0).u16(0).data();
  const Bytes head = testing::bytes_of(R"({"x":"num","value":1,"text":"1"})");
  // The statements of the innermost list the tree holds, as opcodes (0 for
  // a Return), after `levels` frames from the first statement down.
  auto innermost = [](const DecodedScript& d, std::size_t levels) {
    // Follows the first statement of each list, one frame per level, through If arms and While
    // bodies. An If with an else on the way gives {0xFFFF}, and a statement in the last list that
    // is neither raw nor a Return gives 0xFFFE. Neither value is in an expected list, so a branch
    // attached to the wrong If fails the comparison.
    const std::vector<Stmt>* list = &d.top;
    for (std::size_t i = 0; i < levels && !list->empty(); ++i) {
      if (const auto* f = std::get_if<Stmt::If>(&list->front().v)) {
        if (f->otherwise) return std::vector<std::uint16_t>{0xFFFF};  // a branch moved in
        list = &f->arms.front().body;
      } else if (const auto* w = std::get_if<Stmt::While>(&list->front().v)) {
        list = &w->body;
      } else {
        return std::vector<std::uint16_t>{};
      }
    }
    std::vector<std::uint16_t> ops;
    for (const Stmt& s : *list) {
      if (const auto* raw = std::get_if<Stmt::Raw>(&s.v)) ops.push_back(raw->opcode);
      else ops.push_back(std::holds_alternative<Stmt::Return>(s.v) ? 0 : 0xFFFE);
    }
    return ops;
  };
  auto count = [](const DecodedScript& d, std::string_view code) {
    return std::ranges::count_if(d.diagnostics, [&](const DecodeDiagnostic& x) { return x.code == code; });
  };

  // 256 ifs, then If, Return, Else, Return, EndIf, Return and the 256 EndIfs.
  BytecodeWriter ifs;
  for (std::size_t i = 0; i < MAX_DECODE_NESTING; ++i) ifs.record(op_::OP_IF, if_body);
  // This If is the 257th. Its Else must not become the else of the 256th, nor its EndIf close it:
  // all three stay raw in the 256th If's body, and the Return after them still lands there too.
  ifs.record(op_::OP_IF, if_body).stmt(Stmt::Return{}).record(op_::OP_ELSE, ByteWriter().u16(0).data());
  ifs.stmt(Stmt::Return{}).record(op_::OP_ENDIF, {}).stmt(Stmt::Return{});
  for (std::size_t i = 0; i < MAX_DECODE_NESTING; ++i) ifs.record(op_::OP_ENDIF, {});
  const DecodedScript a = decode(ifs.data());
  EXPECT_EQ(innermost(a, MAX_DECODE_NESTING),
            (std::vector<std::uint16_t>{op_::OP_IF, 0, op_::OP_ELSE, 0, op_::OP_ENDIF, 0}));
  EXPECT_EQ(a.top.size(), 1u);
  EXPECT_EQ(count(a, "unmatched_endif"), 0);
  EXPECT_EQ(a.counts.raw_statements, 3u);

  // A loop, 255 ifs in it, then a loop past the limit whose end is its own.
  BytecodeWriter loops;
  // The outer loop takes one of the 256 frames and the ifs the other 255. The inner While is then
  // past the limit, and its loop end must not close the outer loop along with the ifs.
  loops.record(op_::OP_WHILE, head);
  for (std::size_t i = 1; i < MAX_DECODE_NESTING; ++i) loops.record(op_::OP_IF, if_body);
  loops.record(op_::OP_WHILE, head).stmt(Stmt::Return{}).record(op_::OP_LOOP_END, {}).stmt(Stmt::Return{});
  for (std::size_t i = 1; i < MAX_DECODE_NESTING; ++i) loops.record(op_::OP_ENDIF, {});
  loops.record(op_::OP_LOOP_END, {});
  const DecodedScript b = decode(loops.data());
  EXPECT_EQ(innermost(b, MAX_DECODE_NESTING), (std::vector<std::uint16_t>{op_::OP_WHILE, 0, op_::OP_LOOP_END, 0}));
  EXPECT_EQ(b.top.size(), 1u);
  for (const char* code : {"unmatched_endif", "if_open_at_loop", "loop_without_while"})
    EXPECT_EQ(count(b, code), 0) << code;
  EXPECT_EQ(b.counts.raw_statements, 2u);

  // An if past the limit inside a loop the tree holds ends with that loop.
  BytecodeWriter inner;
  // The raw If has no EndIf of its own here. The loop end belongs to the loop in the tree, closes
  // the 255 ifs with it and also ends the wait for the raw If's EndIf; otherwise the EndIf in the
  // next line would be taken for that one.
  inner.record(op_::OP_WHILE, head);
  for (std::size_t i = 1; i < MAX_DECODE_NESTING; ++i) inner.record(op_::OP_IF, if_body);
  inner.record(op_::OP_IF, if_body).stmt(Stmt::Return{}).record(op_::OP_LOOP_END, {});
  inner.record(op_::OP_IF, if_body).stmt(Stmt::Return{}).record(op_::OP_ENDIF, {});
  const DecodedScript c = decode(inner.data());
  // Two top statements: the loop, and the If that comes after it. By then the depth is back to
  // zero, so that If is held in the tree again.
  ASSERT_EQ(c.top.size(), 2u);
  EXPECT_EQ(innermost(c, MAX_DECODE_NESTING), (std::vector<std::uint16_t>{op_::OP_IF, 0}));
  EXPECT_TRUE(std::holds_alternative<Stmt::If>(c.top[1].v));  // a new if, outside the loop, in the tree
  // One finding stands for all 255 ifs that the loop end closes, not one for each.
  EXPECT_EQ(count(c, "if_open_at_loop"), 1);
  EXPECT_EQ(c.counts.raw_statements, 1u);
}

}  // namespace
}  // namespace ziz::script
