/*
 * Compiles short script lines and hand-made tokens against a small fixture and compares the bytes
 * with literals. Cases that need a context get a fresh one with four declared variables, so slot
 * and variable numbers start over and no case depends on another. Expression cases run the lexer
 * and then the expression compiler; call cases chain function lookup, argument words and parameter
 * encoding. Extended operands hold JSON, which is read back and checked by meaning, and one case
 * measures processor time instead of bytes.
 */
#include "ziz/script/compile/gen_classic.hpp"

#include <algorithm>
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <string>

#include "testing/cpu_time.hpp"
#include "testing/gen_fixture.hpp"
#include "testing/script_print.hpp"
#include "ziz/script/ir/json.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using namespace std::string_literals;
using testing::GenFixture;

// The iterator pair keeps zero bytes, which most expected forms contain. The literals carry the s
// suffix for the same reason: a plain C string would end at its first \x00.
std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct Result {
  std::string bytes;
  std::vector<std::string> diagnostics;
};

// Built at the first call and shared from then on. A context holds plain pointers to its library,
// host and tables, so what they point at has to outlive it.
const GenFixture& fixture() {
  static const GenFixture f;
  return f;
}

// Locals a (short 1), b (short 2), f (float 3), r (ref 4).
GenContext context(bool lenient) {
  GenContext c = fixture().context(lenient);
  c.lists_given = false;
  // Numbers follow the order of declaration, and the expected bytes spell them out: a is
  // s\x01\x00, f is f\x03\x00. Moving or inserting a declaration changes literals throughout the
  // tests.
  declare_variable(c, "a", VarKind::Int);
  declare_variable(c, "b", VarKind::Int);
  declare_variable(c, "f", VarKind::Float);
  declare_variable(c, "r", VarKind::Ref);
  return c;
}

Result expression(std::string_view line, bool lenient = false) {
  GenContext c = context(lenient);
  // Set by hand, since no statement loop runs here to store the line. The overload for ready
  // tokens leaves it empty.
  c.line_text = std::string(line);
  const Bytes out = compile_classic_expression(c, lex_line(line));
  return Result{text_of(out), testing::diagnostic_lines(c.diagnostics)};
}

Result expression(const std::vector<LineToken>& tokens) {
  GenContext c = context(false);
  const Bytes out = compile_classic_expression(c, tokens);
  return Result{text_of(out), testing::diagnostic_lines(c.diagnostics)};
}

TEST(ClassicExpression, PostfixElements) {
  // Operands keep their order and each operator follows its operands. In "a - - b" the second
  // minus comes after an operator, so it is the unary ~ and is written before the binary one. "||"
  // binds tighter than "&&": b and f are joined first, then a. A missing or surplus parenthesis
  // passes without a diagnostic. The last literal is split because \x00f would be read as one hex
  // escape.
  const std::pair<const char*, std::string> cases[] = {
      {"a - - b", " s\x01\x00 s\x02\x00 ~ -"s},
      {"- 5", " 5 ~"s},
      {"a && b || f", " s\x01\x00 s\x02\x00 f\x03\x00 || &&"s},
      {"(a + b) * 2", " s\x01\x00 s\x02\x00 + 2 *"s},
      {"a * b + 2", " s\x01\x00 s\x02\x00 * 2 +"s},
      {"a + 2)", " s\x01\x00 2 +"s},
      {"(a + 2", " s\x01\x00 2 +"s},
      {"GameHour > 1.5", " G\x01\x00 1.5 >"s},
      {"\"Door\"", " Z\x01\x00"s},
      {"MyQuest.timer",
       " r\x01\x00"
       "f\x02\x00"s},
  };
  for (const auto& [line, want] : cases) {
    const Result r = expression(line);
    EXPECT_EQ(r.bytes, want) << line;
    EXPECT_TRUE(r.diagnostics.empty()) << line;
  }
}

TEST(ClassicExpression, OddTokens) {
  // The tokens are handed over directly, without the lexer. A lone "=" between two operands comes
  // out as "+".
  const Result plus = expression(
      std::vector<LineToken>{{"a", LineTokenKind::Word}, {"=", LineTokenKind::Operator}, {"5", LineTokenKind::Word}});
  EXPECT_EQ(plus.bytes, " s\x01\x00 5 +"s);
  EXPECT_TRUE(plus.diagnostics.empty());

  // The stray mark is reported but does not stop the compile: both operands are still written,
  // with no operator between them.
  const Result stray = expression("a : b");
  EXPECT_EQ(stray.bytes, " s\x01\x00 s\x02\x00"s);
  EXPECT_EQ(stray.diagnostics, std::vector<std::string>{"stray_punctuation ':' line 0"});

  // An unknown name is written as 0, so the "+" after it still has two operands.
  const Result unknown = expression("nobody + 1");
  EXPECT_EQ(unknown.bytes, " 0 1 +"s);
  EXPECT_EQ(unknown.diagnostics, std::vector<std::string>{"unresolved_name 'nobody' line 0"});
}

// A call is " X", the opcode, the u16 length of its parameter block and the block. For "SetScale a
// b" the block is the count 1 (two bytes) and s\x01\x00 (three bytes), hence the length 5. With
// "(" directly after the name the block holds just a zero count, length 2, and a follows as an
// operand of the expression.
TEST(ClassicExpression, CallsTakeTheirArgumentWords) {
  // SetScale takes one argument: b is the next operand.
  EXPECT_EQ(expression("SetScale a b").bytes, " X\xA1\x10\x05\x00\x01\x00s\x01\x00 s\x02\x00"s);
  // Arguments stop at "(" without the extended path.
  EXPECT_EQ(expression("1 + SetScale(a)").bytes, " 1 X\xA1\x10\x02\x00\x00\x00 s\x01\x00 +"s);
  // On a reference: 'r' and its slot before the call.
  EXPECT_EQ(expression("Door.Disable").bytes, " r\x01\x00X\x21\x10\x00\x00"s);
  // The call is still written, but without the 'r' prefix, because there is no slot to name.
  const Result missing = expression("Nobody.Disable");
  EXPECT_EQ(missing.bytes, " X\x21\x10\x00\x00"s);
  EXPECT_EQ(missing.diagnostics, std::vector<std::string>{"unresolved_name 'Nobody' line 0"});
}

TEST(ClassicExpression, LenientCallWithParenthesesIsExtended) {
  const Result r = expression("1 + SetScale(a)", true);
  ASSERT_TRUE(r.bytes.starts_with(" 1 \xF0"s)) << r.bytes;
  ASSERT_TRUE(r.bytes.ends_with(" +")) << r.bytes;
  // The text starts with a space, "1", a space and \xF0, so the length sits at 4 and 5 and the
  // JSON at 6. The casts matter where char is signed: a byte of 0x80 or more would otherwise widen
  // to a negative number.
  const std::size_t length = static_cast<unsigned char>(r.bytes[4]) | (static_cast<unsigned char>(r.bytes[5]) << 8);
  // Six bytes up to the JSON, the JSON itself, and the two bytes of " +"; nothing else may follow.
  ASSERT_EQ(r.bytes.size(), 6 + length + 2);
  const auto e = xexpr_from_json(r.bytes.substr(6, length));
  ASSERT_TRUE(e.has_value());
  const auto* call = std::get_if<XExpr::Call>(&e->v);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->call.func, FuncId{FuncId::Opcode{testing::OP_SET_SCALE}});
  EXPECT_EQ(call->call.args.size(), 1u);
  EXPECT_TRUE(r.diagnostics.empty());

  // Taken only when the extended call spans a "(": here it ends before one.
  const Result before_paren = expression("SetScale a (b)", true);
  EXPECT_EQ(before_paren.bytes, " X\xA1\x10\x05\x00\x01\x00s\x01\x00 s\x02\x00"s);

  // A failed attempt leaves no diagnostics and no references behind.
  const Result classic = expression("1 + SetScale(Door +", true);
  EXPECT_EQ(classic.diagnostics, std::vector<std::string>{});
  EXPECT_EQ(classic.bytes.find('\xF0'), std::string::npos);
}

// The calls that the extended reading took, in order: the opcode and the
// argument count of each extended operand.
std::vector<std::pair<FuncId, std::size_t>> extended_calls(const std::string& bytes) {
  std::vector<std::pair<FuncId, std::size_t>> calls;
  // Two marker bytes and two length bytes must fit before the length is read.
  for (std::size_t at = bytes.find(" \xF0"s); at != std::string::npos && at + 4 <= bytes.size();
       at = bytes.find(" \xF0"s, at + 1)) {
    const std::size_t length =
        static_cast<unsigned char>(bytes[at + 2]) | (static_cast<unsigned char>(bytes[at + 3]) << 8);
    const auto e = xexpr_from_json(bytes.substr(at + 4, length));
    // Text that does not read back ends the walk, so the list comes out short and the comparing
    // test fails.
    if (!e) break;
    if (const auto* call = std::get_if<XExpr::Call>(&e->v)) calls.emplace_back(call->call.func, call->call.args.size());
    // Moves to the last byte of the JSON, and the loop's search then begins one further. With the
    // marker at 2 and a length of 40, the text fills 6 to 45, at becomes 45 and the search resumes
    // at 46. JSON bytes are thus never taken for a marker.
    at += 3 + length;
  }
  return calls;
}

TEST(ClassicExpression, EveryLenientCallOfALineIsReadWhereItStands) {
  const FuncId scale{FuncId::Opcode{testing::OP_SET_SCALE}};
  // A nested call is part of the outer call's JSON and is not listed by itself, so
  // "SetScale(SetScale(a)) + SetScale(b)" gives two entries. "a + b" inside the parentheses counts
  // as one argument.
  const std::pair<const char*, std::vector<std::pair<FuncId, std::size_t>>> cases[] = {
      {"SetScale(a) + SetScale(b)", {{scale, 1}, {scale, 1}}},
      {"1 + SetScale(a + b) * SetScale(2)", {{scale, 1}, {scale, 1}}},
      {"SetScale(a) + Door.SetScale(b) - SetScale(f)", {{scale, 1}, {scale, 1}, {scale, 1}}},
      {"SetScale(SetScale(a)) + SetScale(b)", {{scale, 1}, {scale, 1}}},
      {"SetScale(a) + SetScale b", {{scale, 1}}},  // no "(" after the last: a classic call
  };
  for (const auto& [line, want] : cases) {
    const Result r = expression(line, true);
    EXPECT_EQ(extended_calls(r.bytes), want) << line;
    EXPECT_TRUE(r.diagnostics.empty()) << line;
  }
}

// A long lenient line of calls written with parentheses: the line is lexed
// for the expression, not again for each call, so ten times the calls take
// about ten times as long.
TEST(ClassicExpression, ManyLenientCallsOnOneLineTakeLinearTime) {
  auto timed = [](std::size_t calls) {
    std::string line = "1";
    for (std::size_t i = 0; i < calls; ++i) line += i % 2 == 0 ? " + SetScale(a)" : " * SetScale(b + 2)";
    const auto start = testing::process_cpu_time();
    const Result r = expression(line, true);
    // Taken before the checks below, so that reading all the JSON back does not count towards the
    // measured time.
    const auto took = testing::process_cpu_time() - start;
    EXPECT_EQ(extended_calls(r.bytes).size(), calls);
    EXPECT_TRUE(r.diagnostics.empty());
    return took;
  };
  const auto small = timed(200);
  // Ten times the calls should cost about ten times as much, while quadratic work would cost about
  // a hundred times. The factor 40 in the check lies between the two and leaves room for noise.
  const auto large = timed(2000);
  RecordProperty("small_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(small).count()));
  RecordProperty("large_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(large).count()));
  // Windows counts processor time in clock ticks of about 16 ms, so the
  // small case may read as none there.
  EXPECT_LT(large, std::max<std::chrono::nanoseconds>(small, std::chrono::milliseconds(16)) * 40);
}

TEST(WriteOperand, ArgumentForms) {
  auto f64 = [](double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::string s;
    // Lowest byte first; the cast keeps the low eight bits of each shifted value. 5.0 is
    // 0x4014000000000000, so it gives six zero bytes, then \x14 and \x40.
    for (int i = 0; i < 8; ++i) s += static_cast<char>(bits >> (8 * i));
    return s;
  };
  // The decimal point picks the form: "5" is a 32-bit integer, "5." a double. Integers beyond the
  // range stop at its ends, 0x7FFFFFFF and 0x80000000, instead of wrapping. A remote variable is
  // the reference slot followed by the variable in its local form.
  const std::pair<ClassicOperand, std::string> cases[] = {
      {ClassicOperand::Number{"5"}, "n\x05\x00\x00\x00"s},
      {ClassicOperand::Number{"-2"}, "n\xFE\xFF\xFF\xFF"s},
      {ClassicOperand::Number{"99999999999"}, "n\xFF\xFF\xFF\x7F"s},
      {ClassicOperand::Number{"-99999999999"}, "n\x00\x00\x00\x80"s},
      {ClassicOperand::Number{"5.5"}, "z" + f64(5.5)},
      {ClassicOperand::Number{"5."}, "z" + f64(5.0)},
      // Past the largest double a text with a point does not parse and
      // gives 0; one without is clamped to the 32-bit range.
      {ClassicOperand::Number{std::string(400, '9') + "."}, "z" + f64(0.0)},
      {ClassicOperand::Number{std::string(400, '9')}, "n\xFF\xFF\xFF\x7F"s},
      {ClassicOperand::LocalVar{3, true}, "f\x03\x00"s},
      {ClassicOperand::LocalVar{2, false}, "s\x02\x00"s},
      {ClassicOperand::GlobalVar{4}, "G\x04\x00"s},
      {ClassicOperand::RemoteVar{1, 2, false}, "r\x01\x00s\x02\x00"s},
      {ClassicOperand::FormRef{6}, "r\x06\x00"s},
  };
  for (const auto& [operand, want] : cases) {
    // A new buffer for each case, because write_operand appends to what it is given.
    Bytes out;
    write_operand(out, operand);
    EXPECT_EQ(text_of(out), want);
  }
}

// The line starts with the function's name; block is what its arguments encode to, without opcode
// or length. The diagnostics leave out the notes about added references.
struct CallCase {
  const char* line;
  bool lenient;
  std::string block;
  std::vector<std::string> diagnostics;
};

TEST(CallParameters, EncodedByTheFunctionsDefinition) {
  auto f64 = [](double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::string s;
    for (int i = 0; i < 8; ++i) s += static_cast<char>(bits >> (8 * i));
    return s;
  };
  // Most blocks start with a u16 argument count, but Disable gives no bytes at all. An enumerated
  // value is a bare u16: 70000 does not fit and becomes 0, or 0xFFFF when lenient, with a
  // diagnostic either way. GameHour is written as 'G' for SetScale but as a reference for
  // AddItem's first parameter. MessageBox writes the text's length, the text, then a count of
  // values; the two UTF-8 bytes of the accented letter become the single byte \xE9, so that length
  // is 4. For "SetTimer 10 25" only the 25 shows up, as four bytes after a zero u16.
  const CallCase cases[] = {
      {"IsCrime +7", false, "\x01\x00\x07\x00"s, {}},
      {"IsCrime Murder", false, "\x01\x00\x03\x00"s, {}},
      {"IsCrime -1", false, "\x01\x00\x00\x00"s, {"unknown_enum_name 'crime_type: -1' line 0"}},
      {"IsCrime 70000", false, "\x01\x00\x00\x00"s, {"unknown_enum_name 'crime_type: 70000' line 0"}},
      {"IsCrime 70000", true, "\x01\x00\xFF\xFF"s, {"unknown_enum_name 'crime_type: 70000' line 0"}},
      {"GetPos y", false, "\x01\x00Y"s, {}},
      {"GetPos XY", false, "\x01\x00X"s, {"bad_axis 'XY' line 0"}},
      {"SetScale 5", false, "\x01\x00z"s + f64(5.0), {}},
      {"AddItem Door 5", false, "\x02\x00r\x01\x00n\x05\x00\x00\x00"s, {}},
      {"AddItem Door 5.5", false, "\x02\x00r\x01\x00z"s + f64(5.5), {}},
      {"AddItem GameHour 1", false, "\x02\x00r\x01\x00n\x01\x00\x00\x00"s, {}},
      {"SetScale GameHour", false, "\x01\x00G\x01\x00"s, {}},
      {"AddItem r 1", false, "\x02\x00r\x01\x00n\x01\x00\x00\x00"s, {}},
      {"AddItem nobody 1", false, "\x02\x00n\x00\x00\x00\x00n\x01\x00\x00\x00"s, {"unresolved_name 'nobody' line 0"}},
      {"AddItem ABC 1", true, "\x02\x00r\x01\x00n\x01\x00\x00\x00"s, {}},
      {"MessageBox \"hi\" a b", false, "\x01\x00\x02\x00hi\x02\x00s\x01\x00s\x02\x00"s, {}},
      {"MessageBox \"caf\xC3\xA9\"",
       false,
       "\x01\x00\x04\x00"
       "caf\xE9\x00\x00"s,
       {}},
      {"SetTimer 10 25", false, "\x00\x00\x19\x00\x00\x00"s, {}},
      {"SetTimer x", false, "\x00\x00\x00\x00\x00\x00"s, {}},
      {"Disable", false, ""s, {}},
  };
  for (const auto& c : cases) {
    GenContext ctx = context(c.lenient);
    const std::vector<LineToken> tokens = lex_line(c.line);
    const auto fn = resolve_function(ctx, tokens[0]);
    // An assertion, not an expectation: fn is dereferenced below, which is undefined for an empty
    // optional.
    ASSERT_TRUE(fn.has_value()) << c.line;
    const std::vector<LineToken> words = argument_words(std::span(tokens).subspan(1));
    const Bytes block = encode_call_parameters(ctx, *fn, words);
    EXPECT_EQ(text_of(block), c.block) << c.line;
    std::vector<std::string> got = testing::diagnostic_lines(ctx.diagnostics);
    // Naming Door or r for the first time adds a reference and a note about it. Those are dropped
    // so that the table lists just the problems.
    std::erase_if(got, [](const std::string& d) { return d.starts_with("reference_added"); });
    EXPECT_EQ(got, c.diagnostics) << c.line;
  }
}

TEST(CallParameters, ReferenceVariablesGoThroughTheReferenceList) {
  GenContext ctx = context(false);
  const std::vector<LineToken> tokens = lex_line("AddItem r 1");
  encode_call_parameters(ctx, *resolve_function(ctx, tokens[0]), argument_words(std::span(tokens).subspan(1)));
  // The operand carries the slot in this list, not the variable's number. r is variable 4 but
  // takes the first slot, which is why the table above expects r\x01\x00 for it.
  EXPECT_EQ(ctx.references, std::vector<RefSlot>{RefSlot::Local{4}});
}

TEST(ArgumentWords, MergesNegativeNumbers) {
  // The minus joins the next word if the result is a plain decimal number, with ".5" and "5."
  // accepted. Before "1.2.3" or "x" it is dropped and the word stays as it was, and parentheses
  // vanish too.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"a - 5 b", {"a", "-5", "b"}}, {"- 5.25", {"-5.25"}}, {"- .5", {"-.5"}},           {"- 5.", {"-5."}},
      {"- 1.2.3", {"1.2.3"}},        {"- x", {"x"}},        {"\"t\" ( b )", {"t", "b"}},
  };
  for (const auto& [line, want] : cases) {
    std::vector<std::string> got;
    for (const LineToken& t : argument_words(lex_line(line))) got.push_back(t.text);
    EXPECT_EQ(got, want) << line;
  }
}

TEST(WriteStatement, RecordWithAndWithoutReference) {
  GenContext c = context(false);
  const Bytes params{0xAA};
  // The calls append to one buffer, so their order fixes the positions. The first body follows
  // opcode and length, at 4, and is one byte long. The second record starts at 5 and has eight
  // bytes before its body (\x1C\x00, slot, opcode, length), which gives 13.
  EXPECT_EQ(write_statement(c, std::nullopt, 0x1021, params), 4u);
  EXPECT_EQ(write_statement(c, std::uint16_t{2}, 0x1021, {}), 13u);
  EXPECT_EQ(text_of(c.bytecode), "\x21\x10\x01\x00\xAA\x1C\x00\x02\x00\x21\x10\x00\x00"s);
  // The reference prefix belongs to its statement and does not count as another one.
  EXPECT_EQ(c.statement_count, 2u);
}

}  // namespace
}  // namespace ziz::script
