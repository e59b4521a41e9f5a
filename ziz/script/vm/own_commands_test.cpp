/*
 * Checks the conversion, evaluation, bit, character and running-script functions by evaluating
 * script expressions and comparing the value or the error text. Plain cases go through
 * check_expr_cases as tables of source and expected outcome. Where the order of evaluation or an
 * effect on the host matters, a test builds its own FakeHost and looks at what it recorded.
 */
#include "ziz/script/vm/own_commands.hpp"

#include <gtest/gtest.h>

#include "testing/script_cases.hpp"
#include "testing/script_host_fake.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::check_expr_cases;
using testing::fails;
using testing::FakeHost;
using testing::num;
using testing::ref;
using testing::text;

// Built on the first call and then shared by the tests here, which take it by const reference.
const ScriptLibrary& library() {
  static const ScriptLibrary lib = testing::vm_test_library();
  return lib;
}

// Pins the lenient and strict readings of ToNumber side by side, the forms of prefix that
// hexadecimal reading strips, and the difference between Let, which passes an error on, and
// TestExpr, which turns it into 0.
TEST(OwnCommands, ConversionsAndEvaluation) {
  check_expr_cases(
      {
          {"(ToString (Ar_List 1))", text("NULL")},
          {"(ToString 2.5)", text("2.5")},
          {"(ToString)", fails("malformed expression: ToString without its argument")},
          {"(ToNumber \"12abc\")", num(12)},
          {"(ToNumber \" 0x1A\")", num(26)},
          {"(ToNumber \"0x0xff\", 1)", num(255)},
          {"(ToNumber \"0x0X0x1f\", 1)", num(0)},
          {"(ToNumber \"  ff  \", 1)", num(255)},
          {"(ToNumber \"abc\")", num(0)},
          {"(ToNumber \"abc\", 0, 1)", fails("ToNumber could not convert \"abc\"")},
          {"(ToNumber \"a%qb\", 0, 1)", fails("ToNumber could not convert \"a\\\"b\"")},
          {"(ToNumber Player)", num(20)},
          {"(Eval \"\")", num(0)},
          {"(Eval \"x\")", num(1)},
          {"(Eval Player)", ref(0x14)},
          {"(Eval 2.5)", num(2.5)},
          {"(Let)", num(0)},
          {"(Let 7)", num(7)},
          {"(TestExpr (Sqrt \"x\"))", num(0)},
          {"(TestExpr (Sqrt 4))", num(1)},
          {"(TestExpr)", num(0)},
      },
      library());
}

TEST(OwnCommands, ToNumberReadsItsFlagsFirst) {
  FakeHost host;
  // Each command answers with its own name as a text. The value being converted therefore shows
  // which call produced it, and the two flags, being texts such as "third", count as true.
  host.command = [](std::string_view name, const CallReceiver&, std::vector<ScriptValue>) {
    return CommandResult{ScriptValue::str(std::string(name))};
  };
  auto out = testing::eval_script_expr("(ToNumber (Second), (Third), (Fourth))", host, library());
  ASSERT_TRUE(out.error);  // "second" does not read as hexadecimal, and the strict flag is set
  EXPECT_EQ(out.error->display(), "ToNumber could not convert \"second\"");
  // An assertion and not an expectation, because the lines below index into the list.
  ASSERT_EQ(host.command_calls.size(), 3u);
  EXPECT_EQ(std::get<0>(host.command_calls[0]), "third");
  EXPECT_EQ(std::get<0>(host.command_calls[1]), "fourth");
  EXPECT_EQ(std::get<0>(host.command_calls[2]), "second");
}

// The edge cases sit at the limits of 32 bits: an index of 33 wraps for GetBit, an index of 40
// changes nothing for SetBit, and a shift by 32 or by -1 gives 0. Results are unsigned, so 1
// shifted left by 31 is 2147483648 and not a negative number.
TEST(OwnCommands, BitsAndCharacters) {
  check_expr_cases(
      {
          {"(IntToBin 5, 8, 1)", text("0b00000101")},
          {"(IntToBin 5)", text("101")},
          {"(IntToBin 0)", text("0")},
          {"(IntToBin -1)", text(std::string(32, '1'))},
          {"(IntToBin 1, 1000)", text(std::string(511, '0') + "1")},
          {"(IntToBin \"x\")", fails("a string where a number is expected (use #)")},
          {"(GetBit 6, 33)", num(1)},
          {"(GetBit 6, 0)", num(0)},
          {"(GetBit 6, 1, (Sqrt 4))", num(1)},
          {"(GetBit 6, 1, (Sqrt \"x\"))", fails("a string where a number is expected (use #)")},
          {"(GetBit 6)", fails("malformed expression: GetBit without its argument")},
          {"(SetBit 1, 3)", num(9)},
          {"(SetBit 9, 3, 0)", num(1)},
          {"(SetBit 1, 40)", num(1)},
          {"(ClearBit 15, 0)", num(14)},
          {"(LeftShift 1, 31)", num(2147483648.0)},
          {"(LeftShift 1, 32)", num(0)},
          {"(RightShift 256, 4)", num(16)},
          {"(RightShift 256, -1)", num(0)},
          {"(LogicalAnd 12, 10)", num(8)},
          {"(LogicalOr 12, 10)", num(14)},
          {"(LogicalXor 12, 10)", num(6)},
          {"(LogicalNot 0)", num(4294967295.0)},
          {"(LogicalAnd -1, 65536 * 65536 + 1)", num(1)},
          {"(IsDigit 48)", num(1)},
          {"(IsDigit 47)", num(0)},
          {"(IsLetter 122)", num(1)},
          {"(IsUpperCase 97)", num(0)},
          {"(IsPrintable 126)", num(1)},
          {"(IsPunctuation 64)", num(1)},
          {"(IsPunctuation 65)", num(0)},
          {"(ToUpper 97)", num(65)},
          {"(ToUpper 300)", num(300)},
          {"(ToLower 90)", num(122)},
          {"(CharToAscii \"A\")", num(65)},
          {"(CharToAscii \"AB\")", num(-1)},
          {"(CharToAscii \"\u00e9\")", num(-1)},
          {"(CharToAscii 65)", num(-1)},
          {"(AsciiToChar 233)", text("\u00e9")},
          {"(AsciiToChar 0)", text("")},
          {"(AsciiToChar 256)", text("")},
      },
      library());
}

TEST(OwnCommands, QuestionsAboutTheRunningScript) {
  // Multiplying the first answer by 10 tells the two calls apart: 10 means 1 and then 0, where 11
  // would mean that the second call was answered like the first. The host has an owner but no
  // caller, so GetCallingScript gives the null reference.
  check_expr_cases({{"(GetGameLoaded) * 10 + (GetGameLoaded)", num(10)},
                    {"(GetGameRestarted)", num(1)},
                    {"(GetCurrentScript)", ref(0x1234)},
                    {"(GetCallingScript)", ref(0)},
                    {"(SetFunctionValue 5)", fails("SetFunctionValue outside a user-defined function")}},
                   library(), [](FakeHost& h) { h.owner_ref = 0x1234; });
  FakeHost host;
  // With this flag set the fake host accepts the value that it refuses in the table above, and it
  // keeps what it was given in function_values.
  host.in_function = true;
  auto out = testing::eval_script_expr("(SetFunctionValue \"done\")", host, library());
  ASSERT_TRUE(out.value);
  EXPECT_EQ(host.function_values, std::vector<ScriptValue>{ScriptValue::str("done")});
}

}  // namespace
}  // namespace ziz::script
