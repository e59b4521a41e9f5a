/*
 * Feeds hand-built byte strings to decode_expression and checks the tokens, diagnostics and
 * counters that come out. The local decode helper gives every input a fresh context, so nothing
 * carries over between cases. Readable input must decode without diagnostics and also encode back
 * to the same bytes, while unreadable input must end in one raw token holding the untouched
 * remainder. The two text predicates, op_from_symbol and is_number_text, are also called directly
 * with words they must refuse.
 */
#include "ziz/script/decode/expression.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/bytecode_writer.hpp"
#include "testing/ir_shorthand.hpp"
#include "testing/script_fixture.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using namespace testing::ir;
using testing::Bytes;
namespace sop = testing::script_op;

struct Decoded {
  std::vector<Token> tokens;
  std::vector<DecodeDiagnostic> diagnostics;
  DecodeCounts counts;
};

// Decoding has to finish before the diagnostics are moved out and the counts copied, because
// decode_expression fills both through ctx.
Decoded decode(const Bytes& b) {
  DecodeContext ctx(testing::script_fixture());
  auto t = decode_expression(ctx, b);
  return {std::move(t), std::move(ctx.diagnostics), ctx.counts};
}

Bytes bytes_of(std::string_view s) { return testing::bytes_of(s); }

TEST(DecodeExpression, Tokens) {
  const std::string json = R"({"x":"str","s":"a b"})";
  // The length is a little-endian u16 whose high byte is fixed at 0, so the JSON must stay under
  // 256 bytes; here it has 21. The space inside "a b" does not end the token, since the payload is
  // taken by length.
  Bytes x = {0x20, 0xF0, static_cast<std::uint8_t>(json.size()), 0};
  x.insert(x.end(), json.begin(), json.end());
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Token> tokens;
  };
  const std::vector<Case> cases = {
      {"integer", bytes_of(" 10"), {Token::Num{10, "10"}}},
      {"leading_point", bytes_of(" .5"), {Token::Num{0.5, ".5"}}},
      {"trailing_point", bytes_of(" 5."), {Token::Num{5, "5."}}},
      {"remote_var_num_op", {0x20, 'r', 2, 0, 's', 3, 0, 0x20, '5', 0x20, '=', '='},
       {var(local(3, VarLetter::Short, 2)), num("5"), op(Op::Eq)}},
      {"float_global_form", {0x20, 'f', 1, 0, 0x20, 'G', 2, 0, 0x20, 'Z', 3, 0},
       {var(local(1, VarLetter::Float)), var(global(2)), Token::Ref{3}}},
      {"call_on_reference", {0x20, 'r', 1, 0, 'X', 0x0E, 0x10, 4, 0, 1, 0, 16, 0},
       {Token::Call{call(sop::GET_ACTOR_VALUE, {Arg::Enum{16}}, 1)}}},
      {"call_without_block", {0x20, 'X', 0x1A, 0x10, 0, 0, 0x20, '~'},
       {Token::Call{call(sop::DISABLE, {}, std::nullopt, false)}, op(Op::Neg)}},
      {"extended", x, {Token::X{XExpr::Str{"a b"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode(c.bytes);
    EXPECT_THAT(d.diagnostics, ::testing::IsEmpty());
    EXPECT_EQ(d.tokens, c.tokens);
    // Num must keep its spelling for this to hold: "5." and "5" have the same value but different
    // bytes.
    EXPECT_EQ(testing::expression_bytes(c.tokens), c.bytes);
  }
}

TEST(DecodeExpression, EveryOperatorSymbol) {
  // The index doubles as the enum value, so a reordered name table or two operators with one
  // spelling would fail here.
  for (std::size_t i = 0; i < OP_NAMES.size(); ++i) {
    SCOPED_TRACE(OP_NAMES[i].text);
    Decoded d = decode(bytes_of(" " + std::string(OP_NAMES[i].text)));
    EXPECT_EQ(d.tokens, (std::vector<Token>{op(static_cast<Op>(i))}));
  }
  // Matching is on the whole word, so neither a prefix of an operator nor a longer run such as
  // "===" counts.
  for (const char* word : {"===", "", "=", "!", "&", "|", "=<", "<=>", "a"})
    EXPECT_EQ(op_from_symbol(word), std::nullopt) << word;
}

TEST(DecodeExpression, UnreadableRestStaysRaw) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Token> before;  // the tokens read before the raw rest
    // Offset of the failed token's first byte, not of the byte that stopped the read. In " 1
    // 1.2.3" the first token covers bytes 0 and 1, so the raw rest starts at 2, with its space
    // included.
    std::size_t raw_from;
  };
  const std::vector<Case> cases = {
      {"signed_number", bytes_of(" -5"), {}, 0},
      {"lone_trailing_space", bytes_of(" 1 "), {num("1")}, 2},
      {"global_after_ref", {0x20, 'r', 1, 0, 'G', 2, 0}, {}, 0},
      {"form_after_ref", {0x20, 'r', 1, 0, 'Z', 2, 0}, {}, 0},
      {"word_after_ref", {0x20, 'r', 1, 0, '5'}, {}, 0},
      {"ref_without_token", {0x20, 'r', 1, 0}, {}, 0},
      {"two_points", bytes_of(" 1 1.2.3"), {num("1")}, 2},
      {"letters", bytes_of(" abc"), {}, 0},
      {"no_space", bytes_of("1"), {}, 0},
      {"no_space_after_token", {0x20, 's', 1, 0, '+'}, {var(local(1))}, 4},
      {"double_space", bytes_of("  1"), {}, 0},
      {"var_cut", {0x20, 's', 1}, {}, 0},
      {"call_block_cut", {0x20, 'X', 0x1A, 0x10, 5, 0, 1}, {}, 0},
      {"bad_utf8_word", {0x20, 0xC3}, {}, 0},
      {"extended_not_json", {0x20, 0xF0, 1, 0, '{'}, {}, 0},
      {"extended_cut", {0x20, 0xF0, 9, 0, '{'}, {}, 0},
      {"huge_number", bytes_of(" 1" + std::string(400, '0')), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = decode(c.bytes);
    std::vector<Token> expected = c.before;
    const Bytes rest(c.bytes.begin() + static_cast<std::ptrdiff_t>(c.raw_from), c.bytes.end());
    expected.push_back(Token::Raw{rest});
    EXPECT_EQ(d.tokens, expected);
    // Must be an ASSERT, as the lines below index the first element.
    ASSERT_EQ(d.diagnostics.size(), 1u);
    EXPECT_EQ(d.diagnostics[0].code, "raw_token");
    EXPECT_EQ(d.diagnostics[0].message, hex_text(rest));
    EXPECT_EQ(d.counts.raw_tokens, 1u);
  }
  // Pins the literal hex form (space, '-', '5'), since the loop only compares hex_text with
  // itself.
  EXPECT_EQ(decode(bytes_of(" -5")).diagnostics[0].message, "202d35");
}

TEST(DecodeExpression, CallTokenFindingsAreReportedButTheTokenStays) {
  // Opcode 0x1234 with a 3-byte block. The stored length delimits the call, so an unknown opcode
  // costs only its parameters and raw_tokens stays 0.
  Decoded d = decode({0x20, 'X', 0x34, 0x12, 3, 0, 1, 0, 0xFF});
  EXPECT_EQ(d.tokens, (std::vector<Token>{Token::Call{call(0x1234, {Arg::Raw{{0xFF}}})}}));
  EXPECT_THAT(d.diagnostics, ::testing::ElementsAre(::testing::Field(&DecodeDiagnostic::code, "unknown_opcode"),
                                                    ::testing::Field(&DecodeDiagnostic::code, "raw_params")));
  EXPECT_EQ(d.counts.calls, 1u);
  EXPECT_EQ(d.counts.raw_tokens, 0u);
}

TEST(DecodeExpression, NumberText) {
  for (std::string_view yes : {"0", "10", ".5", "5.", "007"}) EXPECT_TRUE(is_number_text(yes)) << yes;
  // A lone "." fails for lack of a digit, and " 1" fails because read_token consumes the leading
  // space before testing the word.
  for (std::string_view no : {"", ".", "1.2.3", "-5", "+5", "1e5", "0x10", " 1"}) {
    EXPECT_FALSE(is_number_text(no)) << no;
  }
}

}  // namespace
}  // namespace ziz::script
