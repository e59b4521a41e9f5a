/*
 * Checks the built-in functions by running script text against a FakeHost and comparing values,
 * exact error texts and what the host has recorded. Pure results go through tables given to
 * check_expr_cases, with an optional function that prepares the host; cases that depend on
 * variables, printed lines or the step budget build a whole script for run_script. The last test
 * calls array_text directly on arrays it builds itself. The library is shared by the tests, while
 * hosts are made anew so that nothing recorded leaks between runs.
 */
#include "ziz/script/vm/builtins.hpp"

#include <chrono>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "testing/cpu_time.hpp"
#include "testing/script_cases.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::check_expr_cases;
using testing::fails;
using testing::FakeHost;
using testing::near;
using testing::num;
using testing::text;

// Built on first use and then shared, so the cost is paid once per process; the const reference
// keeps one test from changing it for the next.
const ScriptLibrary& library() {
  static const ScriptLibrary lib = testing::vm_test_library();
  return lib;
}

// Doubles as a probe in these tests: (Sqrt "x") fails with this text, so putting it in an argument
// shows whether that argument was evaluated.
constexpr const char* STRING_FOR_NUMBER_TEXT = "a string where a number is expected (use #)";

// Results are compared with near where degrees, logarithms or hyperbolic functions bring in
// rounding, and with num where the value is expected exactly, NaN included. The misspelt cases of
// letters, such as SIN and acos, show that names are matched without regard to case.
TEST(BuiltinFunctions, Mathematics) {
  const double nan = std::nan("");
  // Missing arguments are reported under the lower-case name and counted from 1, so index 0 of
  // ACos reads "acos without argument 1". The Floor and Ceil rows sit at the edges of the 32-bit
  // range: -2147483648.5 rounds down to one below it and is replaced, while 2147483647 is still
  // inside and passes unchanged.
  check_expr_cases(
      {
          {"(Sin 90)", near(1)},
          {"(SIN 1, 1)", near(90)},
          {"(Sin 1, 0)", near(std::sin(0.017453292519943295))},
          {"(Cos 60)", near(0.5)},
          {"(Tan 45, 0)", near(1)},
          {"(Cos 1, 1)", near(0)},
          {"(ASin 1)", near(90)},
          {"(ATan 1)", near(45)},
          {"(ACos 0.5)", near(60)},
          {"(acos 2)", num(std::nan(""))},
          {"(ACos)", fails("malformed expression: acos without argument 1")},
          {"(Cosh 1)", near(std::cosh(1.0))},
          {"(Cosh 0)", num(1)},
          {"(Tanh 1)", near(std::tanh(1.0))},
          {"(Tanh \"x\")", fails(STRING_FOR_NUMBER_TEXT)},
          {"(Sinh 0)", num(0)},
          {"(Log 8, 2)", near(3)},
          {"(Log 8)", near(std::log(8.0))},
          {"(Log10 1000)", near(3)},
          {"(Exp 0)", num(1)},
          {"(Pow 2, 10)", num(1024)},
          {"(Pow 2, 3, (Sqrt \"x\"))", num(8)},
          {"(Pow 2)", fails("malformed expression: pow without argument 2")},
          {"(Pow \"x\", (Sqrt \"y\"))", fails(STRING_FOR_NUMBER_TEXT)},
          {"(Sqrt 16)", num(4)},
          {"(SquareRoot 2.25)", num(1.5)},
          {"(Sqrt -1)", num(nan)},
          {"(Sqrt \"x\")", fails(STRING_FOR_NUMBER_TEXT)},
          {"(Floor 30000 * 100000)", num(-2147483648.0)},
          {"(Floor -2147483648.5)", num(-2147483648.0)},
          {"(Floor 2.7)", num(2)},
          {"(Ceil -0.5)", num(-0.0)},
          {"(Ceil 2147483647)", num(2147483647)},
          {"(Fmod 370, 360)", num(10)},
          {"(Fmod -10, 360)", num(350)},
          {"(Fmod 10, -360)", num(-350)},
          {"(Fmod 5, 0)", num(nan)},
          {"(Fmod 725, 360, -180)", num(5)},
          {"(Fmod 5)", fails("malformed expression: fmod without argument 2")},
          {"(Rand 5, 5)", num(5)},
          {"(ATan2 0, 0)", num(0)},
          {"(Atan2 1, 0)", near(90)},
          {"(DAtan2 0, -1)", near(180)},
          {"(V3Length 3, 4, 12)", num(13)},
          {"(V3Length 3, 4)", fails("malformed expression: v3length without argument 3")},
          {"(NumToHex 255)", text("000000FF")},
          {"(NumToHex 255, 2, 1)", text("0xFF")},
          {"(IntToHex -1)", text("FFFFFFFF")},
          {"(NumToHex 65536 * 65536)", text("00000000")},
          {"(NumToHex 255, 20)", text("000000FF")},
          {"(NumToHex 4096, 2)", text("1000")},
          {"(NumToHex 0, 0)", text("0")},
          {"(NumToHex 10, -3)", text("A")},
      },
      library());
}

// With 0.25 as the number drawn, 10 to 20 gives 10 + 0.25 * 10 = 12.5, and the reversed bounds
// give 20 + 0.25 * -10 = 17.5.
TEST(BuiltinFunctions, RandDrawsFromTheHost) {
  check_expr_cases({{"(Rand 10, 20)", num(12.5)}, {"(Rand 20, 10)", num(17.5)}}, library(),
                   [](FakeHost& h) { h.randoms = {0.25}; });
}

// "Sine" begins with a known name and must still not match. The long name fails with the text of
// its argument, which shows that the argument is evaluated once the built-ins have passed the call
// on.
TEST(BuiltinFunctions, NamesAreMatchedWholeAndLongNamesAreNotLookedAt) {
  // 18 letters: past the table, so the game is asked and nothing answers.
  check_expr_cases({{"(SinCosTanAndMore18 (Sqrt \"x\"))", fails(STRING_FOR_NUMBER_TEXT)},
                    {"(Sine 90)", fails("not built yet: the extender function Sine")}},
                   library());
  // A host of its own is needed here because the check looks at what the host was asked, not just
  // at the error.
  FakeHost host;
  auto out = testing::eval_script_expr("(ABCDEFGHIJKLMNOPQR 1)", host, library());
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->display(), "not built yet: the extender function ABCDEFGHIJKLMNOPQR");
  ASSERT_EQ(host.command_calls.size(), 1u);
  // The host gets the name in lower case, while the error above keeps the script's spelling.
  EXPECT_EQ(std::get<0>(host.command_calls[0]), "abcdefghijklmnopqr");
}

// Optional arguments of Sv_Find and Sv_Count are start, length and a flag that makes case count.
// The match has to lie wholly within the window: "lo" in the first 4 characters of "Hello" is not
// found, since "Hell" holds just the l. An empty text is found at the start position, even at 10
// in "abc", but is counted 0 times.
TEST(BuiltinFunctions, StringVariables) {
  // Splitting drops empty pieces, so "a,,b" has two. The delimiter text is a set of characters
  // unless the flag is given: "a--b-c" by "--" gives a, b and c, and with the flag a and "b-c".
  // Sv_ToNumeric reads the longest number at the front: "0x1F" is 31, but "0X1F" stops after its
  // 0. An index of -0.5 must be refused although it would truncate to 0, which is why SizeArg
  // carries the sign separately.
  check_expr_cases(
      {
          {"(Sv_Construct \"%g items of %z\", 5, \"bread\")", text("5 items of bread")},
          {"(Sv_Find \"lo\", \"Hello\")", num(3)},
          {"(Sv_Find \"LO\", \"Hello\", 0, 10, 1)", num(-1)},
          {"(Sv_Find \"LO\", \"Hello\")", num(3)},
          {"(Sv_Find \"lo\", \"Hello\", 4)", num(-1)},
          {"(Sv_Find \"lo\", \"Hello\", -1)", num(-1)},
          {"(Sv_Find \"\", \"Hello\", 2)", num(2)},
          {"(Sv_Find \"\", \"abc\", 10)", num(10)},
          {"(Sv_Find \"l\", \"Hello\", 0, 3)", num(2)},
          {"(Sv_Find \"lo\", \"Hello\", 0, 4)", num(-1)},
          // Without case the Latin-1 capitals and the one-character Unicode
          // lower case fold too; positions count characters, not bytes.
          {"(Sv_Find \"\u00dfE\", \"Stra\u00dfe\")", num(4)},
          {"(Sv_Find \"\u00dfE\", \"Stra\u00dfe\", 0, 10, 1)", num(-1)},
          {"(Sv_Find \"\u00e9t\", \"x\u00c9T\u00c9\")", num(1)},
          {"(Sv_Find \"lo\")", fails("malformed expression: sv_find without argument 2")},
          {"(Sv_Count \"aa\", \"aaaa\")", num(2)},
          {"(Sv_Count \"\", \"aaaa\")", num(0)},
          {"(Sv_Count \"a\", \"aaaa\", -2)", num(0)},
          {"(Sv_Count \"A\", \"aAaA\", 0, 10, 1)", num(2)},
          {"(Sv_Compare \"abc\", \"ABD\")", num(-1)},
          {"(Sv_Compare \"abc\", \"ABC\", 1)", num(1)},
          {"(Sv_Compare \"abc\", \"ABC\")", num(0)},
          {"(Sv_Compare \"b\", \"a\")", num(1)},
          {"(Sv_Length 5)", num(-1)},
          {"(Sv_Length \"h\u00e9llo\")", num(5)},
          {"(Sv_SubString \"abcdef\", 4, 10)", text("ef")},
          {"(Sv_SubString \"abcdef\", 9)", text("")},
          {"(Sv_SubString \"abcdef\", -1, 2)", text("")},
          {"(Sv_SubString \"abcdef\", 1, 2)", text("bc")},
          {"(Sv_SubString \"abcdef\", 2, -1)", text("cdef")},
          {"(Sv_GetChar \"\u00e9\", 0)", num(233)},
          {"(Sv_GetChar \"\u00e9\", 1)", num(-1)},
          {"(Sv_GetChar \"abc\", -0.5)", num(-1)},
          {"(Sv_GetChar \"abc\", 2147483647 * 2147483647 * 8)", num(-1)},  // past 2^64
          {"(Sv_GetChar \"abc\", 2.9)", num(99)},
          {"(Sv_ToUpper \"stra\u00dfe\")", text("STRASSE")},
          {"(Sv_ToLower \"\u00c9T\u00c9\")", text("\u00e9t\u00e9")},
          {"(Sv_ToNumeric \"  12.5kg\")", num(12.5)},
          {"(Sv_ToNumeric \"0x1F\")", num(31)},
          {"(Sv_ToNumeric \"0X1F\")", num(0)},
          {"(Sv_ToNumeric \"1e5x\")", num(100000)},
          {"(Sv_ToNumeric \"e5\")", num(0)},
          {"(Sv_ToNumeric \"-.5e\")", num(-0.5)},
          {"(Sv_ToNumeric \"\")", num(0)},
          {"(Sv_Split \"a,,b\", \",\")[1]", text("b")},
          {"(Ar_Size (Sv_Split \"a,,b\", \",\"))", num(2)},
          {"(Ar_Size (Sv_Split \"a,,b\", \"\"))", num(1)},
          {"(Sv_Split \"a--b-c\", \"--\", 1)[1]", text("b-c")},
          {"(Sv_Split \"a--b-c\", \"--\")[2]", text("c")},
          {"(Sv_Percentify \"50% of 10%\")", text("50%% of 10%%")},
      },
      library());
}

// The functions that change a string variable, and what the variable holds after.
TEST(BuiltinFunctions, StringVariableChanges) {
  // The result is what the call returns into r; after is what s holds then, having started as
  // "banana" in every case.
  struct Case {
    std::string statement;
    double result;
    std::string after;
  };
  // Sv_Replace takes "old|new", the variable, start, length, a case flag and a limit on
  // replacements. Start 2 and length 2 cover "na", so just the a at index 3 changes and "banbna"
  // results. Without a bar the text found is removed: taking "an" twice out of "banana" leaves
  // "ba". An insert at 10 is past the end and changes nothing, while 6 is the end itself and
  // appends. In the "%g" row the format's values come before the variable.
  const std::vector<Case> cases = {
      {"(Sv_Replace \"a|b\", s)", 3, "bbnbnb"},
      {"(Sv_Replace \"a|b\", s, 0, 10, 0, 1)", 1, "bbnana"},
      {"(Sv_Replace \"a|b\", s, 2, 2)", 1, "banbna"},
      {"(Sv_Replace \"A|x\", s, 0, 10, 1)", 0, "banana"},
      {"(Sv_Replace \"an\", s)", 2, "ba"},
      {"(Sv_Replace \"a|b\", s, -4, 10, 0, -1)", 0, "banana"},
      {"(Sv_Erase s, 2, 2)", 0, "bana"},
      {"(Sv_Erase s, 2)", 0, "ba"},
      {"(Sv_Erase s, -1)", 0, "banana"},
      {"(Sv_Insert \"X\", s, 10)", 0, "banana"},
      {"(Sv_Insert \"X\", s)", 0, "Xbanana"},
      {"(Sv_Insert \"%g\", 7, s, 6)", 0, "banana7"},
      {"(Sv_Set \"%z!\", \"hey\", s)", 0, "hey!"},
  };
  // An ASSERT that fails returns from the whole test, so the cases after it are not run; the trace
  // names the statement that stopped it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    FakeHost host;
    std::string source = "scn T\nstring_var s\nfloat r\nbegin GameMode\nlet s := \"banana\"\nlet r := " +
                         c.statement + "\nend\n";
    auto run = testing::run_script(source, host, library());
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list of errors.
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    // Two levels are checked: whether a block ran at all, and whether that run ended without an
    // error. Reading the second without the first would look into an empty result.
    ASSERT_TRUE(run.result && *run.result) << (run.result ? run.result->error().display() : "no block");
    EXPECT_EQ(testing::script_var(run, host, "r"), ScriptValue::num(c.result));
    EXPECT_EQ(testing::script_var(run, host, "s"), ScriptValue::str(c.after));
  }
}

// A replacement that would grow the variable past the text cap stops
// building there; every replacement is still counted.
TEST(BuiltinFunctions, ReplacingStopsAtTheTextCap) {
  FakeHost host;
  // Processor time is measured and not the clock on the wall, so other work on the machine
  // disturbs the limit less.
  const auto start = ziz::testing::process_cpu_time();
  // Fourteen doublings make s and t 2 to the 14th, 16,384, characters long. Replacing every a of s
  // by all of t would need 16,384 * 16,384 characters, about 268 million, so the cap must stop the
  // building early.
  auto run = testing::run_script(
      "scn T\nstring_var s\nstring_var t\nfloat r\nfloat i\nbegin GameMode\nlet s := \"a\"\nlet t := \"b\"\n"
      "while i < 14\n  let s := s + s\n  let t := t + t\n  let i += 1\nloop\n"
      "let r := (Sv_Replace \"a|%z\", t, s)\nend\n",
      host, library());
  const auto took = ziz::testing::process_cpu_time() - start;
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  // The count covers all 16,384 matches, although the first replacement alone already fills the
  // text to the length checked next.
  EXPECT_EQ(testing::script_var(run, host, "r"), ScriptValue::num(16384));
  EXPECT_EQ(testing::script_var(run, host, "s"), ScriptValue::str(std::string(16384, 'b')));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  RecordProperty("replace_ms", static_cast<int>(ms));
  // A generous bound, meant to catch work that grows with the product of the two lengths and not
  // small differences in speed.
  EXPECT_LT(ms, 500);
}

// The string functions pay for the characters they walk: a loop of calls
// on a text of 16,384 characters ends within the step budget.
TEST(BuiltinFunctions, StringFunctionsPayForTheirText) {
  // One call per function that walks its text. Some return a number, some a text and Sv_Split an
  // array, so the script wraps each result in Ar_List to store them all in the same variable.
  for (const char* call : {"Sv_ToUpper s", "Sv_Length s", "Sv_Find \"q\", s", "Sv_Split s, \"q\"",
                           "Sv_SubString s, 1, 5", "Sv_ToNumeric s"}) {
    SCOPED_TRACE(call);
    FakeHost host;
    // The two loops run 14 and 100 times over a handful of statements, a few hundred in all. That
    // is well below the budget of 2000, so exceeding it has to come from the charge for the text.
    const std::string source = std::string("scn T\nstring_var s\narray_var a\nfloat r\nfloat i\nbegin GameMode\n") +
                               "let s := \"x\"\nwhile i < 14\n  let s := s + s\n  let i += 1\nloop\nlet i := 0\n"
                               "while i < 100\n  let a := Ar_List (" + call + ")\n  let i += 1\nloop\nend\n";
    auto run = testing::run_script(source, host, library(), true, 2000);
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    ASSERT_TRUE(run.result);
    // Success would be the failure here: the run has to end in an error, and the next line makes
    // sure that it is the budget and nothing else.
    ASSERT_FALSE(*run.result);
    EXPECT_EQ(run.result->error().display(), "step budget of 2000 statements exceeded");
  }
}

// An array written out as text pays for every element it writes: d holds c
// 64 times, c holds b 64 times, so one text of d writes 266,304 elements
// from 192 stored ones, and e's 4,096 elements are walked at every Print
// and every join that writes its text.
TEST(BuiltinFunctions, PrintedArraysPayForTheirElements) {
  // Each statement is repeated the given number of times. For d once is enough: 64 entries, 64 *
  // 64 below them and 64 * 64 * 64 below those add up to 266,304. The 4,096 elements of e are
  // written 60 times over, 245,760 in all.
  struct Case {
    const char* statement;
    int times;
  };
  const Case cases[] = {{"PrintV d", 1},  {"DebugPrintVar d", 1}, {"let s := $d", 1},
                        {"Print e", 60},  {"PrintD e", 60},       {"let s := Sv_Join f, \"\"", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    FakeHost host;
    // PrintD shows nothing while debug mode is off. It has to be on for the debug statements to
    // write their arrays and be charged for the elements.
    host.debug_on.insert("unit");
    // The two pairs of braces take the count and the statement, in that order. f is a list holding
    // e, so that Sv_Join has to write e as text to join it.
    const std::string source = fmt::format(
        "scn T\narray_var b\narray_var c\narray_var d\narray_var e\narray_var f\nstring_var s\nint i\nbegin GameMode\n"
        "let b := Ar_Range 1, 64\nlet e := Ar_Range 1, 4096\nlet f := Ar_List e\nlet c := Ar_Construct \"array\"\n"
        "let d := Ar_Construct \"array\"\nwhile i < 64\n  Ar_Append c, b\n  Ar_Append d, c\n  let i += 1\nloop\n"
        "let i := 0\nwhile i < {}\n  {}\n  let i += 1\nloop\nend\n",
        c.times, c.statement);
    auto run = testing::run_script(source, host, library(), true, 3000);
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    ASSERT_TRUE(run.result);
    ASSERT_FALSE(*run.result);
    EXPECT_EQ(run.result->error().display(), "step budget of 3000 statements exceeded");
  }
}

// A run that reads only in part ("1.1.1..." reads as 1.1) is read once,
// not shortened a character at a time: reading the longest text as a
// number costs a few times what upper-casing it does, where shortening it
// costs a multiple that grows with its length.
TEST(BuiltinFunctions, ToNumericOfALongRunCostsItsLength) {
  // Runs one call 40 times on a text of "1." doubled 13 times, 16,384 characters, and returns the
  // processor time of the whole run. Building the text is part of both measurements, so it weighs
  // on each side alike.
  const auto cost = [](const std::string& call) {
    FakeHost host;
    const std::string source = "scn T\nstring_var s\nstring_var t\nfloat r\nfloat i\nbegin GameMode\n"
                               "let s := \"1.\"\nwhile i < 13\n  let s := s + s\n  let i += 1\nloop\nlet i := 0\n"
                               "while i < 40\n  let " + call + "\n  let i += 1\nloop\nend\n";
    const auto start = ziz::testing::process_cpu_time();
    auto run = testing::run_script(source, host, library());
    const auto took = ziz::testing::process_cpu_time() - start;
    // A script that stopped early would look cheap, so its time counts only if the run went
    // through.
    EXPECT_TRUE(run.result && *run.result) << call;
    return took;
  };
  const auto walk = cost("t := Sv_ToUpper s");
  const auto read = cost("r := Sv_ToNumeric s");
  // Measured against upper-casing the same text, the limit moves with the speed of the machine.
  // The factor 16 leaves room for reading being the dearer of the two, and the 50 milliseconds
  // absorb noise when both times are small.
  EXPECT_LT(read, 16 * ziz::testing::at_least_a_tick(walk) + std::chrono::milliseconds(50));
}

// Misuse ends in one of three ways: an error recorded with the host while the script goes on, a
// failed expression, or a special value returned.
TEST(BuiltinFunctions, StringVariableMisuse) {
  FakeHost host;
  // Nothing stands before the bar, so there is no text to look for. The run still succeeds, and
  // the complaint is found in script_errors.
  auto run = testing::run_script("scn T\nstring_var s\nfloat r\nbegin GameMode\nlet r := (Sv_Replace \"|x\", s)\nend\n",
                                 host, library());
  ASSERT_TRUE(run.result && *run.result);
  EXPECT_EQ(host.script_errors, std::vector<std::string>{"Sv_Replace with an empty text to replace"});

  // A literal cannot be changed, so Sv_Replace, Sv_Erase and Sv_Insert fail on one, whereas Sv_Set
  // with 5 for its target answers 0. The third member of a case declares a variable that is left
  // unset: its length is -1, and comparing with it gives -2, which cannot be taken for the
  // orderings -1, 0 and 1.
  check_expr_cases({{"(Sv_Replace \"a|b\", \"text\")", fails("Sv_Replace needs a string variable")},
                    {"(Sv_Erase \"text\")", fails("Sv_Erase needs a string variable")},
                    {"(Sv_Insert \"x\")", fails("Sv_Insert needs a string variable")},
                    {"(Sv_Set \"x\", 5)", num(0)},
                    {"(Sv_Length s)", num(-1), "string_var s"},
                    {"(Sv_Compare \"a\", s)", num(-2), "string_var s"}},
                   library());

  // Sv_Destruct takes the text away and zeroes the variable.
  FakeHost h2;
  // r is assigned twice, so what it holds at the end is the length read after the destruction; -1
  // is also the answer for a variable that was never set.
  auto destruct = testing::run_script(
      "scn T\nstring_var s\nfloat r\nbegin GameMode\nlet s := \"x\"\nlet r := (Sv_Destruct s)\nlet r := (Sv_Length s)\nend\n",
      h2, library());
  ASSERT_TRUE(destruct.result && *destruct.result);
  // Looks into the store itself, since a zeroed variable alone would not show that the text was
  // taken out.
  EXPECT_TRUE(h2.store->strings.empty());
  EXPECT_EQ(testing::script_var(destruct, h2, "r"), ScriptValue::num(-1));
}

// The failing argument given to GetNVSERevision is there to show that it is not evaluated. Plugin
// names must match in full, though not in case: "jip ln nvse" is found and "JIP LN" is not. 65280
// * 65536 + 1 is 0xFF000001, an id whose top byte is 255.
TEST(BuiltinFunctions, QueriesAboutPluginsAndTheExtender) {
  check_expr_cases(
      {
          {"(GetNVSEVersion)", num(6)},
          {"(GetNVSERevision (Sqrt \"x\"))", num(4)},
          {"(GetNVSEBeta)", num(9)},
          {"(GetPluginVersion \"jip ln nvse\")", num(57.3)},
          {"(GetPluginVersion \"JIP LN\")", num(-1)},
          {"(GetPluginVersion 5)", num(-1)},
          {"(IsPluginInstalled \"JohnnyGuitarNVSE\")", num(1)},
          {"(IsPluginInstalled \"Unknown Plugin\")", num(0)},
          {"(GetModIndex \"Nothing.esp\")", num(255)},
          {"(GetModIndex \"falloutnv.ESM\")", num(0)},
          {"(GetSourceModIndex 167772161)", num(10)},
          {"(GetSourceModIndex 65280 * 65536 + 1)", num(255)},
          {"(GetSourceModIndex 0)", num(-1)},
          {"(GetSourceModIndex)", num(-1)},
          {"(IsFormValid 1.5)", num(0)},
          {"(IsFormValid 0)", num(0)},
          {"(IsFormValid 20)", num(1)},
          {"(IsFormValid 21)", num(0)},
          {"(IsReference 20)", num(1)},
          {"(IsReference 7)", num(0)},
          {"(IsReference \"x\")", fails(STRING_FOR_NUMBER_TEXT)},
          {"(GetObjectType 20)", num(42)},
          {"(GetType 7)", num(42)},
          {"(GetObjectType 30)", num(24)},
          {"(GetObjectType 31)", num(0)},
          {"(GetObjectType 32)", num(40)},
          {"(GetObjectType)", num(0)},
          {"(GetFormIDString 20)", text("00000014")},
          {"(GetFormIDString 2.5)", text("00000000")},
          {"(GetNumItems 40)", num(3)},
          {"(ListGetCount 41)", num(0)},
          {"(GetNumItems)", num(2)},
      },
      library(), [](FakeHost& h) {
        // Stored in lower case while the script writes "falloutnv.ESM". Its index is 0, which
        // tells a plugin that was found from the 255 of one that was not.
        h.mods["falloutnv.esm"] = 0;
        // 20 is a placed reference and 7 the base it comes from, so both report the type code 42,
        // but IsReference holds for 20 alone. "NONE" is known to the host yet absent from the type
        // list, which gives 0 for form 31.
        h.types = {{20, "ACHR"}, {7, "NPC_"}, {30, "ARMA"}, {31, "NONE"}, {32, "WEAP"}, {40, "FLST"}};
        h.bases = {{20, 7}};
        h.items = {{40, {1, 2, 3}}, {20, {5, 6}}};
        // Makes (GetNumItems) without an argument count the 2 items of form 20. (GetObjectType)
        // still answers 0, as it does not turn to the script's own reference.
        h.self = 20;
      });
}

// A plugin that is not found is recorded as well, with the 255 that the script received. The
// entries follow the order of evaluation, left operand first, and keep the plugin name as the
// script wrote it.
TEST(BuiltinFunctions, PluginQueriesAreRecorded) {
  FakeHost host;
  auto out = testing::eval_script_expr("(GetModIndex \"Nothing.esp\") + (IsPluginInstalled \"kNVSE\")", host, library());
  ASSERT_TRUE(out.value);
  using Recorded = std::tuple<std::string, std::string, double>;
  EXPECT_EQ(host.recorded, (std::vector<Recorded>{{"getmodindex", "Nothing.esp", 255}, {"isplugininstalled", "kNVSE", 1}}));
}

// Follows one script through debug mode off and then on. While it is off, DPrintV does not even
// evaluate its argument, which would otherwise fail the run.
TEST(BuiltinFunctions, ConsoleAndDebugOutput) {
  FakeHost host;
  host.local_names = {};
  auto run = testing::run_script(
      "scn T\nfloat count\narray_var list\nbegin GameMode\n"
      "let count := 5\n"
      "let list := (Ar_List 1, 2)\n"
      "(Print \"plain\")\n"
      "(PrintC \"%g and %z\", 1.5, \"two\")\n"
      "(PrintV count, 1 + 2, list)\n"
      "(PrintD \"hidden\")\n"
      "(DPrintV (Sqrt \"never evaluated\"))\n"
      "(DebugPrint \"hidden too\")\n"
      "(SetDebugMode 1)\n"
      "(PrintD \"shown\")\n"
      "(DebugPrintVar count)\n"
      "(Assert 0)\n"
      "(Assert \"x\")\n"
      "end\n",
      host, library());
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  // A variable is labelled with its name and any other expression with "?", so 1 + 2 prints as "?:
  // 3". The two hidden texts are missing, and count appears a second time because DebugPrintVar
  // comes after SetDebugMode.
  EXPECT_EQ(host.printed, (std::vector<std::string>{"plain", "1.5 and two", "count: 5", "?: 3", "list: [1, 2]", "shown",
                                                    "count: 5"}));
  // One entry for two asserts: 0 counts as false and is reported, the text "x" passes. The script
  // runs on after the failed one.
  EXPECT_EQ(host.script_errors, std::vector<std::string>{"Assert failed"});
}

// The plugin is the last argument: 3 is on from the start, and 7 is switched on by the left
// operand of the sum before the right one asks about it. A negative index answers 0 without
// failing.
TEST(BuiltinFunctions, DebugModeByPlugin) {
  check_expr_cases({{"(GetDebugMode)", num(0)},
                    {"(GetDebugMode 3)", num(1)},
                    {"(GetDbMode -5)", num(0)},
                    {"(SetDebugMode 1, 7) + (GetDebugMode 7)", num(1)}},
                   library(), [](FakeHost& h) { h.debug_on = {"mod 3"}; });
  FakeHost host;
  ASSERT_TRUE(testing::eval_script_expr("(GetDebugMode -5)", host, library()).value);
  // The optional is empty because the script asks for the mode and does not set it.
  EXPECT_EQ(host.debug_calls.back(), (std::tuple<std::optional<bool>, std::uint32_t, std::uint32_t>{std::nullopt, 1, 0}));
}

// A message box goes to the host as its message and a list of buttons, both cut from one format
// text at the bars.
TEST(BuiltinFunctions, MessageBoxes) {
  struct Case {
    std::string format;
    std::string message;
    std::vector<std::string> buttons;
  };
  // Without a bar the single button "Ok" is supplied, but a bar at the end counts as one button
  // with an empty label. Of twelve buttons the first ten are kept and the others dropped without
  // an error.
  const std::vector<Case> cases = {
      {"Hello|Yes|No", "Hello", {"Yes", "No"}},
      {"Hello", "Hello", {"Ok"}},
      {"Hi|", "Hi", {""}},
      {"M|1|2|3|4|5|6|7|8|9|10|11|12", "M", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    FakeHost host;
    ASSERT_TRUE(testing::eval_script_expr("(MessageBoxEx \"" + c.format + "\")", host, library()).value);
    ASSERT_EQ(host.message_boxes.size(), 1u);
    EXPECT_EQ(host.message_boxes[0].first, c.message);
    EXPECT_EQ(host.message_boxes[0].second, c.buttons);
  }
  FakeHost host;
  // MessageEx lands in the same list with no buttons at all, which tells it apart from a box that
  // got the default "Ok".
  ASSERT_TRUE(testing::eval_script_expr("(MessageEx \"%g coins\", 3)", host, library()).value);
  EXPECT_EQ(host.message_boxes, (std::vector<std::pair<std::string, std::vector<std::string>>>{{"3 coins", {}}}));
}

// Sets the order of the sources against each other. With both a receiver and the argument 30,
// GetBaseObject answers for Player and GetObjectType for 30. IsFormValid looks at its argument
// alone, so Player does not rescue a 0.
TEST(BuiltinFunctions, FormOfTheReceiverOrTheArgument) {
  // Player is the reference 20, an ACHR placed from the NPC_ 7; the
  // running script's own reference is the ARMA 30.
  check_expr_cases(
      {
          {"(GetBaseObject 20)", testing::ref(7)},
          {"(GetBaseObject)", testing::ref(30)},
          {"(GetBaseObject 0)", testing::ref(0)},
          {"(GetBaseObject 99)", testing::ref(0)},
          {"(GetBaseObject 20.5)", testing::ref(0)},
          {"(GetBaseObject \"x\")", fails(STRING_FOR_NUMBER_TEXT)},
          {"(Player.GetBaseObject)", testing::ref(7)},
          {"(Player.GetBaseObject 30)", testing::ref(7)},
          {"(Player.GetObjectType)", num(42)},
          {"(Player.GetObjectType 30)", num(24)},
          {"(Player.GetSourceModIndex)", num(0)},
          {"(Player.GetSourceModIndex 167772161)", num(10)},
          {"(Player.GetNumItems)", num(2)},
          {"(Player.GetNumItems 40)", num(3)},
          {"(Player.IsFormValid 0)", num(0)},
      },
      library(), [](FakeHost& h) {
        h.types = {{20, "ACHR"}, {7, "NPC_"}, {30, "ARMA"}, {40, "FLST"}};
        // 30 is its own base, so an answer of 30 means that the script's own reference was used,
        // and 7 that it was Player. Form 99 has no base, and (GetBaseObject 99) gives the
        // reference 0.
        h.bases = {{20, 7}, {30, 30}};
        h.items = {{40, {1, 2, 3}}, {20, {5, 6}}};
        h.self = 30;
      });
  // No receiver, no argument and no own reference: nothing is evaluated.
  check_expr_cases({{"(GetBaseObject)", testing::ref(0)}}, library());
}

// Functions that print values name the missing argument, those that take a format speak of a
// missing format string, and PrintVar without arguments simply answers 0. PrintD fails on a bad
// argument although debug mode is off: unlike DPrintV it evaluates first.
TEST(BuiltinFunctions, OutputMisuse) {
  check_expr_cases(
      {
          {"(Print)", fails("malformed expression: print without argument 1")},
          {"(PrintD)", fails("malformed expression: printd without argument 1")},
          {"(PrintDebug)", fails("malformed expression: printdebug without argument 1")},
          {"(SetDebugMode)", fails("malformed expression: setdebugmode without argument 1")},
          {"(Assert)", fails("malformed expression: assert without argument 1")},
          {"(PrintC)", fails("malformed expression: a format string is missing")},
          {"(PrintToConsole)", fails("malformed expression: a format string is missing")},
          {"(DebugPrint)", fails("malformed expression: a format string is missing")},
          {"(MessageEx)", fails("malformed expression: a format string is missing")},
          {"(MessageBoxEx)", fails("malformed expression: a format string is missing")},
          {"(Print (Sqrt \"x\"))", fails(STRING_FOR_NUMBER_TEXT)},
          {"(PrintD (Sqrt \"x\"))", fails(STRING_FOR_NUMBER_TEXT)},
          {"(PrintVar)", num(0)},
      },
      library());
  // A failed expansion shows nothing.
  FakeHost host;
  // The first part of the format fails on "x", which is no number, and this happens before the
  // host is asked to show a box.
  auto out = testing::eval_script_expr("(MessageBoxEx \"%g|Yes\", \"x\")", host, library());
  EXPECT_TRUE(out.error);
  EXPECT_TRUE(host.message_boxes.empty());
}

// The same output through the longer names. The run passes false as its last argument, and the
// failing PrintVar is expected as a warning on the host, with the script going on to the line
// after it.
TEST(BuiltinFunctions, OutputUnderTheLongNames) {
  FakeHost host;
  auto run = testing::run_script(
      "scn T\nfloat count\nbegin GameMode\n"
      "let count := 5\n"
      "(PrintToConsole \"%g left\", count)\n"
      "(PrintDebug \"hidden\")\n"
      "(SetDebugMode 1)\n"
      "(PrintDebug count)\n"
      "(PrintVar count, (Sqrt \"x\"), count)\n"
      "(PrintVar 2 * 2)\n"
      "end\n",
      host, library(), false);
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  // PrintVar stops at the argument that fails; the line before it stays.
  EXPECT_EQ(host.printed, (std::vector<std::string>{"5 left", "5", "count: 5", "?: 4"}));
  ASSERT_EQ(host.warnings.size(), 1u);
  // The warning comes from the (Sqrt "x") in the middle of PrintVar's arguments; the last one,
  // count again, is not printed.
  EXPECT_EQ(host.warnings[0].display(), STRING_FOR_NUMBER_TEXT);
}

// Each array is made in a fixed order because the expected text contains an id: the list that
// holds itself is the third one made, hence "array #3".
TEST(BuiltinFunctions, ArrayTextWritesNestedArraysOnce) {
  FakeHost host;
  VmContext ctx{host, library()};
  ArrayStore& store = host.arrays_ref();
  std::uint32_t map = new_array(store, ArrayKind::Map, {{ArrayKey(1.0), ScriptValue::num(10)}});
  std::uint32_t smap = new_array(store, ArrayKind::StringMap, {{ArrayKey("a"), ScriptValue::str("x")}});
  std::uint32_t self = new_array(store, ArrayKind::List, {});
  // Added after the array exists, since the entry needs the id that new_array returns.
  array_get(store, self)->entries.emplace_back(ArrayKey(0.0), ScriptValue::array(self));
  // The id 999 belongs to no array; it has to print as "(no array)" and not fail the whole text.
  std::uint32_t outer = new_array(store, ArrayKind::List,
                                  {{0.0, ScriptValue::array(map)}, {1.0, ScriptValue::array(smap)},
                                   {2.0, ScriptValue::array(self)}, {3.0, ScriptValue::array(999)}});
  std::vector<std::uint32_t> stack;
  // The list holding itself prints as "[array #3]": it is on the stack when its own entry is
  // reached, so only the reference is written and the recursion ends.
  EXPECT_EQ(array_text(ctx, outer, stack).value(), "[[1: 10], [a: x], [array #3], (no array)]");
  // Each id put on the stack has to be taken off again, or a later text using the same stack would
  // mistake that array for one still being written. The same is checked below after a failure.
  EXPECT_TRUE(stack.empty());
  // A chain nested past the bound is refused instead of exhausting the stack.
  std::uint32_t chain = new_array(store, ArrayKind::List, {});
  // Each turn wraps the chain in a new list, so 300 levels lie above the innermost one, well past
  // the bound of 200.
  for (int i = 0; i < 300; ++i) chain = new_array(store, ArrayKind::List, {{0.0, ScriptValue::array(chain)}});
  EXPECT_EQ(array_text(ctx, chain, stack).error(), VmError::message("arrays nested deeper than 200"));
  EXPECT_TRUE(stack.empty());
  // Without a store, an id that was valid a moment ago must give an error instead of a lookup in
  // nothing.
  host.store.reset();
  EXPECT_EQ(array_text(ctx, outer, stack).error(), VmError::not_built(NO_STORE));
}

}  // namespace
}  // namespace ziz::script
