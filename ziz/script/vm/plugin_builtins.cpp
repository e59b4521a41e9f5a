/*
 * Computes the results of two plugin families from evaluated arguments. anh_functions evaluates
 * everything into one vector and reads it by position through Values, while itr_functions first
 * makes sure that the name is one of its own. Missing or mistyped arguments mostly read as zeros
 * or empty texts instead of failing. Work that grows with an array or a text is charged to the
 * step budget, so that a script cannot get long walks for the price of one statement. Vector and
 * quaternion results go back as arrays made through the host.
 */
#include "ziz/script/vm/plugin_builtins.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/quat.hpp"
#include "ziz/script/vm/text.hpp"

namespace ziz::script {

// The size is part of the type here and in the header, so adding an entry means changing both. A
// size larger than the list would compile and leave blank entries at the end.
const std::array<KeyName, 58> KEY_LONG_NAMES{{
    {1, "Escape"}, {12, "-"}, {13, "="}, {26, "Left Bracket"}, {27, "Right Bracket"}, {29, "Left Control"},
    {39, ";"}, {40, "'"}, {41, "~"}, {42, "Left Shift"}, {43, "Back Slash"}, {51, "Comma"}, {52, "Period"},
    {53, "Forward Slash"}, {54, "Right Shift"}, {55, "NUM *"}, {56, "Left Alt"}, {57, "Spacebar"},
    {58, "Caps Lock"}, {69, "Num Lock"}, {70, "Scroll Lock"}, {71, "NUM7"}, {72, "NUM8"}, {73, "NUM9"},
    {74, "NUM Minus"}, {75, "NUM4"}, {76, "NUM5"}, {77, "NUM6"}, {78, "NUM Plus"}, {79, "NUM1"}, {80, "NUM2"},
    {81, "NUM3"}, {82, "NUM0"}, {83, "NUM Period"}, {156, "NUM Enter"}, {157, "Right Control"},
    {181, "NUM_Slash"}, {184, "Right Alt"}, {199, "Home"}, {200, "Up Arrow"}, {201, "PgUp"},
    {203, "Left Arrow"}, {205, "Right Arrow"}, {207, "End"}, {208, "Down Arrow"}, {209, "PgDown"},
    {210, "Insert"}, {211, "Delete"}, {256, "Left Mouse Button"}, {257, "Right Mouse Button"},
    {258, "Middle Mouse Button"}, {259, "Mouse Button 3"}, {260, "Mouse Button 4"}, {261, "Mouse Button 5"},
    {262, "Mouse Button 6"}, {263, "Mouse Button 7"}, {264, "Mouse Wheel Up"}, {265, "Mouse Wheel Down"},
}};

VmResult<std::string> array_text_of(VmContext& ctx, std::uint32_t id) {
  std::vector<std::uint32_t> stack;
  return array_text(ctx, id, stack);
}

namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;
// ScanCodeToChar's answer for a code without a name: the control character 29.
constexpr std::string_view NO_KEY = "\x1D";

using V3 = std::array<double, 3>;

// The step budget's share of walking the array a value names (none for any
// other value).
VmResult<void> charge_array(VmContext& ctx, const ScriptValue& v) {
  // A value that is no array, a host without a store and an id that the store does not know are
  // all charged 0 steps. The only failure that can come from here is that of take_element_steps.
  const auto* a = v.as_array();
  ArrayStore* store = ctx.host.arrays();
  const ArrayEntry* e = a != nullptr && store != nullptr ? array_get(*store, a->id) : nullptr;
  return take_element_steps(ctx, e != nullptr ? e->entries.size() : 0);
}

// Divided by the length; a vector whose squares sum to exactly 0 stays.
template <std::size_t N>
std::array<double, N> normalized(std::array<double, N> v) {
  double sum = 0;
  for (double c : v) sum += c * c;
  // Dividing by a length of 0 would make the elements NaN. Elements so small that their squares
  // underflow, such as 1e-200, take this way out too.
  if (sum == 0) return v;
  double len = std::sqrt(sum);
  for (double& c : v) c /= len;
  return v;
}

// A missing argument and one that is not a text both read as an empty text, which is why reversing
// the number 5 gives an empty text and no error.
std::string text_of(std::span<const ScriptValue> values, std::size_t i) {
  if (i < values.size()) {
    if (const auto* s = values[i].as_str()) return s->text;
  }
  return {};
}

}  // namespace

namespace {

// Borrows the evaluated arguments and does not own them: the vector behind the span must outlive
// this object and must not grow while it is in use.
struct Values {
  VmContext& ctx;
  std::span<const ScriptValue> v;
  double number(std::size_t i) const { return number_at(v, i); }
  // A vector or a quaternion may be read from an array of any size: its
  // elements are charged as every array walk is.
  VmResult<V3> vec3(std::size_t i) const {
    // The bounds test guards v[i]; a missing argument is left to vector3_at, which reads it as
    // zeros. Charging comes first, so a spent budget stops the call before the array is read.
    if (i < v.size()) ZIZ_TRY(charge_array(ctx, v[i]));
    return vector3_at(ctx.host, v, i);
  }
  VmResult<Quat> quat(std::size_t i) const {
    if (i < v.size()) ZIZ_TRY(charge_array(ctx, v[i]));
    return vector4_at(ctx.host, v, i);
  }
};

Answer number_answer(double x) { return answer(ScriptValue::num(x)); }

Answer list_answer(ScriptHost& host, std::span<const double> numbers) {
  return answer(ZIZ_TRY(list_from_numbers(host, numbers)));
}

// Widths count characters and not bytes. Padding "7" to 5 at the start with "ab" misses 4
// characters and gives "abab7"; the fill begins with its first character on either side.
std::string padded(std::string_view text, double width_number, std::string_view fill, bool at_start) {
  std::u32string chars = to_chars32(text);
  std::u32string fill_chars = to_chars32(fill);
  const std::uint64_t width = saturate_cast<std::uint64_t>(width_number);
  // Both tests protect the lines below: the first keeps the unsigned subtraction from wrapping,
  // the second keeps the remainder by the fill's length from dividing by zero.
  if (chars.size() >= width || fill_chars.empty()) return std::string(text);
  // A script's width is any number: past the text cap the fill stops, as
  // a stored text is cut there anyway, instead of exhausting memory. The
  // text itself stays whole, so what is stored is what the whole fill
  // would leave.
  const std::uint64_t missing = std::min<std::uint64_t>(width - chars.size(), TEXT_CAP);
  std::u32string made;
  made.reserve(static_cast<std::size_t>(missing));
  for (std::uint64_t i = 0; i < missing; ++i) made.push_back(fill_chars[static_cast<std::size_t>(i % fill_chars.size())]);
  return at_start ? from_chars32(made) + std::string(text) : std::string(text) + from_chars32(made);
}

// The numbers of an array argument, or none.
VmResult<std::optional<std::vector<double>>> numbers_of(const Values& a, std::size_t i) {
  if (i >= a.v.size()) return std::optional<std::vector<double>>();
  return array_numbers(a.ctx.host, a.v[i]);
}

// Blends two rotations along the shorter way. Both inputs are normalised first, so that their dot
// product is the cosine of the angle between them.
Quat slerp_alt(Quat a, Quat b, double t, double mode) {
  a = normalized(a);
  b = normalized(b);
  double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // A quaternion and its negation stand for the same rotation. Flipping b when the dot product is
  // negative avoids the long way round: 1, 0, 0, 0 and -1, 0, 0, 0 then count as equal.
  if (d < 0) {
    for (double& c : b) c = -c;
    d = -d;
  }
  // Mode 0 asks for the straight blend, brought back to length 1. Nearly equal rotations need it
  // in every mode, because the sine divided by below approaches 0; it also keeps a dot product
  // rounded to just above 1 away from acos.
  if (mode == 0 || d > 0.9995) {
    Quat r;
    for (std::size_t i = 0; i < 4; ++i) r[i] = a[i] + t * (b[i] - a[i]);
    return normalized(r);
  }
  double theta = std::acos(d);
  double s = std::sin(theta);
  // The weights follow the arc: at a right angle with t = 0.25 they are sin 67.5° = 0.924 and sin
  // 22.5° = 0.383.
  double wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  Quat r;
  for (std::size_t i = 0; i < 4; ++i) r[i] = a[i] * wa + b[i] * wb;
  return r;
}

}  // namespace

Answer anh_functions(VmContext& ctx, std::string_view n, const XCall& call) {
  std::vector<ScriptValue> evaluated;
  evaluated.reserve(call.args.size());
  // Runs before any name is compared, so a failing argument ends the call even when the name turns
  // out to be unknown here.
  for (const XExpr& e : call.args) evaluated.push_back(ZIZ_TRY(eval_expr(ctx, e)));
  // The span is taken only after the loop, when no push_back can move the storage any more.
  const Values a{ctx, evaluated};
  ScriptHost& host = ctx.host;

  if (n == "ar_max" || n == "ar_min" || n == "ar_rangemath") {
    if (!evaluated.empty()) ZIZ_TRY(charge_array(ctx, evaluated[0]));
    auto numbers = ZIZ_TRY(numbers_of(a, 0));
    // Without this the infinities below would be the answer for an empty array.
    if (!numbers || numbers->empty()) return number_answer(0);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double x : *numbers) {
      // fmin and fmax pass over a NaN operand, so 1, NaN, -2 has the minimum -2. When NaN is all
      // there is, the starting values stay and Ar_Max gives minus infinity.
      lo = std::fmin(lo, x);
      hi = std::fmax(hi, x);
    }
    return number_answer(n == "ar_max" ? hi : n == "ar_min" ? lo : hi - lo);
  }
  if (n == "v3mult") {
    V3 x = ZIZ_TRY(a.vec3(0)), y = ZIZ_TRY(a.vec3(1));
    const double r[] = {x[0] * y[0], x[1] * y[1], x[2] * y[2]};
    return list_answer(host, r);
  }
  if (n == "v3lerp") {
    V3 x = ZIZ_TRY(a.vec3(0)), y = ZIZ_TRY(a.vec3(1));
    double t = a.number(2);
    // t is not limited to 0 to 1: 0.5 between 0 and 10 gives 5, and 2 would go past the end to 20.
    const double r[] = {x[0] + t * (y[0] - x[0]), x[1] + t * (y[1] - x[1]), x[2] + t * (y[2] - x[2])};
    return list_answer(host, r);
  }
  if (n == "degtorad") return number_answer(a.number(0) * DEG_TO_RAD);
  if (n == "radtodeg") return number_answer(a.number(0) * RAD_TO_DEG);
  if (n == "sv_padend" || n == "sv_padstart") {
    std::string out = padded(text_of(evaluated, 0), a.number(1), text_of(evaluated, 2), n == "sv_padstart");
    // The length is known only once the text is made; padded() bounds the fill on its own, so a
    // huge width cannot do harm before this charge.
    ZIZ_TRY(take_element_steps(ctx, out.size()));
    return answer(ScriptValue::str(std::move(out)));
  }
  if (n == "v3dotproduct") {
    V3 x = ZIZ_TRY(a.vec3(0)), y = ZIZ_TRY(a.vec3(1));
    return number_answer(x[0] * y[0] + x[1] * y[1] + x[2] * y[2]);
  }
  if (n == "qnormalizealt") {
    Quat q = normalized(ZIZ_TRY(a.quat(0)));
    return list_answer(host, q);
  }
  if (n == "sv_capitalize") {
    std::u32string chars = to_chars32(text_of(evaluated, 0));
    ZIZ_TRY(take_element_steps(ctx, chars.size()));
    // An empty text has to leave here: chars[0] would be out of range and the append from position
    // 1 would throw.
    if (chars.empty()) return answer(ScriptValue::str(""));
    // One letter can become several in upper case, as ß becomes SS, so the mapping is copied in a
    // loop. The rest of the text keeps its case.
    CaseMapping up = full_uppercase(chars[0]);
    std::u32string out;
    for (std::size_t i = 0; i < up.size; ++i) out.push_back(up.chars[i]);
    out.append(chars, 1, std::u32string::npos);
    return answer(ScriptValue::str(from_chars32(out)));
  }
  if (n == "arraytostring") {
    if (!evaluated.empty()) {
      if (const auto* arr = evaluated[0].as_array()) {
        ZIZ_TRY(charge_array(ctx, evaluated[0]));
        std::string text = ZIZ_TRY(array_text_of(ctx, arr->id));
        return answer(ScriptValue::str(std::move(text)));
      }
    }
    return answer(ScriptValue::str(""));
  }
  if (n == "v3multbyscalar") {
    V3 x = ZIZ_TRY(a.vec3(0));
    double s = a.number(1);
    const double r[] = {x[0] * s, x[1] * s, x[2] * s};
    return list_answer(host, r);
  }
  if (n == "v3normalizealt") {
    V3 v = normalized(ZIZ_TRY(a.vec3(0)));
    return list_answer(host, v);
  }
  if (n == "scancodetochar") {
    std::int64_t code = to_i64(a.number(0));
    // These codes are answered before either name table is consulted.
    if (code == 183 || code == 197 || code == 219 || code == 220) return answer(ScriptValue::str(std::string(NO_KEY)));
    // The range is checked before narrowing to 16 bits; otherwise 65537 would wrap to 1 and be
    // named Escape.
    if (code >= 0 && code <= 65535) {
      auto c = static_cast<std::uint16_t>(code);
      for (const KeyName& k : KEY_LONG_NAMES) {
        if (k.code == c) return answer(ScriptValue::str(std::string(k.name)));
      }
      if (code <= 254) {
        if (auto name = key_name(c)) return answer(ScriptValue::str(std::string(*name)));
      }
    }
    return answer(ScriptValue::str(std::string(NO_KEY)));
  }
  if (n == "qinterpolatealt") {
    Quat x = ZIZ_TRY(a.quat(0)), y = ZIZ_TRY(a.quat(1));
    // A call without the fourth argument reads mode as 0 and so gets the straight blend.
    Quat r = slerp_alt(x, y, a.number(2), a.number(3));
    return list_answer(host, r);
  }
  if (n == "getanglequadrant") {
    std::int64_t angle = to_i64(a.number(0));
    std::int64_t r = angle % 360;
    // The remainder keeps the sign of the angle in C++, so negatives are moved up by a full turn:
    // -90 becomes 270, and 270 / 90 + 1 is quadrant 4.
    if (r < 0) r += 360;
    return number_answer(static_cast<double>(r / 90 + 1));
  }
  if (n == "qmultquatquatalt") {
    Quat r = quat_mul(ZIZ_TRY(a.quat(0)), ZIZ_TRY(a.quat(1)));
    return list_answer(host, r);
  }
  if (n == "v3crossproductalt") {
    V3 x = ZIZ_TRY(a.vec3(0)), y = ZIZ_TRY(a.vec3(1));
    // The signs are the reverse of the usual right-handed product: 1, 0, 0 with 0, 1, 0 gives 0,
    // 0, -1. The tests hold this result fixed.
    const double r[] = {x[2] * y[1] - x[1] * y[2], x[0] * y[2] - x[2] * y[0], x[1] * y[0] - x[0] * y[1]};
    return list_answer(host, r);
  }
  if (n == "qfromaxisanglealt") {
    // Only the direction of the axis counts. With 0, 0, 2 and 180 degrees the half angle is 90
    // degrees, giving about 0, 0, 0, 1 with the scalar part first.
    V3 axis = normalized(ZIZ_TRY(a.vec3(0)));
    double h = a.number(1) * DEG_TO_RAD * 0.5;
    double s = std::sin(h);
    const double r[] = {std::cos(h), axis[0] * s, axis[1] * s, axis[2] * s};
    return list_answer(host, r);
  }
  if (n == "generatebezierpoint") {
    V3 p0 = ZIZ_TRY(a.vec3(0)), p1 = ZIZ_TRY(a.vec3(1)), p2 = ZIZ_TRY(a.vec3(2));
    double t = a.number(3), u = 1 - t;
    double r[3];
    // The weights u², 2ut and t² add up to 1. At t = 0.5 they are 0.25, 0.5 and 0.25, so 0, 0, 0
    // and 1, 2, 0 and 2, 0, 0 give 1, 1, 0.
    for (std::size_t i = 0; i < 3; ++i) r[i] = p0[i] * u * u + p1[i] * 2 * u * t + p2[i] * t * t;
    return list_answer(host, r);
  }
  if (n == "qmultquatvector3alt") {
    // The conjugate undoes a rotation only at length 1, so q is normalised before the product q v
    // q*. A q of 2, 0, 0, 2 is a quarter turn about the third axis and takes 1, 0, 0 to 0, 1, 0.
    Quat q = normalized(ZIZ_TRY(a.quat(0)));
    V3 v = ZIZ_TRY(a.vec3(1));
    Quat conj{q[0], -q[1], -q[2], -q[3]};
    Quat r = quat_mul(quat_mul(q, Quat{0, v[0], v[1], v[2]}), conj);
    const double out[] = {r[1], r[2], r[3]};
    return list_answer(host, out);
  }
  return no_answer();
}

Answer itr_functions(VmContext& ctx, std::string_view n, const XCall& call) {
  // Has to come before the arguments are evaluated: a caller that goes on to try the name
  // elsewhere would otherwise run their side effects twice.
  if (n != "sv_join" && n != "sv_reverse" && n != "sv_trimstr") return no_answer();
  std::vector<ScriptValue> evaluated;
  evaluated.reserve(call.args.size());
  for (const XExpr& e : call.args) evaluated.push_back(ZIZ_TRY(eval_expr(ctx, e)));
  if (n == "sv_join") {
    const ScriptValue::Array* arr = evaluated.empty() ? nullptr : evaluated[0].as_array();
    if (arr == nullptr) return answer(ScriptValue::str(""));
    ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
    const ArrayEntry* entry = array_get(*store, arr->id);
    if (entry == nullptr) return answer(ScriptValue::str(""));
    ZIZ_TRY(take_element_steps(ctx, entry->entries.size()));
    // A copy, so that the loop holds no reference into the store while value_text works with the
    // same context.
    const std::vector<ArrayElement> elements = entry->entries;
    const std::string separator = text_of(evaluated, 1);
    // The joined text stops at the text cap: a long list joined with a long
    // separator would otherwise take memory without bound. Past four bytes a
    // character of the cap, the cap is surely passed.
    std::string out;
    for (std::size_t i = 0; i < elements.size() && out.size() <= 4 * TEXT_CAP; ++i) {
      if (i > 0) out += separator;
      out += ZIZ_TRY(value_text(ctx, elements[i].second));
    }
    return answer(ScriptValue::str(cap_text(std::move(out))));
  }
  // Working on whole characters keeps the bytes of one character together: "abé" reversed is
  // "éba".
  std::u32string chars = to_chars32(text_of(evaluated, 0));
  ZIZ_TRY(take_element_steps(ctx, chars.size()));
  if (n == "sv_reverse") {
    std::reverse(chars.begin(), chars.end());
    return answer(ScriptValue::str(from_chars32(chars)));
  }
  // The kept part runs from b up to, but not including, e. For "  a b  " these end at 2 and 5. In
  // a text of nothing but white space b reaches e, the second loop does not run and the result is
  // empty.
  std::size_t b = 0, e = chars.size();
  while (b < e && is_white_space(chars[b])) ++b;
  while (e > b && is_white_space(chars[e - 1])) --e;
  return answer(ScriptValue::str(from_chars32(std::u32string_view(chars).substr(b, e - b))));
}

}  // namespace ziz::script
