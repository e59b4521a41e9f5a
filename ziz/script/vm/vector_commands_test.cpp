/*
 * Runs the commands as script text against a fake host and checks what they leave in the
 * variables. `run` wraps one call in a small script and returns the run's error together with the
 * values of a to d, which expect_values compares within 1e-9. The tests cover plain results, the
 * two formulas of the interpolation, and the errors for misuse.
 */
#include "ziz/script/vm/vector_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;

// Built on the first call and shared by the runs after it.
const ScriptLibrary& library() {
  static const ScriptLibrary lib = testing::vm_test_library();
  return lib;
}

// The values are collected after a failed run as well, so an error does not mean the list is
// empty.
struct Outcome {
  std::optional<VmError> error;
  std::vector<double> values;  // a, b, c, d after the run
};

// Runs `let r := <call>` in a script that declares a, b, c and d.
Outcome run(const std::string& call) {
  // A new host for each call keeps one run's variables out of the next.
  FakeHost host;
  auto result = testing::run_script(
      "scn T\nfloat a\nfloat b\nfloat c\nfloat d\nfloat r\nbegin GameMode\nlet r := " + call + "\nend\n", host,
      library());
  Outcome out;
  // The streamed text is evaluated only when the check fails, that is, when the list has a first
  // entry.
  EXPECT_TRUE(result.compile_errors.empty()) << result.compile_errors.front();
  if (!result.result) return out;
  if (!*result.result) out.error = result.result->error();
  for (const char* n : {"a", "b", "c", "d"}) out.values.push_back(testing::script_var(result, host, n)->as_num()->value);
  return out;
}

// `want` may be shorter than the four variables: for commands with three outputs, d is not
// compared.
void expect_values(const Outcome& o, std::vector<double> want) {
  ASSERT_FALSE(o.error) << o.error->display();
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(o.values[i], want[i], 1e-9) << "output " << i;
}

TEST(VectorCommands, Results) {
  const double h = std::sqrt(0.5);
  expect_values(run("(QToEuler \"a\", \"b\", \"c\", 1, 0, 0, 0)"), {0, 0, 0});
  // "A" finds the variable a, so names match whatever their case.
  expect_values(run("(QToEuler \"A\", \"b\", \"c\", 0.7071067811865476, 0.7071067811865476, 0, 0)"), {90, 0, 0});
  // The input has length 2.83 and is normalised first; the fifth input, 1, picks the form without
  // a y turn.
  expect_values(run("(QToEuler \"a\", \"b\", \"c\", 2, 0, 0, 2, 1)"), {0, 0, 90});
  expect_values(run("(QFromEuler \"a\", \"b\", \"c\", \"d\", 90, 0, 0)"), {h, h, 0, 0});
  // With no inputs the four components count as 0, and a zero quaternion stays as it is.
  expect_values(run("(QNormalize \"a\", \"b\", \"c\", \"d\")"), {0, 0, 0, 0});
  expect_values(run("(QNormalize \"a\", \"b\", \"c\", \"d\", 0, 3, 0, 4)"), {0, 0.6, 0, 0.8});
  expect_values(run("(V3Normalize \"a\", \"b\", \"c\", 3, 0, 4)"), {0.6, 0, 0.8});
  // x cross y gives minus z here, because the command's factors are in reverse order.
  expect_values(run("(V3CrossProduct \"a\", \"b\", \"c\", 1, 0, 0, 0, 1, 0)"), {0, 0, -1});
  // The second quaternion is the left factor, which is why z is -1 and not 1.
  expect_values(run("(QMultQuatQuat \"a\", \"b\", \"c\", \"d\", 0, 1, 0, 0, 0, 0, 1, 0)"), {0, 0, 0, -1});
  // The axis has length 2 and is scaled to 1, so z is the sine of 90 degrees.
  expect_values(run("(QFromAxisAngle \"a\", \"b\", \"c\", \"d\", 0, 0, 2, 180)"), {std::cos(std::numbers::pi / 2), 0, 0, 1});
  // With a zero axis only w depends on the angle.
  expect_values(run("(QFromAxisAngle \"a\", \"b\", \"c\", \"d\", 0, 0, 0, 180)"), {std::cos(std::numbers::pi / 2), 0, 0, 0});
  // q* v q with a quarter turn about z: x goes to -y.
  expect_values(run("(QMultQuatVector3 \"a\", \"b\", \"c\", 0.7071067811865476, 0, 0, 0.7071067811865476, 1, 0, 0)"),
                {0, -1, 0});
  // Ex forms store into the variables they name, without reading them.
  expect_values(run("(V3CrossProductEx a, b, c, 1, 0, 0, 0, 1, 0)"), {0, 0, -1});
  expect_values(run("(QToEulerEx a, b, c, 1, 0, 0, 0)"), {0, 0, 0});
}

TEST(VectorCommands, InterpolationSwitchesAtTheThreshold) {
  // q1 = 1, q2 at an angle whose dot product is exactly 0.9995: spherical.
  const double d = 0.9995, s = std::sqrt(1 - d * d);
  // Formatting a double with {} writes enough digits to read the same double back, so the script
  // gets d and s unchanged.
  Outcome slerp = run(fmt::format("(QInterpolate \"a\", \"b\", \"c\", \"d\", 1, 0, 0, 0, {}, {}, 0, 0, 0.5)", d, s));
  const double theta = std::acos(d);
  const double w = std::sin(0.5 * theta) / std::sin(theta);
  // Halfway, both weights equal w: q1 adds w to the first component, q2 adds w * d to the first
  // and w * s to the second.
  expect_values(slerp, {w + w * d, w * s, 0, 0});
  // Just above it: linear, then normalised.
  const double d2 = 0.9996, s2 = std::sqrt(1 - d2 * d2);
  Outcome lerp = run(fmt::format("(QInterpolate \"a\", \"b\", \"c\", \"d\", 1, 0, 0, 0, {}, {}, 0, 0, 0.5)", d2, s2));
  // lw and lx are the plain average of the two quaternions, and len is the length that normalising
  // divides out.
  const double lw = (1 + d2) / 2, lx = s2 / 2, len = std::sqrt(lw * lw + lx * lx);
  expect_values(lerp, {lw / len, lx / len, 0, 0});
  // A negative dot product turns q2 around.
  expect_values(run("(QInterpolate \"a\", \"b\", \"c\", \"d\", 1, 0, 0, 0, -1, 0, 0, 0, 0.5)"), {1, 0, 0, 0});
}

TEST(VectorCommands, Misuse) {
  struct Case {
    std::string call;
    VmError error;
  };
  // The messages carry the lower-case name the command receives, not the spelling in the script.
  // In the last case the failing argument is a fourth input that V3Normalize does not use, yet it
  // is still evaluated.
  const std::vector<Case> cases = {
      {"(QToEuler \"a\", \"b\")", VmError::message("qtoeuler needs 3 variable names")},
      {"(QToEuler \"a\", 1, \"c\")", VmError::message("qtoeuler needs 3 variable names")},
      {"(QToEuler \"a\", \"b\", \"zz\", 1)", VmError::message("qtoeuler: the script has no variable zz")},
      {"(QToEulerEx 1, b, c, 1)", VmError::message("qtoeulerex needs 3 variables")},
      {"(V3NormalizeEx a, b)", VmError::message("v3normalizeex needs 3 variables")},
      {"(V3Normalize \"a\", \"b\", \"c\", \"x\")", VmError::message("a string where a number is expected (use #)")},
      {"(V3Normalize \"a\", \"b\", \"c\", 1, 2, 3, (Sqrt \"x\"))",
       VmError::message("a string where a number is expected (use #)")},
  };
  for (const Case& c : cases) {
    // Puts the call's text into any failure reported for this case.
    SCOPED_TRACE(c.call);
    Outcome o = run(c.call);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(*o.error, c.error);
  }
  // A name whose base is not a command is not answered here.
  FakeHost host;
  // "v3normex" has the shape of an Ex form, but "v3norm" is not in the table, so the command gives
  // no answer and the general error for an unbuilt function comes out.
  auto out = testing::eval_script_expr("(V3NormEx 1)", host, library());
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->display(), "not built yet: the extender function V3NormEx");
}

}  // namespace
}  // namespace ziz::script
