/*
 * Exercises both plugin families through script source, from single expressions in tables to whole
 * scripts run under a step budget. The tables pin values and the treatment of missing or mistyped
 * arguments. The separate tests cover what a table cannot show: when arguments are evaluated, that
 * huge fills and joins stop at the text cap, and that long walks use up the budget. Those build a
 * FakeHost of their own and examine the recorded calls, the script's variables or the error.
 */
#include "ziz/script/vm/plugin_builtins.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "testing/cpu_time.hpp"
#include "testing/script_cases.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "ziz/script/vm/operators.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::check_expr_cases;
using testing::fails;
using testing::FakeHost;
using testing::near;
using testing::num;
using testing::numbers;
using testing::text;

// One library for the tests here, made on first use and not changed afterwards.
const ScriptLibrary& library() {
  static const ScriptLibrary lib = testing::vm_test_library();
  return lib;
}

// Repeated here because the constant of the same name in the implementation sits in an unnamed
// namespace and cannot be reached.
const std::string NO_KEY = "\x1D";

// Several rows fix conventions that are easy to break: quaternions have the scalar part first, the
// cross product has its signs reversed, and a list that is too short is filled with zeros, so 1,
// 2, 3 times 2, 2 gives 2, 4, 0. Texts inside a list are skipped, which is why "x", 4, 5, 6 still
// makes the dot product 4 + 10 + 18 = 32.
TEST(AnhFunctions, VectorsQuaternionsAndAngles) {
  const double inf = std::numeric_limits<double>::infinity();
  // The cosine and sine of 45 degrees: what the point halfway between two perpendicular unit
  // quaternions has in both places.
  const double h = std::sqrt(0.5);
  check_expr_cases(
      {
          {"(DegToRad 180)", num(3.141592653589793)},
          {"(RadToDeg \"x\")", num(0)},
          {"(RadToDeg 1)", num(57.29577951308232)},
          {"(GetAngleQuadrant 90)", num(2)},
          {"(GetAngleQuadrant 89.9)", num(1)},
          {"(GetAngleQuadrant -90)", num(4)},
          {"(GetAngleQuadrant -1)", num(4)},
          {"(GetAngleQuadrant 720)", num(1)},
          {"(GetAngleQuadrant 359)", num(4)},
          {"(V3CrossProductAlt (Ar_List 1, 0, 0), (Ar_List 0, 1, 0))", numbers({0, 0, -1})},
          {"(V3DotProduct (Ar_List 1, 2, 3), (Ar_List \"x\", 4, 5, 6))", num(32)},
          {"(V3DotProduct (Ar_List 1, 2))", num(0)},
          {"(V3Mult (Ar_List 1, 2, 3), (Ar_List 2, 2))", numbers({2, 4, 0})},
          {"(V3Lerp (Ar_List 0, 0, 0), (Ar_List 10, 20, 30), 0.5)", numbers({5, 10, 15})},
          {"(V3MultByScalar (Ar_List 1, 2, 3), 2)", numbers({2, 4, 6})},
          {"(V3MultByScalar 5, 2)", numbers({0, 0, 0})},
          {"(V3NormalizeAlt (Ar_List 0, 0, 0))", numbers({0, 0, 0})},
          {"(V3NormalizeAlt (Ar_List 3, 0, 4))", numbers({0.6, 0, 0.8})},
          {"(QNormalizeAlt (Ar_List 0, 0, 3, 4))", numbers({0, 0, 0.6, 0.8})},
          {"(QFromAxisAngleAlt (Ar_List 0, 0, 2), 180)", numbers({std::cos(std::acos(-1.0) / 2), 0, 0, 1})},
          {"(QMultQuatQuatAlt (Ar_List 0, 1, 0, 0), (Ar_List 0, 0, 1, 0))", numbers({0, 0, 0, 1})},
          {"(QMultQuatVector3Alt (Ar_List 2, 0, 0, 2), (Ar_List 1, 0, 0))", numbers({0, 1, 0})},
          {"(QInterpolateAlt (Ar_List 1, 0, 0, 0), (Ar_List -1, 0, 0, 0), 0.5, 1)", numbers({1, 0, 0, 0})},
          {"(QInterpolateAlt (Ar_List 1, 0, 0, 0), (Ar_List 0, 1, 0, 0), 0.5)", numbers({h, h, 0, 0})},
          {"(QInterpolateAlt (Ar_List 1, 0, 0, 0), (Ar_List 0, 1, 0, 0), 0.25, 1)",
           numbers({std::cos(std::acos(-1.0) / 8), std::sin(std::acos(-1.0) / 8), 0, 0})},
          {"(GenerateBezierPoint (Ar_List 0, 0, 0), (Ar_List 1, 2, 0), (Ar_List 2, 0, 0), 0.5)", numbers({1, 1, 0})},
          {"(Ar_Max (Ar_List 3, \"x\", 7))", num(7)},
          {"(Ar_Min (Ar_List 3, \"x\", 7))", num(3)},
          {"(Ar_RangeMath (Ar_List 3, \"x\", 7))", num(4)},
          {"(Ar_Max (Ar_List))", num(0)},
          {"(Ar_Max 5)", num(0)},
          {"(Ar_Max)", num(0)},
          {"(Ar_Max (Ar_List (Sqrt -1)))", num(-inf)},
          {"(Ar_Min (Ar_List 1, (Sqrt -1), -2))", num(-2)},
      },
      library());
}

// The key codes probe the borders of the lookup: 1 and 256 come from the long names, 2 and 59 from
// the shorter table behind them, and 183, 255 and -1 have no name. The ß rows show that only the
// first character is raised, and that it may grow into two.
TEST(AnhFunctions, TextsAndKeyNames) {
  check_expr_cases(
      {
          {"(Sv_PadStart \"7\", 3, \"0\")", text("007")},
          {"(Sv_PadStart \"abc\", 2, \"0\")", text("abc")},
          {"(Sv_PadStart \"7\", 5, \"ab\")", text("abab7")},
          {"(Sv_PadEnd \"7\", 4, \"\u00e9-\")", text("7\u00e9-\u00e9")},
          {"(Sv_PadStart \"7\", 3)", text("7")},
          {"(Sv_PadStart \"7\", -3, \"x\")", text("7")},
          {"(Sv_Capitalize \"stra\u00dfe\")", text("Stra\u00dfe")},
          {"(Sv_Capitalize \"\u00dfx\")", text("SSx")},
          {"(Sv_Capitalize \"\")", text("")},
          {"(ScanCodeToChar 1)", text("Escape")},
          {"(ScanCodeToChar 2)", text("1")},
          {"(ScanCodeToChar 59)", text("F1")},
          {"(ScanCodeToChar 255)", text(NO_KEY)},
          {"(ScanCodeToChar 256)", text("Left Mouse Button")},
          {"(ScanCodeToChar 183)", text(NO_KEY)},
          {"(ScanCodeToChar 84)", text(NO_KEY)},
          {"(ScanCodeToChar -1)", text(NO_KEY)},
          {"(ArrayToString (Ar_List 1, \"b\"))", text("[1, b]")},
          {"(ArrayToString 3)", text("")},
          {"(ArrayToString)", text("")},
      },
      library());
}

// The fill of a width past the text cap stops at the cap, and the text is
// kept whole: what a string variable keeps of the result (its first 16,384
// characters) is what the whole fill would leave. A width just past the cap
// is filled exactly.
TEST(AnhFunctions, AFillPastTheTextCapStopsThereAndKeepsTheText) {
  const std::string hundred(100, 'x');
  // Gives a marker text when the call fails or yields no text, so the comparison below reports it
  // instead of reading an empty optional.
  const auto padded = [&](const std::string& call) {
    FakeHost host;
    auto out = testing::eval_script_expr(call, host, library());
    return out.value && out.value->is_str() ? out.value->as_str()->text : std::string("<none>");
  };
  // The product is 10^18, far past what could be allocated, so a fill that is not cut would not
  // get as far as the comparison.
  const std::string huge = "1000000 * 1000000 * 1000000";
  struct Case {
    std::string call;
    std::string want;
  };
  // Width 16400 less the 100 characters of text leaves 16300 to fill, which is under the cap of
  // 16384 and so is made in full. The huge width is cut to 16384 fill characters, with the one
  // character of text on top.
  const Case cases[] = {
      {"(Sv_PadStart \"" + hundred + "\", 16400, \"0\")", std::string(16300, '0') + hundred},
      {"(Sv_PadEnd \"" + hundred + "\", 16400, \"0\")", hundred + std::string(16300, '0')},
      {"(Sv_PadStart \"7\", " + huge + ", \"0\")", std::string(16384, '0') + "7"},
      {"(Sv_PadEnd \"7\", " + huge + ", \"0\")", "7" + std::string(16384, '0')},
  };
  for (const Case& c : cases) {
    // Shortened because the calls carry the hundred-character text.
    SCOPED_TRACE(c.call.substr(0, 20));
    const std::string got = padded(c.call);
    EXPECT_EQ(got.size(), c.want.size());
    EXPECT_EQ(got, c.want);
  }
  // The stored padding of a huge width is all fill, as the whole fill's is.
  EXPECT_EQ(cap_text(padded("(Sv_PadStart \"7\", " + huge + ", \"0\")")), std::string(16384, '0'));
}

// The name is unknown, yet the error is the one from Sqrt: the argument was evaluated and failed
// before any name was compared.
TEST(AnhFunctions, ArgumentsAreEvaluatedBeforeTheNameIsLookedAt) {
  FakeHost host;
  auto out = testing::eval_script_expr("(AnhUnknown (Sqrt \"x\"))", host, library());
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->display(), "a string where a number is expected (use #)");
}

// The table covers separators, a missing separator and arguments of the wrong type. The trimming
// row with U+00A0 and U+3000 shows that white space means more than the ASCII space.
TEST(ItrFunctions, JoinReverseTrim) {
  check_expr_cases(
      {
          {"(Sv_Join (Ar_List 1, \"b\", Player), \", \")", text("1, b, Courier")},
          {"(Sv_Join (Ar_List 1, \"b\"))", text("1b")},
          {"(Sv_Join 5, \",\")", text("")},
          {"(Sv_Reverse \"ab\u00e9\")", text("\u00e9ba")},
          {"(Sv_Reverse 5)", text("")},
          {"(Sv_TrimStr \"  a b  \")", text("a b")},
          {"(Sv_TrimStr \"\u00a0x\u3000\")", text("x")},
      },
      library(), [](FakeHost& h) { h.names[0x14] = "Courier"; });
  // A name of the family's plugin that it does not have is not evaluated by it.
  FakeHost host;
  // Only "probe" is answered; other names are declined, so the unknown function ends in an error.
  // Two recorded calls prove that the argument ran once, where a third would mean that
  // itr_functions had evaluated it too.
  host.command = [](std::string_view name, const CallReceiver&, std::vector<ScriptValue>) {
    if (name == "probe") return CommandResult{ScriptValue::num(1)};
    return CommandResult{CommandResult::NotMine{}};
  };
  auto out = testing::eval_script_expr("(ItrUnknown (Probe))", host, library());
  ASSERT_TRUE(out.error);
  ASSERT_EQ(host.command_calls.size(), 2u);  // Probe once, for the game's call, then the name
  EXPECT_EQ(std::get<0>(host.command_calls[1]), "itrunknown");
}

// A long list joined with a separator as long as a string variable holds
// would be gigabytes: the joined text stops at the text cap.
TEST(ItrFunctions, JoinStopsAtTheTextCap) {
  FakeHost host;
  // Processor time is measured and not elapsed time, so waiting behind other programs does not
  // count.
  const auto start = ziz::testing::process_cpu_time();
  // Doubling "-" 14 times makes a separator of 2^14 = 16384 characters, which between 200000
  // elements would come to more than 3 billion. The second, short join shows that ordinary results
  // are left whole.
  auto run = testing::run_script(
      "scn T\nstring_var sep\nstring_var s\narray_var a\nfloat n\nfloat i\nbegin GameMode\nlet sep := \"-\"\n"
      "while i < 14\n  let sep := sep + sep\n  let i += 1\nloop\nlet a := Ar_Range 1 200000\n"
      "let n := Sv_Length (Sv_Join a, sep)\nlet s := Sv_Join (Ar_List 1, 2), \"+\"\nend\n",
      host, library());
  const auto took = ziz::testing::process_cpu_time() - start;
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  // The length equals the cap exactly: the loop may run past it, but the final cut brings the text
  // back.
  EXPECT_EQ(testing::script_var(run, host, "n"), ScriptValue::num(16384));
  EXPECT_EQ(testing::script_var(run, host, "s"), ScriptValue::str("1+2"));
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
}

// The functions that walk an array or a text pay for it: a loop of calls on
// 6,400 elements or 16,384 characters ends within the step budget. A vector
// or a quaternion read from a long array is such a walk too.
TEST(PluginFunctions, WalksOfArraysAndTextsPayForTheirElements) {
  // Each entry is a function whose work grows with its input, so one that stops charging for its
  // elements shows up here by name.
  for (const char* call : {"Ar_Max a", "Ar_RangeMath a", "Sv_Join a, \"\"", "ArrayToString a", "Sv_Reverse s",
                           "Sv_TrimStr s", "Sv_Capitalize s", "Sv_PadEnd \"x\", 16000, \"y\"", "V3DotProduct a, a",
                           "V3Mult a, a", "QNormalizeAlt a", "QMultQuatVector3Alt a, a",
                           "GenerateBezierPoint a, a, a, 0.5"}) {
    SCOPED_TRACE(call);
    FakeHost host;
    // Sets up a text of 16384 characters and an array of 6400 elements, then makes the call 100
    // times. Wrapping the call in Ar_List lets numbers, texts and arrays all be stored in the same
    // variable.
    const std::string source = std::string("scn T\nstring_var s\narray_var a\narray_var b\nfloat i\nbegin GameMode\n") +
                               "let s := \"x\"\nwhile i < 14\n  let s := s + s\n  let i += 1\nloop\nlet i := 0\n"
                               "let a := Ar_Range 1, 6400\nwhile i < 100\n  let b := Ar_List (" + call +
                               ")\n  let i += 1\nloop\nend\n";
    // The statements of both loops come to only a few hundred, well below the budget of 2000, so
    // the run can exceed it only through the charges for elements.
    auto run = testing::run_script(source, host, library(), true, 2000);
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    ASSERT_TRUE(run.result);
    EXPECT_FALSE(*run.result);
    if (!*run.result) {
      // Comparing the message rules out a run that ended for another reason, such as a wrong
      // argument.
      EXPECT_EQ(run.result->error().display(), "step budget of 2000 statements exceeded");
    }
  }
}

}  // namespace
}  // namespace ziz::script
