// JIP LN's trigonometry in degrees, a square root that never fails, the
// largest and smallest of up to five numbers, a random whole number in a
// range and the concatenation of two extender arrays.

#include <algorithm>
#include <cmath>

#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"

namespace ziz::game::jip {

namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;

// Evaluates the argument's expression, so reading one position twice would evaluate it twice. An
// absent argument or a value that is not a number ends the function with an error.
VmResult<double> number_arg(VmContext& ctx, std::string_view name, const XCall& call, std::size_t pos) {
  const ScriptValue v = ZIZ_TRY(call_arg(ctx, name, call, pos));
  return expect_number(v);
}

VmResult<ScriptValue> extreme_of(VmContext& ctx, const XCall& call, bool max) {
  // Arguments after the fifth are never evaluated, so their side effects do not happen either.
  const std::size_t n = std::min<std::size_t>(call.args.size(), 5);
  if (n == 0) return ScriptValue::num(0);
  double running = ZIZ_TRY(eval_number(ctx, call.args[0]));
  for (std::size_t i = 1; i < n; ++i) {
    const double v = ZIZ_TRY(eval_number(ctx, call.args[i]));
    // NaN is passed over, and a NaN at the start gives way to the first real number: the largest
    // of NaN, 3, 7 goes NaN, 3, 7. The result is NaN only if all the numbers read are NaN.
    if (std::isnan(v)) continue;
    if (std::isnan(running)) running = v;
    else running = max ? std::max(running, v) : std::min(running, v);
  }
  return ScriptValue::num(running);
}

VmResult<ScriptValue> random_in_range(VmContext& ctx, std::string_view name, const XCall& call) {
  // Both bounds are cut towards zero, and the upper one is not part of the range: 1.9 and 4.9 give
  // 1 to 3.
  const double low = std::trunc(ZIZ_TRY(number_arg(ctx, name, call, 0)));
  const double high = std::trunc(ZIZ_TRY(number_arg(ctx, name, call, 1)));
  // Drawn before the range is tested, so an empty range uses up a random number too. Moving it
  // below the test would change the later numbers of a run.
  const double u = ctx.host.random_unit();
  if (low >= high) return ScriptValue::num(low);
  // With bounds 1 and 4 and u = 0.5 this is 1 + floor(1.5) = 2. The cap at high - 1 below holds
  // even for u = 1, where 1 + 3 = 4 would become 3.
  const double r = low + std::floor((high - low) * u);
  const double last = high - 1;
  if (std::isnan(r)) return ScriptValue::num(last);
  if (std::isnan(last)) return ScriptValue::num(r);
  return ScriptValue::num(std::min(r, last));
}

// The second map's entries put into the first in one pass over both key
// orders, as setting them one by one would (a key already there is replaced
// only when overwriting; past the element cap the call ends with the entries
// before it set), without shifting the first map once per key.
VmResult<ScriptValue> merge_map(script::ArrayStore& store, std::uint32_t id, const std::vector<script::ArrayElement>& added,
                                bool overwrite) {
  // Used without a null test because array_cat has just found this id in the same store.
  script::ArrayEntry* to = script::array_get(store, id);
  // From here until the merged entries are put back the array is empty, so no path in between may
  // return. That is why the loop breaks on a failed budget check and the error is returned at the
  // end.
  std::vector<script::ArrayElement> old = std::move(to->entries);
  std::vector<script::ArrayElement> merged;
  merged.reserve(old.size() + added.size());
  std::size_t i = 0;
  VmResult<void> room;
  for (const auto& [key, value] : added) {
    while (i < old.size() && script::compare_array_keys(old[i].first, key) < 0) merged.push_back(std::move(old[i++]));
    if (i < old.size() && script::compare_array_keys(old[i].first, key) == 0) {
      if (overwrite) {
        // Retained before the old value is released: if both name the same array, releasing first
        // could drop its last reference.
        script::retain_array(store, value);
        script::release_value(store, std::exchange(old[i].second, value));
      }
      merged.push_back(std::move(old[i++]));
      continue;
    }
    // Counts the array as it would be with this key: entries merged so far, old ones still to
    // come, and one more. With 3 merged and 2 waiting, 6 is tested.
    room = script::check_array_budget(merged.size() + (old.size() - i) + 1, 0);
    if (!room) break;
    script::retain_array(store, value);
    merged.emplace_back(key, value);
  }
  // Runs after a break too, so the old entries not yet reached are kept when the cap stops the
  // merge.
  for (; i < old.size(); ++i) merged.push_back(std::move(old[i]));
  to->entries = std::move(merged);
  if (!room) return std::unexpected(std::move(room.error()));
  return ScriptValue::num(0);
}

VmResult<ScriptValue> array_cat(VmContext& ctx, std::string_view name, const XCall& call) {
  if (call.args.empty()) return script::vm_fail(missing_arg(name, 0));
  // All arguments are evaluated before the store is looked at, since evaluating one may itself
  // create or change arrays.
  const ScriptValue first = ZIZ_TRY(script::eval_expr(ctx, call.args[0]));
  const ScriptValue second = ZIZ_TRY(call_arg(ctx, name, call, 1));
  const std::optional<ScriptValue> flag = ZIZ_TRY(optional_call_arg(ctx, call, 2));
  const bool overwrite = flag && value_is_true(*flag);
  const auto* a = first.as_array();
  const auto* b = second.as_array();
  if (a == nullptr || b == nullptr || a->id == 0 || b->id == 0) return ScriptValue::num(0);
  script::ArrayStore* store = ZIZ_TRY(store_of(ctx));
  const script::ArrayEntry* to = script::array_get(*store, a->id);
  const script::ArrayEntry* from = script::array_get(*store, b->id);
  // Two arrays of different kinds, or an id no longer in the store, leave everything as it is and
  // answer 0.
  if (to == nullptr || from == nullptr || to->kind != from->kind) return ScriptValue::num(0);
  // A copy, because both arguments may be the same array: the source would then grow while being
  // read, or be emptied by merge_map.
  const std::vector<script::ArrayElement> added = from->entries;
  // Charged for both arrays before anything is changed, so a call refused here leaves the first
  // array untouched.
  ZIZ_TRY(script::take_element_steps(ctx, to->entries.size() + added.size()));
  if (to->kind == script::ArrayKind::List) {
    // New elements go in behind the last: for a list of 3 they get the indexes 3, 4 and so on. The
    // overwrite flag has no effect on lists, and elements set before an error stay.
    std::size_t n = to->entries.size();
    for (const auto& [key, value] : added) {
      ZIZ_TRY(script::set_array_element(ctx.host, first, ScriptValue::num(static_cast<double>(n)), value));
      ++n;
    }
    return ScriptValue::num(0);
  }
  return merge_map(*store, a->id, added, overwrite);
}

// The shared single-precision arctangent: a polynomial on the smaller ratio,
// folded into the right octant and quadrant.
double atan2_degrees(double y_in, double x_in) {
  const float y = static_cast<float>(y_in);
  const float x = static_cast<float>(x_in);
  // Both being zero has to be answered here, as the ratio below would be 0 / 0.
  if (y == 0.0f && x == 0.0f) return 0;
  const float a = std::fabs(y);
  const float b = std::fabs(x);
  // Dividing the smaller by the larger keeps z between 0 and 1 for finite input. When y is the
  // larger, the angle is taken from a quarter turn further down.
  const float z = a > b ? b / a : a / b;
  const float s = z * z;
  constexpr float C0 = -0.013479799963533878f;
  constexpr float C1 = 0.05747529864311218f;
  constexpr float C2 = -0.1212368980050087f;
  constexpr float C3 = 0.19563500583171844f;
  constexpr float C4 = -0.33299440145492554f;
  constexpr float C5 = 0.9999955892562866f;
  float p = C0 * s + C1;
  p = p * s + C2;
  p = p * s + C3;
  p = p * s + C4;
  p = p * s + C5;
  float r = a <= b ? z * p : 1.5707963705062866f - z * p;
  // The half turn is applied before the sign. For y = 1, x = -1, z is 1 and r about 0.785; pi less
  // that is 2.356, or 135 degrees. For y = -1 the sign then makes it -135.
  if (x_in < 0) r = 3.1415927410125732f - r;
  if (y_in < 0) r = -r;
  return static_cast<double>(r) * RAD_TO_DEG;
}

}  // namespace

VmResult<ScriptValue> math_function(VmContext& ctx, std::string_view name, const XCall& call) {
  if (name == "fsin" || name == "fcos" || name == "ftan") {
    const double x = ZIZ_TRY(number_arg(ctx, name, call, 0)) * DEG_TO_RAD;
    return ScriptValue::num(name == "fsin" ? std::sin(x) : name == "fcos" ? std::cos(x) : std::tan(x));
  }
  if (name == "fasin" || name == "facos") {
    double x = ZIZ_TRY(number_arg(ctx, name, call, 0));
    // Values outside the domain are pulled to its edge, so an arcsine of 2 gives 90. NaN skips the
    // clamp, whose comparisons have no meaning for it, and comes out as NaN.
    if (!std::isnan(x)) x = std::clamp(x, -1.0, 1.0);
    return ScriptValue::num((name == "fasin" ? std::asin(x) : std::acos(x)) * RAD_TO_DEG);
  }
  // With x fixed at 1 this shares the approximation of fatan2, so 1 gives 45 only to about a
  // thousandth.
  if (name == "fatan") return ScriptValue::num(atan2_degrees(ZIZ_TRY(number_arg(ctx, name, call, 0)), 1));
  if (name == "fatan2") {
    const double y = ZIZ_TRY(number_arg(ctx, name, call, 0));
    const double x = ZIZ_TRY(number_arg(ctx, name, call, 1));
    return ScriptValue::num(atan2_degrees(y, x));
  }
  if (name == "fsqrt") {
    const double x = ZIZ_TRY(number_arg(ctx, name, call, 0));
    return ScriptValue::num(x < 0 ? 0 : std::sqrt(x));
  }
  if (name == "getmaxof" || name == "getminof") return extreme_of(ctx, call, name == "getmaxof");
  if (name == "getrandominrange") return random_in_range(ctx, name, call);
  // Of the names that jip_functions sends here only "ar_cat" is left. A new name needs its branch
  // above, or it would be taken for a concatenation.
  return array_cat(ctx, name, call);
}

}  // namespace ziz::game::jip
