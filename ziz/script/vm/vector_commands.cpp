/*
 * Answers the quaternion and vector commands in a fixed order: find the output variables, evaluate
 * the remaining arguments to numbers, compute all results, then store them. As storing comes last,
 * a variable can be both input and output of one call. Quaternions are laid out w, x, y, z. Angles
 * are in degrees in the script and in radians inside the formulas.
 */
#include "ziz/script/vm/vector_commands.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/quat.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::script {

namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;

// `outputs` is also the index of the first input, because the output arguments come first.
struct Command {
  std::string_view base;
  std::size_t outputs;
};

constexpr Command COMMANDS[] = {
    {"qtoeuler", 3},      {"qfromeuler", 4},    {"qnormalize", 4},     {"v3normalize", 3},
    {"qinterpolate", 4},  {"qmultquatquat", 4}, {"qfromaxisangle", 4}, {"v3crossproduct", 3},
    {"qmultquatvector3", 3},
};

// The "Ex" forms name their outputs by variables instead of by names.
bool is_ex_form(std::string_view n) {
  // Judges the shape of a lower-case name only: "v3ex" passes, and its base "v3" is then not found
  // in the table.
  if (n.size() < 3 || !n.ends_with("ex")) return false;
  return n.starts_with('q') || (n.starts_with("v3") && n.size() >= 4);
}

template <std::size_t N>
std::array<double, N> normalized(std::array<double, N> v) {
  double sum = 0;
  for (double c : v) sum += c * c;
  // A zero vector has no direction and comes back unchanged; dividing by its length would give
  // NaN.
  if (sum == 0) return v;
  double len = std::sqrt(sum);
  for (double& c : v) c /= len;
  return v;
}

double dot(const Quat& a, const Quat& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// `base` must be a name from COMMANDS, since the last formula runs without testing it.
std::vector<double> compute(std::string_view base, const std::vector<double>& in) {
  // An input left out counts as 0, so QNormalize without inputs works on four zeros.
  auto at = [&](std::size_t i) { return i < in.size() ? in[i] : 0.0; };
  auto quat_at = [&](std::size_t i) { return Quat{at(i), at(i + 1), at(i + 2), at(i + 3)}; };
  if (base == "qtoeuler") {
    Quat q = normalized(quat_at(0));
    auto [w, x, y, z] = q;
    // A nonzero fifth input reports only the x and z turns. For 2, 0, 0, 2 the normalised w and z
    // are equal, so atan2 gives 45 degrees and z comes out as 90.
    if (in.size() > 4 && at(4) != 0)
      return {2 * std::atan2(x, w) * RAD_TO_DEG, 0, 2 * std::atan2(z, w) * RAD_TO_DEG};
    double ex = std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y));
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    double ey = std::asin(std::clamp(2 * (w * y - x * z), -1.0, 1.0));
    double ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z));
    return {ex * RAD_TO_DEG, ey * RAD_TO_DEG, ez * RAD_TO_DEG};
  }
  if (base == "qfromeuler") {
    double hx = at(0) * DEG_TO_RAD * 0.5, hy = at(1) * DEG_TO_RAD * 0.5, hz = at(2) * DEG_TO_RAD * 0.5;
    Quat qx{std::cos(hx), std::sin(hx), 0, 0}, qy{std::cos(hy), 0, std::sin(hy), 0}, qz{std::cos(hz), 0, 0, std::sin(hz)};
    // A nonzero fourth input leaves out the y turn and also reverses the order to x, z. The order
    // matters because quaternion products do not commute.
    Quat r = in.size() > 3 && at(3) != 0 ? quat_mul(qx, qz) : quat_mul(quat_mul(qz, qy), qx);
    return {r.begin(), r.end()};
  }
  if (base == "qnormalize") {
    Quat r = normalized(quat_at(0));
    return {r.begin(), r.end()};
  }
  if (base == "v3normalize") {
    std::array<double, 3> r = normalized(std::array<double, 3>{at(0), at(1), at(2)});
    return {r.begin(), r.end()};
  }
  if (base == "qinterpolate") {
    Quat a = normalized(quat_at(0)), b = normalized(quat_at(4));
    double t = at(8);
    double d = dot(a, b);
    // b and -b are the same rotation; flipping the sign makes the blend take the shorter way.
    if (d < 0) {
      for (double& c : b) c = -c;
      d = -d;
    }
    // Close to 1 the sine of the angle nears 0 and the divisions below break down, so the blend is
    // linear and then normalised. Exactly 0.9995 still takes the spherical way.
    if (d > 0.9995) {
      Quat r;
      for (std::size_t i = 0; i < 4; ++i) r[i] = a[i] + t * (b[i] - a[i]);
      r = normalized(r);
      return {r.begin(), r.end()};
    }
    double theta = std::acos(d), s = std::sin(theta);
    return quat_blend(std::sin((1 - t) * theta) / s, std::sin(t * theta) / s, a, b);
  }
  if (base == "qmultquatquat") {
    // The second input is the left factor: for x = 1 and y = 1 the product is z = -1.
    Quat r = quat_mul(quat_at(4), quat_at(0));
    return {r.begin(), r.end()};
  }
  if (base == "qfromaxisangle") {
    double h = at(3) * DEG_TO_RAD * 0.5;
    double n = at(0) * at(0) + at(1) * at(1) + at(2) * at(2);
    // Dividing by the axis length allows an axis of any length: 0, 0, 2 with 180 degrees gives z =
    // 1. A zero axis leaves x, y and z at 0.
    double s = n == 0 ? 0 : std::sin(h) / std::sqrt(n);
    return {std::cos(h), at(0) * s, at(1) * s, at(2) * s};
  }
  if (base == "v3crossproduct") {
    double a0 = at(0), a1 = at(1), a2 = at(2), b0 = at(3), b1 = at(4), b2 = at(5);
    // The signs are those of b cross a: 1, 0, 0 and 0, 1, 0 give 0, 0, -1.
    return {a2 * b1 - a1 * b2, a0 * b2 - a2 * b0, a1 * b0 - a0 * b1};
  }
  // qmultquatvector3: q* (0, v) q, q as given.
  Quat q = quat_at(0);
  // q is not normalised, so one of length 2 makes the vector four times as long.
  Quat conj{q[0], -q[1], -q[2], -q[3]};
  Quat r = quat_mul(quat_mul(conj, Quat{0, at(4), at(5), at(6)}), q);
  return {r[1], r[2], r[3]};
}

VarRef local_var_ref(std::uint16_t index) { return VarRef{std::nullopt, VarSlot::Local{index, VarLetter::Float}}; }

}  // namespace

Answer quaternion_commands(VmContext& ctx, std::string_view n, const XCall& call) {
  const bool ex = is_ex_form(n);
  const std::string_view base = ex ? n.substr(0, n.size() - 2) : n;
  const Command* command = nullptr;
  for (const Command& c : COMMANDS) {
    if (c.base == base) command = &c;
  }
  // Decided before any argument is touched, so a name that belongs elsewhere has nothing evaluated
  // here.
  if (command == nullptr) return no_answer();
  const std::size_t k = command->outputs;

  std::vector<VarRef> outputs;
  outputs.reserve(k);
  for (std::size_t i = 0; i < k; ++i) {
    if (ex) {
      // The argument must be a variable itself; it is taken from the expression without being
      // evaluated.
      const auto* var = i < call.args.size() ? std::get_if<XExpr::Var>(&call.args[i].v) : nullptr;
      if (var == nullptr) return vm_fail(VmError::message(fmt::format("{} needs {} variables", n, k)));
      outputs.push_back(var->var);
      continue;
    }
    if (i >= call.args.size()) return vm_fail(VmError::message(fmt::format("{} needs {} variable names", n, k)));
    // The name is an evaluated expression, so a script can also compute it.
    ScriptValue v = ZIZ_TRY(eval_expr(ctx, call.args[i]));
    const auto* name = v.as_str();
    if (name == nullptr) return vm_fail(VmError::message(fmt::format("{} needs {} variable names", n, k)));
    auto index = ctx.host.local_var_index(name->text);
    if (!index) return vm_fail(VmError::message(fmt::format("{}: the script has no variable {}", n, name->text)));
    outputs.push_back(local_var_ref(*index));
  }
  std::vector<double> inputs;
  // Surplus arguments are evaluated and converted too, so a string among them fails the call even
  // though no formula uses it.
  for (std::size_t i = k; i < call.args.size(); ++i) {
    ScriptValue v = ZIZ_TRY(eval_expr(ctx, call.args[i]));
    inputs.push_back(ZIZ_TRY(value_to_number(v)));
  }
  std::vector<double> results = compute(base, inputs);
  // assign_var goes by the declared kind, so a string variable as output is refused.
  for (std::size_t i = 0; i < outputs.size() && i < results.size(); ++i)
    ZIZ_TRY(assign_var(ctx.host, outputs[i], ScriptValue::num(results[i])));
  return answer(ScriptValue::num(0));
}

}  // namespace ziz::script
