/*
 * Compiles short scripts through a shared fixture and checks the result from two sides. records
 * splits the raw bytecode for tests that look at patched lengths and counts, while lower returns
 * the printed statements and filtered diagnostics for tests that compare whole outcomes. The later
 * tests push length fields, jump counts and JSON nesting to their limits, with inputs sized so
 * that the expected number can be worked out by hand.
 */
#include "ziz/script/compile/lower.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "testing/gen_fixture.hpp"
#include "testing/script_print.hpp"
#include "ziz/script/compile/generate.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::GenFixture;

// One statement split from the bytecode; on is set when a reference prefix came before it.
struct Record {
  std::optional<std::uint16_t> on;
  std::uint16_t opcode = 0;
  Bytes body;
};

// Reads the low byte first. The access is bounds-checked, so a body shorter than a test expects
// throws instead of yielding a stray value.
std::uint16_t u16_at(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// The statement records of compiled bytecode, in order.
std::vector<Record> records(const Bytes& code) {
  std::vector<Record> out;
  std::size_t at = 0;
  while (at + 4 <= code.size()) {
    Record r;
    // A prefix is four bytes, this marker and then the reference, with no length of its own. The
    // opcode and length of the statement it applies to come straight after.
    if (u16_at(code, at) == 0x1C) {
      r.on = u16_at(code, at + 2);
      at += 4;
    }
    r.opcode = u16_at(code, at);
    const std::uint16_t length = u16_at(code, at + 2);
    r.body.assign(code.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                  code.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
    at += 4 + length;
    out.push_back(std::move(r));
  }
  // Leftover bytes mean that a length field and its body disagree, so every test that uses this
  // helper also checks the framing.
  EXPECT_EQ(at, code.size());
  return out;
}

// Built on first use and shared by all the tests here, which only get const access to it.
const GenFixture& fixture() {
  static const GenFixture f;
  return f;
}

struct Lowered {
  std::vector<std::string> printed;
  std::vector<std::string> diagnostics;
};

Lowered lower(std::string_view source, bool lenient = false) {
  const CompiledScript s = fixture().compile(source, lenient);
  std::vector<std::string> d = testing::diagnostic_lines(s.diagnostics);
  // Notices about added variables and references are removed, so the tables list just the findings
  // a case is about. Tests that read the diagnostics of a compiled script directly do not get this
  // filter.
  std::erase_if(
      d, [](const std::string& x) { return x.starts_with("variable_added") || x.starts_with("reference_added"); });
  return Lowered{fixture().print(s), d};
}

TEST(LowerStatement, JumpCountsOfIfChains) {
  const CompiledScript s =
      fixture().compile("short x\nshort y\nbegin GameMode\nif x\nset x to 1\nelse\nset x to 2\nset y to 3\nendif\nend");
  const auto r = records(s.bytecode);
  // Begin, if, set, else, two sets, endif and end make eight; the short declarations leave no
  // record.
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[1].opcode, OP_IF);
  EXPECT_EQ(u16_at(r[1].body, 0), 1);
  EXPECT_EQ(r[3].opcode, OP_ELSE);
  EXPECT_EQ(u16_at(r[3].body, 0), 2);
  EXPECT_TRUE(s.diagnostics.empty());

  // A nested if counts in the outer arm, and the ref declaration counts
  // without bytes.
  const CompiledScript nested =
      fixture().compile("short x\nbegin GameMode\nif x\nif x\nset x to 1\nendif\nref r\nelseif x\nendif\nend");
  const auto n = records(nested.bytecode);
  EXPECT_EQ(n[1].opcode, OP_IF);
  // The inner if, its set, its endif and the ref declaration make 4, though only three of them
  // have records. That is why the elseif is at index 5.
  EXPECT_EQ(u16_at(n[1].body, 0), 4);
  EXPECT_EQ(n[5].opcode, OP_ELSEIF);
  EXPECT_EQ(u16_at(n[5].body, 0), 0);
}

TEST(LowerStatement, BlockLengthsAndParameters) {
  const CompiledScript s = fixture().compile("short x\nbegin OnActivate player\nset x to 1\nend");
  const auto r = records(s.bytecode);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].opcode, OP_BEGIN);
  // The body holds the block id at offset 0, the four-byte length at 2, the argument count at 6
  // and the first argument at 8.
  EXPECT_EQ(u16_at(r[0].body, 0), testing::BLOCK_ON_ACTIVATE);
  // From after the begin to after the end: the set (4 + body) and the end (4).
  const std::uint32_t length = r[0].body[2] | (r[0].body[3] << 8) | (r[0].body[4] << 16) | (r[0].body[5] << 24);
  EXPECT_EQ(length, 4 + r[1].body.size() + 4);
  EXPECT_EQ(u16_at(r[0].body, 6), 1);  // one argument word
  EXPECT_EQ(r[0].body[8], 'r');

  const CompiledScript function = fixture().compile("float a\nbegin Function {a b}\nend");
  const auto f = records(function.bytecode);
  EXPECT_EQ(u16_at(f[0].body, 0), FUNCTION_BLOCK);
  EXPECT_EQ(u16_at(f[0].body, 6), 2);
  // The float a is written as its tag and a two-byte index of 1. The unknown b keeps its slot as a
  // number with four zero bytes, so the count of 2 above still holds.
  EXPECT_EQ(Bytes(f[0].body.begin() + 8, f[0].body.end()), (Bytes{'f', 1, 0, 'n', 0, 0, 0, 0}));
  EXPECT_EQ(testing::diagnostic_lines(function.diagnostics), std::vector<std::string>{"unresolved_name 'b' line 2"});
}

// The reference goes into the four-byte prefix and the opcode stays that of the plain call.
TEST(LowerStatement, CallOnAReferenceHasAPrefix) {
  const auto r = records(fixture().compile("begin GameMode\nDoor.Disable\nend").bytecode);
  EXPECT_EQ(r[1].on, std::optional<std::uint16_t>(1));
  EXPECT_EQ(r[1].opcode, testing::OP_DISABLE);
}

// One script with its expected printout and findings. Printed lines that start with "decoder:" are
// complaints from reading the bytecode back, separate from the compiler's diagnostics.
struct Case {
  const char* source;
  bool lenient;
  std::vector<std::string> printed;
  std::vector<std::string> diagnostics;
};

TEST(LowerStatement, StatementsAndTheirFindings) {
  // In the nested while case the source has no loop line, so the two printed ones come from
  // reading the bytecode back; the compiler merely reports the open loops and resets its depth.
  // The first end closes the block, which leaves the second without a begin, and that one prints
  // ahead of the block as an unknown opcode.
  const Case cases[] = {
      {"begin GameMode\nendif\nend",
       false,
       {"begin 0", "endif", "end", "decoder: unmatched_endif "},
       {"unmatched_marker 'EndIf' line 2"}},
      {"begin GameMode\nelse\nend",
       false,
       {"begin 0", "else", "end", "decoder: unmatched_else "},
       {"unmatched_marker 'Else' line 2"}},
      {"end", false, {"?0x0011", "decoder: end_without_begin "}, {"end_without_begin '' line 1"}},
      {"begin NoSuchMode\nend",
       false,
       {"?0x0011", "decoder: end_without_begin "},
       {"unknown_block 'NoSuchMode' line 1", "end_without_begin '' line 2"}},
      {"begin __NoSuchMode", false, {}, {"unknown_block 'NoSuchMode' line 1"}},
      {"short x\nbegin GameMode\neval x := 1\neval x + 1\nend",
       false,
       {"begin 0", "let (x := 1)", "eval (x + 1)", "end"},
       {}},
      {"short x\nbegin GameMode\nbreak\ncontinue\nend",
       false,
       {"begin 0", "end"},
       {"outside_a_loop 'break' line 3", "outside_a_loop 'continue' line 4"}},
      {"begin GameMode\nbreak\nend", true, {"begin 0", "break", "end"}, {"outside_a_loop 'break' line 2"}},
      {"begin GameMode\nloop\nend", false, {"begin 0", "end"}, {"loop_without_while '' line 2"}},
      {"short x\nbegin GameMode\nwhile x\nwhile x\nend\nend",
       false,
       {"?0x0011", "begin 0", "while x", "while x", "loop", "loop", "end", "decoder: unterminated_loop ",
        "decoder: end_without_begin "},
       {"while_without_loop '' line 5", "end_without_begin '' line 6"}},
      {"short x\nbegin GameMode\nwhile x\nbreak\nloop\nend", false, {"begin 0", "while x", "break", "loop", "end"}, {}},
      {"array_var a\nref e\nbegin GameMode\nforeach (e <- a)\nloop\nend",
       false,
       {"begin 0", "foreach e <- a", "loop", "end"},
       {}},
      {"array_var a\nbegin GameMode\nforeach a\nloop\nend",
       false,
       {"begin 0", "foreach 0 <- 0", "loop", "end"},
       {"syntax 'foreach without <-' line 3"}},
      {"array_var a\nbegin GameMode\nforeach a[0] <- a\nloop\nend",
       false,
       {"begin 0", "foreach a[0] <- a", "loop", "end"},
       {"bad_foreach_variable '' line 3"}},
      {"short x\nbegin GameMode\nset 5 to 1\nset x x to 1\nNobody.set x to 1\nend",
       false,
       {"begin 0", "end"},
       {"bad_set_target '5' line 3", "bad_set_target 'x x' line 4", "unresolved_name 'Nobody' line 5"}},
      {"begin GameMode\nNoFunction 1\nend", false, {"begin 0", "end"}, {"unknown_function 'NoFunction' line 2"}},
      {"short x\nbegin GameMode\nlet x + 1\nend", false, {"begin 0", "end"}, {"let_without_assignment '' line 3"}},
      {"short x = 5", false, {"let (x := 5)"}, {}},
      {"label 3\ngoto 3", false, {"label 3", "goto 3"}, {}},
      {"scn Test\nbegin GameMode\nreturn\nend", false, {"begin 0", "return", "end"}, {}},
      // Call lines of the extended syntax.
      {"short x\nbegin _GameMode\nTakeTwo x x x\nend",
       true,
       {"begin 0", "eval taketwo(x x)", "end"},
       {"surplus_arguments '1 dropped: x' line 3"}},
      {"short x\nbegin _GameMode\nTakeTwo x x )\nend", false, {"begin 0", "end"}, {"syntax 'unexpected )' line 3"}},
      {"short x\nbegin _GameMode\nTakeTwo x x || x\nend",
       false,
       {"begin 0", "eval taketwo(x x)", "end"},
       {"rest_of_line_dropped 'TakeTwo x x || x' line 3"}},
      {"short x\nbegin _GameMode\nx + 1\nend", false, {"begin 0", "end"}, {"not_a_call 'x + 1' line 3"}},
      {"begin GameMode\nDisable : now\nend",
       true,
       {"begin 0", "Disable", "end"},
       {"rest_of_line_dropped 'Disable : now' line 2"}},
  };
  for (const auto& c : cases) {
    const Lowered l = lower(c.source, c.lenient);
    EXPECT_EQ(l.printed, c.printed) << c.source;
    EXPECT_EQ(l.diagnostics, c.diagnostics) << c.source;
  }
}

// A statement's length, and an extended expression's within a classic
// one, are stored in 16 bits: a longer one fails the compile instead of
// being cut into bytes that no longer read as the statement.
TEST(LowerStatement, StatementsLongerThanTheirLengthFieldFailTheCompile) {
  // Gives 17001 ones and 17000 plus signs. At two bytes each that is 68002, and with 3 for the
  // target and 2 for the expression length the set comes to the 68007 expected below.
  std::string sum = "1";
  for (int i = 0; i < 17000; ++i) sum += " + 1";
  const std::string text(70000, 'a');
  struct Long {
    std::string source;
    std::string error;
  };
  // For the two quoted texts, the excess over 70000 is what the encoding adds around them: 131
  // bytes for the let and 18 for the condition.
  const Long cases[] = {
      {"short x\nbegin GameMode\nset x to " + sum + "\nend", "syntax 'a statement of 68007 bytes, more than 65535' line 3"},
      {"string_var s\nbegin GameMode\nlet s := \"" + text + "\"\nend",
       "syntax 'a statement of 70131 bytes, more than 65535' line 3"},
      {"begin GameMode\nif eval \"" + text + "\"\nendif\nend",
       "syntax 'an extended expression of 70018 bytes, more than 65535' line 2"},
  };
  for (const Long& c : cases) {
    const Lowered l = lower(c.source);
    // Searches for the one expected error, since lines this long may bring other findings with
    // them.
    EXPECT_NE(std::ranges::find(l.diagnostics, c.error), l.diagnostics.end()) << l.diagnostics.back();
  }
  // Up to the field's size nothing is refused.
  const Lowered fits = lower("string_var s\nbegin GameMode\nlet s := \"" + std::string(65000, 'a') + "\"\nend");
  for (const std::string& d : fits.diagnostics) EXPECT_TRUE(d.starts_with("line_too_long")) << d;
}

// A marker's jump count is 16 bits wide: an arm of more statements fails the
// compile rather than store a count that wrapped to a small one. A ref
// declaration counts as a statement without bytes, so the arm stays cheap.
TEST(LowerStatement, JumpCountsPastTheirFieldFailTheCompile) {
  // Repeats the same declaration, which brings no finding of its own, so the first chain can
  // expect an empty list.
  const auto arm = [](std::size_t statements) {
    std::string lines;
    for (std::size_t i = 0; i < statements; ++i) lines += "ref r\n";
    return lines;
  };
  struct Chain {
    std::string source;
    // The count expected in the first marker. It is 0 for the third chain, where the else follows
    // the if at once and the long arm belongs to the else.
    std::size_t arm;
    std::vector<std::string> diagnostics;
  };
  const Chain cases[] = {
      {"short x\nbegin GameMode\nif x\n" + arm(65535) + "else\nendif\nend", 65535, {}},
      {"short x\nbegin GameMode\nif x\n" + arm(65536) + "elseif x\nendif\nend",
       65536,
       {"syntax '65536 statements between the markers of an if, more than 65535' line 65540"}},
      {"short x\nbegin GameMode\nif x\nelse\n" + arm(65536) + "endif\nend",
       0,
       {"syntax '65536 statements between the markers of an if, more than 65535' line 65541"}},
  };
  for (const Chain& c : cases) {
    const CompiledScript s = fixture().compile(c.source);
    EXPECT_EQ(testing::diagnostic_lines(s.diagnostics), c.diagnostics);
    const auto r = records(s.bytecode);
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[1].opcode, OP_IF);
    EXPECT_EQ(u16_at(r[1].body, 0), std::min<std::size_t>(c.arm, 0xFFFF));
  }
}

// An extended statement or element carries its expression as JSON, whose
// nesting has a limit; an operator chain grows the tree one level a link
// without nesting the parse. One that has no JSON form fails the compile
// rather than leave a statement that decodes as raw bytes.
TEST(LowerStatement, ExpressionsWithoutAJsonFormFailTheCompile) {
  const auto chain = [](int links) {
    std::string e = "x";
    for (int i = 0; i < links; ++i) e += "+1";
    return e;
  };
  // The reader takes 127 levels; 127 links on a variable nest past them.
  const std::string deep = chain(127);
  const std::string error =
      "syntax 'an expression the compiled script cannot hold: nesting deeper than 127 levels' line 3";
  const std::string sources[] = {
      "short x\nbegin GameMode\nlet x := " + deep + "\nend",
      "short x\nbegin GameMode\neval " + deep + "\nend",
      "short x\nbegin GameMode\nwhile " + deep + "\nloop\nend",
      "short x\nbegin GameMode\nif eval " + deep + "\nendif\nend",
      "short x\nbegin GameMode\nforeach x <- " + deep + "\nloop\nend",
      "short x\nbegin _GameMode\nTakeTwo (" + deep + ") 1\nend",
  };
  for (const std::string& source : sources) {
    const Lowered l = lower(source);
    EXPECT_NE(std::ranges::find(l.diagnostics, error), l.diagnostics.end()) << source.substr(0, 40);
  }
  // At the limit the statements compile and decode whole: a number is one
  // level, a variable two, and an assignment adds one above its value.
  const auto numbers = [](int links) {
    std::string e = "1";
    for (int i = 0; i < links; ++i) e += "+1";
    return e;
  };
  // A number is one level, so 126 links reach exactly 127. The let below uses 125 because its
  // assignment adds the last level.
  const std::string fits = numbers(126);
  const Lowered l = lower("short x\nbegin GameMode\nlet x := " + numbers(125) + "\nwhile " + fits + "\nloop\nif eval " +
                          fits + "\nendif\neval " + fits + "\nend");
  EXPECT_EQ(l.diagnostics, std::vector<std::string>{});
  // A leading "?" marks a statement that was not recognised on reading back, so this catches a
  // body that compiled without findings but does not decode.
  for (const std::string& p : l.printed) EXPECT_FALSE(p.starts_with("?") || p.starts_with("decoder")) << p;
}

}  // namespace
}  // namespace ziz::script
