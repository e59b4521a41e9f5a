/*
 * Checks both helpers with tables of inputs and expected results; a failure prints the case's text
 * or name.
 */
#include "ziz/script/decode/utilities.hpp"

#include <gtest/gtest.h>

#include "testing/ir_shorthand.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using namespace testing::ir;

// The edges covered are the largest 64-bit value against one more, which gives no count, and a
// single plus sign against two. Spaces before the closing bracket are trimmed, but words after the
// number, or text after the bracket, rule the note out.
TEST(DecoderUtilities, UpToCount) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> count;
  };
  const std::vector<Case> cases = {
      {"Float (Up to 10)", 10},
      {"float (up-to-3)", 3},
      {"(up to +7)", 7},
      {"(up to 4 )", 4},
      {"ints (UP TO 18446744073709551615)", UINT64_MAX},
      {"a (up to 2) b (up to 3)", std::nullopt},  // from the first note to the last ")"
      {"float (up to 10) x", std::nullopt},
      {"(up to -1)", std::nullopt},
      {"(up to )", std::nullopt},
      {"(up to ", std::nullopt},
      {"(up to 5 values)", std::nullopt},
      {"(up to ++5)", std::nullopt},
      {"(up to 18446744073709551616)", std::nullopt},
      {"float up to 10)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(up_to_count(c.text), c.count) << c.text;
}

TEST(DecoderUtilities, OperandToExpression) {
  struct Case {
    const char* name;
    ResolvedOperand operand;
    XExpr expr;
  };
  // RemoteVar lists the reference first and the index second, while the `local` shorthand takes
  // the index first and the reference last, so {3, 7} matches local(7, ..., 3). The number cases
  // compare the kept text as well as the value.
  const std::vector<Case> cases = {
      {"number", ResolvedOperand::NumberText{"1.5"}, xnum(1.5, "1.5")},
      {"number_unreadable", ResolvedOperand::NumberText{"abc"}, xnum(0.0, "abc")},
      {"number_exponent", ResolvedOperand::NumberText{"2e3"}, xnum(2000, "2e3")},
      {"local", ResolvedOperand::LocalVar{4, VarLetter::Float}, xvar(local(4, VarLetter::Float))},
      {"global", ResolvedOperand::GlobalVar{2}, xvar(global(2))},
      {"remote", ResolvedOperand::RemoteVar{3, 7, VarLetter::Short}, xvar(local(7, VarLetter::Short, 3))},
      {"reference", ResolvedOperand::FormRef{5}, XExpr::Ref{5}},
  };
  for (const Case& c : cases) EXPECT_EQ(operand_to_xexpr(c.operand), c.expr) << c.name;
}

}  // namespace
}  // namespace ziz::script
