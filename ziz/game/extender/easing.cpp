/*
 * Turns a progress value into an eased one by finding a named ease-in function in a constant table
 * and deriving the other modes from it. apply_easing resolves the name first, then mirrors or
 * halves the ease-in curve according to the mode. Elastic and back have formulas of their own for
 * mode 2.
 */
#include "ziz/game/extender/easing.hpp"

#include <cmath>
#include <numbers>
#include <optional>

#include "ziz/base/ascii.hpp"

namespace ziz::game {

namespace {

double quad(double t) { return t * t; }
double cubic(double t) { return t * t * t; }
double quart(double t) { return (t * t) * (t * t); }
double quint(double t) { return t * ((t * t) * (t * t)); }
double sine(double t) { return 1 - std::cos(t * std::numbers::pi / 2); }
// At t = 0 the power would be 2^-10, about 0.001, so zero is returned outright.
double expo(double t) { return t <= 0 ? 0 : std::exp2(10 * t - 10); }
// The max keeps the root's argument from going negative when t is beyond 1: t = 2 gives 1 - 0 = 1.
double circ(double t) { return 1 - std::sqrt(std::max(1 - t * t, 0.0)); }
double back(double t) { return ((2.70158 * t) * t) * t + (-1.70158 * t) * t; }
double elastic(double t) {
  if (t <= 0 || t >= 1) return t;
  return std::exp2(10 * t - 10) * std::sin((10 * t - 10.75) * -2.0943951023931953);
}

// The usual bounce-out curve; the in-curve is its mirror.
double bounce_out(double u) {
  // N equals D squared, so the first arc reaches exactly 1 at u = 1/D.
  constexpr double N = 7.5625, D = 2.75;
  if (u < 1 / D) return N * u * u;
  if (u < 2 / D) {
    const double v = u - 1.5 / D;
    return N * v * v + 0.75;
  }
  if (u < 2.5 / D) {
    const double v = u - 2.25 / D;
    return N * v * v + 0.9375;
  }
  const double v = u - 2.625 / D;
  return N * v * v + 0.984375;
}
double bounce(double t) { return 1 - bounce_out(1 - t); }

std::optional<std::size_t> curve_index(std::string_view name) {
  // These bounds match the shortest and longest table names and keep the copy inside lower.
  if (name.size() < 4 || name.size() > 7) return std::nullopt;
  char lower[7];
  for (std::size_t i = 0; i < name.size(); ++i) {
    lower[i] = ascii_lower(name[i]);
  }
  const std::string_view key(lower, name.size());
  for (std::size_t i = 0; i < EASING_CURVES.size(); ++i)
    if (EASING_CURVES[i].name == key) return i;
  return std::nullopt;
}

}  // namespace

constinit const std::array<EasingCurve, 10> EASING_CURVES{{
    {"sine", sine},
    {"quad", quad},
    {"cubic", cubic},
    {"quart", quart},
    {"quint", quint},
    {"circ", circ},
    {"expo", expo},
    {"back", back},
    {"elastic", elastic},
    {"bounce", bounce},
}};

double apply_easing(double t, std::string_view name, std::int64_t mode) {
  const std::optional<std::size_t> index = curve_index(name);
  if (!index) return -1.0;
  const EasingCurve& curve = EASING_CURVES[*index];
  if (mode == 0) return curve.in(t);
  if (mode == 1) return 1 - curve.in(1 - t);
  if (mode == 2 && curve.name == "elastic") {
    if (t <= 0 || t >= 1) return t;
    const double s = std::sin((20 * t - 11.125) * 1.3962634015954636);
    if (t < 0.5) return -0.5 * std::exp2(20 * t - 10) * s;
    return 0.5 * std::exp2(10 - 20 * t) * s + 1;
  }
  if (mode == 2 && curve.name == "back") {
    // Both halves meet at 0.5 when t = 0.5.
    if (t < 0.5) return 0.5 * (2 * t) * (2 * t) * (7.189819 * t - 2.5949095);
    const double v = 2 * t - 2;
    return 0.5 * (v * v * (3.5949095 * v + 2.5949095) + 2);
  }
  // Quad at 0.25 gives 0.5 * 0.5^2 = 0.125; at 0.75 the mirrored half gives 0.875.
  if (t < 0.5) return 0.5 * curve.in(2 * t);
  return 1 - 0.5 * curve.in(2 - 2 * t);
}

}  // namespace ziz::game
