/*
 * Evaluates the expression trees of scripts to values, with the host supplying variables,
 * references and arrays. eval_expr is the general way in: it counts one nesting level and
 * dispatches on the node type, and the helpers call it again for their operands. eval_condition
 * adds the truth of the result and serves Not, And and Or. Arithmetic is first tried on a path
 * that yields a bare double; when that gives up, the same tree is evaluated the full way. A
 * failure is passed up as a result and stops the evaluation.
 */
#include "ziz/script/vm/eval.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/array_walks.hpp"
#include "ziz/script/vm/calls.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/prepared.hpp"
#include "ziz/script/vm/text.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::script {

// NaN compares unequal to 0 and so counts as true, while -0 is false. The last line relies on a
// value that is no number, text or form being an array.
bool value_truth(const ScriptValue& v) {
  if (const auto* n = v.as_num()) return n->value != 0;
  if (const auto* s = v.as_str()) return !s->text.empty();
  if (const auto* r = v.as_ref()) return r->id != 0;
  return v.as_array()->id != 0;
}

FormId form_id_of_number(double x) {
  // The comparison is false for NaN, negatives and fractions below 1, so these give form 0, as
  // does a number that the cast refuses.
  return x >= 1 ? exact_cast<FormId>(x).value_or(0) : 0;
}

std::string unescape_text(std::string_view t) {
  if (t.find('%') == std::string_view::npos) return std::string(t);
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // A % at the very end has no letter after it and is copied as it is.
    if (t[i] != '%' || i + 1 == t.size()) {
      out.push_back(t[i]);
      continue;
    }
    // A known escape uses up both characters: a%qb becomes a"b, and %e leaves nothing behind.
    switch (t[i + 1]) {
      case 'q': out.push_back('"'); ++i; break;
      case 'r': out.push_back('\n'); ++i; break;
      case 'e': ++i; break;
      // Both signs are kept and stepped over together, so the second cannot start an escape: %%q
      // stays %%q instead of ending in a quote.
      case '%': out += "%%"; ++i; break;
      // Only the sign is copied here; the next pass copies the letter, so %z stays %z.
      default: out.push_back('%'); break;
    }
  }
  return out;
}

namespace {

// Arithmetic on literals and on variables that hold numbers is most of what
// loops compute: it is worked out here straight to a double, without the
// value and error wrappers of the evaluator. Anything else (a text, a form,
// a call, a division by zero, a read the host refuses) gives nothing and the
// caller evaluates the ordinary way. Only the run's own variables and
// globals are read here, which has no effect, so that second evaluation sees
// the same values (another script's variable may be noted in the game's log
// when read). The depth bound keeps the retries of a tree that is not all
// numbers small, and the evaluation clear of the nesting limit.
bool fast_number(VmContext& ctx, const XExpr& e, double& out, std::uint32_t depth);

bool fast_binary(VmContext& ctx, const XExpr::Binary& b, double& out, std::uint32_t depth) {
  // Tested once, at the root, since ctx.depth does not move on this path. Near the limit the tree
  // is left to the evaluator, which counts its levels and can report the nesting error.
  if (depth == 0 && ctx.depth + FAST_DEPTH >= MAX_NESTING) return false;
  // And and Or decide whether their right side is evaluated at all, and a subscript reads a text
  // or an array, so these are left to the full evaluation.
  if (b.op == XOp::Or || b.op == XOp::And || b.op == XOp::Slice || b.op == XOp::Pair || b.op == XOp::Subscript)
    return false;
  double l = 0, r = 0;
  if (!fast_number(ctx, *b.l, l, depth + 1) || !fast_number(ctx, *b.r, r, depth + 1)) return false;
  const std::optional<double> x = number_operation(b.op, l, r);
  if (!x) return false;
  out = *x;
  return true;
}

bool fast_number(VmContext& ctx, const XExpr& e, double& out, std::uint32_t depth) {
  if (depth >= FAST_DEPTH) return false;
  if (const auto* n = std::get_if<XExpr::Num>(&e.v)) {
    out = literal_value(n->text, n->value);
    return true;
  }
  if (const auto* v = std::get_if<XExpr::Var>(&e.v)) {
    // A variable marked as a form has to come out as a reference, which a double cannot carry.
    if (v->form || v->var.on) return false;
    bool asked_host = false;
    return read_number(ctx, v->var, out, asked_host);
  }
  if (const auto* b = std::get_if<XExpr::Binary>(&e.v)) return fast_binary(ctx, *b, out, depth);
  if (const auto* u = std::get_if<XExpr::Unary>(&e.v); u != nullptr && u->op == XUnary::Neg) {
    if (!fast_number(ctx, *u->e, out, depth + 1)) return false;
    out = -out;
    return true;
  }
  return false;
}

VmResult<ScriptValue> eval_var(VmContext& ctx, const XExpr::Var& v) {
  ScriptValue value = ZIZ_TRY(read_var(ctx, v.var));
  // A form variable that reads as a number is turned into a reference: 20 becomes form 20. A value
  // that is not a number passes unchanged.
  if (const auto* n = value.as_num(); n && v.form) return ScriptValue::ref(form_id_of_number(n->value));
  return value;
}

// Literals and plain variables are most operands; they are read here
// without another round through the evaluator (they nest nothing).
inline VmResult<ScriptValue> eval_operand(VmContext& ctx, const XExpr& e) {
  if (const auto* n = std::get_if<XExpr::Num>(&e.v)) return ScriptValue::num(literal_value(n->text, n->value));
  if (const auto* v = std::get_if<XExpr::Var>(&e.v)) return eval_var(ctx, *v);
  return eval_expr(ctx, e);
}

VmResult<ScriptValue> eval_unary(VmContext& ctx, const XExpr::Unary& u) {
  if (u.op == XUnary::Not) {
    // Goes through eval_condition so that a string variable is judged in the same way as under And
    // and Or.
    auto [value, truth] = ZIZ_TRY(eval_condition(ctx, *u.e));
    return ScriptValue::num(truth ? 0 : 1);
  }
  ScriptValue v = ZIZ_TRY(eval_operand(ctx, *u.e));
  switch (u.op) {
    case XUnary::Neg: return ScriptValue::num(-ZIZ_TRY(value_to_number(v)));
    case XUnary::Stringize:
      if (const auto* a = v.as_array()) {
        std::string text = ZIZ_TRY(stringize_array(ctx, a->id));
        return ScriptValue::str(std::move(text));
      }
      return ScriptValue::str(value_to_string(ctx.host, v));
    case XUnary::Numericize:
      // A text that is no number counts as 0 here, not as an error; the other kinds go through
      // value_to_number, which can fail.
      if (const auto* s = v.as_str()) return ScriptValue::num(text_to_number(s->text).value_or(0));
      return ScriptValue::num(ZIZ_TRY(value_to_number(v)));
    // A string map is unboxed by its key "value", the other kinds by their first entry in stored
    // order. An array without that entry is an error.
    case XUnary::Unbox: {
      const auto* a = v.as_array();
      if (a == nullptr) return vm_fail(VmError::message("* of something that is not an array"));
      ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
      const ArrayEntry* entry = array_get(*store, a->id);
      if (entry == nullptr) return vm_fail(VmError::message("* of an empty array variable"));
      if (entry->kind == ArrayKind::StringMap) {
        if (const ScriptValue* found = find_element(*entry, ArrayKey("value"))) return *found;
        return vm_fail(VmError::message("* of an empty array"));
      }
      if (entry->entries.empty()) return vm_fail(VmError::message("* of an empty array"));
      return entry->entries.front().second;
    }
    // Makes a list with the value at index 0, which is the entry that Unbox gives back.
    case XUnary::Box: {
      ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
      std::vector<ArrayElement> one;
      one.emplace_back(ArrayKey(0.0), std::move(v));
      return ScriptValue::array(new_array(*store, ArrayKind::List, std::move(one)));
    }
    case XUnary::Not: break;
  }
  return vm_fail(VmError::malformed("unknown unary operator"));
}

// And and Or: the right side decides by its number, else by its truth.
ScriptValue decided(const std::pair<ScriptValue, bool>& c) {
  // 2 And 3 gives 3, and 5 Or anything gives 5; a text, a form or an array gives only 1 or 0.
  if (const auto* n = c.first.as_num()) return ScriptValue::num(n->value);
  return ScriptValue::num(c.second ? 1 : 0);
}

// Bounds of a text subscript: truncated, saturated, negatives from the end.
std::int64_t text_bound(double x, std::int64_t n) {
  // With 5 characters, -1 becomes 4 and -9 becomes -4; a result that is still negative lies before
  // the start, and the caller deals with it.
  std::int64_t b = to_i64(x);
  return b < 0 ? b + n : b;
}

VmResult<ScriptValue> eval_subscript(VmContext& ctx, const XExpr::Binary& b) {
  // The left side is evaluated first and picks the meaning; the key or the bounds are evaluated
  // only when it is a text or an array.
  ScriptValue left = ZIZ_TRY(eval_expr(ctx, *b.l));
  const auto* slice = std::get_if<XExpr::Binary>(&b.r->v);
  // From here on a set pointer means a real slice, whose two bounds are evaluated one by one
  // below.
  if (slice != nullptr && slice->op != XOp::Slice) slice = nullptr;
  if (const auto* s = left.as_str()) {
    std::vector<std::size_t> starts = char_starts(s->text);
    // starts has one entry more than there are characters, so that starts[to + 1] exists for the
    // last character too. Positions count characters, not bytes.
    auto n = static_cast<std::int64_t>(starts.size() - 1);
    auto chars = [&](std::int64_t from, std::int64_t to) {  // both included
      return ScriptValue::str(s->text.substr(starts[static_cast<std::size_t>(from)],
                                             starts[static_cast<std::size_t>(to) + 1] - starts[static_cast<std::size_t>(from)]));
    };
    if (slice != nullptr) {
      ScriptValue lv = ZIZ_TRY(eval_expr(ctx, *slice->l));
      double lo = ZIZ_TRY(value_to_number(lv));
      ScriptValue hv = ZIZ_TRY(eval_expr(ctx, *slice->r));
      double hi = ZIZ_TRY(value_to_number(hv));
      std::int64_t start = text_bound(lo, n), end = text_bound(hi, n);
      // In "abcde", 1 to 3 gives "bcd", and -2 to 9 becomes 3 to 9, cut to 4, and gives "de". The
      // low end is raised to 0 only after this test: -9 to -8 lies wholly before the text and has
      // to be turned away here.
      if (n == 0 || start >= n || end < 0 || start > std::min(end, n - 1)) return ScriptValue::str("");
      return chars(std::max<std::int64_t>(start, 0), std::min(end, n - 1));
    }
    ScriptValue index = ZIZ_TRY(eval_expr(ctx, *b.r));
    double x = ZIZ_TRY(value_to_number(index));
    std::int64_t i = text_bound(x, n);
    // An index outside the text is not an error, unlike a missing key in an array.
    if (i < 0 || i >= n) return ScriptValue::str("");
    return chars(i, i);
  }
  if (const auto* a = left.as_array()) {
    if (slice != nullptr) {
      ScriptValue lo = ZIZ_TRY(eval_expr(ctx, *slice->l));
      ScriptValue hi = ZIZ_TRY(eval_expr(ctx, *slice->r));
      return ScriptValue::array(ZIZ_TRY(array_slice(ctx.host, a->id, lo, hi)));
    }
    ScriptValue key = ZIZ_TRY(eval_expr(ctx, *b.r));
    return get_array_element(ctx.host, left, key);
  }
  return vm_fail(VmError::message("[] of something that is neither a string nor an array"));
}

// Eq of two arrays: by id, else element by element (nested arrays by id).
VmResult<bool> arrays_equal(VmContext& ctx, std::uint32_t x, std::uint32_t y) {
  // Asked for before the ids are compared, so a host without a store fails even on equal ids.
  ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
  if (x == y) return true;
  const ArrayEntry* l = array_get(*store, x);
  const ArrayEntry* r = array_get(*store, y);
  // Two ids with no array behind them are equal; such an id and an existing array are not.
  if (!l || !r) return !l && !r;
  if (l->entries.size() != r->entries.size()) return false;
  // The sizes were compared first, so one end position serves both sides.
  PairCursor cursor{l->entries, r->entries, 0, l->entries.size()};
  return !entries_differ_shallow(cursor);
}

VmResult<ScriptValue> eval_binary(VmContext& ctx, const XExpr::Binary& b) {
  // The right side is evaluated only when the left does not settle the answer, so a call or an
  // assignment in it may not happen.
  if (b.op == XOp::And || b.op == XOp::Or) {
    auto left = ZIZ_TRY(eval_condition(ctx, *b.l));
    if (b.op == XOp::And && !left.second) return ScriptValue::num(0);
    if (b.op == XOp::Or && left.second) return decided(left);
    return decided(ZIZ_TRY(eval_condition(ctx, *b.r)));
  }
  // Handled before the operands are read, because the right side may be a slice, which
  // eval_subscript takes apart itself.
  if (b.op == XOp::Subscript) return eval_subscript(ctx, b);
  if (double x = 0; fast_binary(ctx, b, x, 0)) return ScriptValue::num(x);
  ScriptValue left = ZIZ_TRY(eval_operand(ctx, *b.l));
  ScriptValue right = ZIZ_TRY(eval_operand(ctx, *b.r));
  // Two numbers still come here, from calls for instance, or after a division by zero that the
  // quick attempt left alone.
  if (const auto* ln = left.as_num()) {
    if (const auto* rn = right.as_num()) return number_operator(b.op, ln->value, rn->value);
  }
  if ((b.op == XOp::Eq || b.op == XOp::Ne) && left.is_array() && right.is_array()) {
    bool eq = ZIZ_TRY(arrays_equal(ctx, left.as_array()->id, right.as_array()->id));
    // The outer comparison turns the answer round for Ne: equal arrays give 1 for Eq and 0 for Ne.
    return ScriptValue::num(eq == (b.op == XOp::Eq) ? 1 : 0);
  }
  return apply_operator(b.op, std::move(left), std::move(right));
}

// Indexed by the value of the XAssign operator, so the order must match that enum. The callers
// test for Set before they look here.
constexpr XOp ASSIGN_OPS[] = {XOp::Or /* Set: unused */, XOp::Add, XOp::Sub, XOp::Mul, XOp::Div,
                              XOp::Pow, XOp::BitOr, XOp::BitAnd, XOp::Mod};

// Container and key arrive evaluated, so a compound assignment does not evaluate them twice. The
// element is read before it is written: += on a key that is not there fails as a missing element
// and adds nothing.
VmResult<ScriptValue> assign_element(VmContext& ctx, XAssign op, ScriptValue container, ScriptValue key,
                                     const XExpr& value_expr) {
  ScriptValue value = ZIZ_TRY(eval_expr(ctx, value_expr));
  if (op != XAssign::Set) {
    ScriptValue current = ZIZ_TRY(get_array_element(ctx.host, container, key));
    value = ZIZ_TRY(apply_operator(ASSIGN_OPS[static_cast<int>(op)], std::move(current), std::move(value)));
  }
  // A copy is stored, because the value is also the result of the assignment.
  ZIZ_TRY(set_array_element(ctx.host, container, key, value));
  return value;
}

VmResult<ScriptValue> eval_assign(VmContext& ctx, const XExpr::Assign& a) {
  if (const auto* var = std::get_if<XExpr::Var>(&a.target->v)) {
    // With n at 10, n += 5 finds x = 5 and current = 10 and stores 15. If the target does not read
    // as a number or the operation gives nothing, result is empty and nothing was stored, so the
    // full way below can start afresh.
    if (double x = 0, current = 0; fast_number(ctx, *a.value, x, 0)) {
      std::optional<double> result = x;
      if (a.op != XAssign::Set)
        result = fast_number(ctx, *a.target, current, 0)
                     ? number_operation(ASSIGN_OPS[static_cast<int>(a.op)], current, x)
                     : std::nullopt;
      if (result) {
        ZIZ_TRY(assign_var(ctx, var->var, ScriptValue::num(*result)));
        return ScriptValue::num(*result);
      }
    }
    ScriptValue value = ZIZ_TRY(eval_operand(ctx, *a.value));
    if (a.op != XAssign::Set) {
      // Read only after the right side was evaluated, so a change made there counts: with n at 1,
      // n += (n := 5) gives 10.
      ScriptValue current = ZIZ_TRY(read_var(ctx, var->var));
      value = ZIZ_TRY(apply_operator(ASSIGN_OPS[static_cast<int>(a.op)], std::move(current), std::move(value)));
    }
    ZIZ_TRY(assign_var(ctx, var->var, value));
    return value;
  }
  if (const auto* el = std::get_if<XExpr::Binary>(&a.target->v); el && el->op == XOp::Subscript) {
    ScriptValue container = ZIZ_TRY(eval_expr(ctx, *el->l));
    ScriptValue key = ZIZ_TRY(eval_expr(ctx, *el->r));
    return assign_element(ctx, a.op, std::move(container), std::move(key), *a.value);
  }
  if (const auto* m = std::get_if<XExpr::Member>(&a.target->v)) {
    ScriptValue container = ZIZ_TRY(eval_expr(ctx, *m->l));
    // a.key stands for a subscript with that text, so it suits a string map; a list or a map
    // refuses the key.
    return assign_element(ctx, a.op, std::move(container), ScriptValue::str(m->key), *a.value);
  }
  return vm_fail(VmError::message("an assignment to something that is not a variable"));
}

// One overload for each node type; std::visit does not compile if a type has none. The whole node
// is kept beside the visited part because a lambda's handle is made from it.
struct Evaluator {
  VmContext& ctx;
  const XExpr& expr;

  VmResult<ScriptValue> operator()(const XExpr::Num& n) const { return ScriptValue::num(literal_value(n.text, n.value)); }
  VmResult<ScriptValue> operator()(const XExpr::Str& s) const { return ScriptValue::str(unescape_text(s.s)); }
  VmResult<ScriptValue> operator()(const XExpr::Var& v) const { return eval_var(ctx, v); }
  VmResult<ScriptValue> operator()(const XExpr::Ref& r) const {
    auto v = ctx.host.ref_slot(r.r);
    if (!v) return vm_fail(VmError::host(std::move(v.error())));
    return v->is_ref() ? ScriptValue::ref(v->form_id) : ScriptValue::num(v->number);
  }
  VmResult<ScriptValue> operator()(const XExpr::Enum& e) const { return ScriptValue::num(e.code); }
  VmResult<ScriptValue> operator()(const XExpr::Axis&) const {
    return vm_fail(VmError::malformed("an axis outside a parameter"));
  }
  VmResult<ScriptValue> operator()(const XExpr::Call& c) const {
    if (const auto* name = std::get_if<FuncId::Name>(&c.call.func.v)) return eval_call(ctx, name->value, c.call);
    return call_by_opcode(ctx, c.call);
  }
  VmResult<ScriptValue> operator()(const XExpr::Unary& u) const { return eval_unary(ctx, u); }
  VmResult<ScriptValue> operator()(const XExpr::Binary& b) const { return eval_binary(ctx, b); }
  VmResult<ScriptValue> operator()(const XExpr::Member& m) const {
    ScriptValue container = ZIZ_TRY(eval_expr(ctx, *m.l));
    return get_array_element(ctx.host, container, ScriptValue::str(m.key));
  }
  VmResult<ScriptValue> operator()(const XExpr::Assign& a) const { return eval_assign(ctx, a); }
  VmResult<ScriptValue> operator()(const XExpr::Lambda&) const {
    auto handle = ctx.host.new_lambda_handle(expr);
    if (!handle) return vm_fail(VmError::host(std::move(handle.error())));
    return std::move(*handle);
  }
};

}  // namespace

VmResult<ScriptValue> eval_expr(VmContext& ctx, const XExpr& expr) {
  // Tested before the guard counts up: a depth of 199 still enters and 200 is refused, and a
  // refusal leaves the depth as it was.
  if (ctx.depth >= MAX_NESTING)
    return vm_fail(VmError::malformed(fmt::format("expressions nested deeper than {}", MAX_NESTING)));
  RunDepth guard(ctx);
  return std::visit(Evaluator{ctx, expr}, expr.v);
}

VmResult<std::pair<ScriptValue, bool>> eval_condition(VmContext& ctx, const XExpr& expr) {
  // A variable of kind 1 holds the id of a text in the store. Its truth comes from that id and not
  // from the text, which is why it does not go through value_truth.
  if (const auto* var = std::get_if<XExpr::Var>(&expr.v); var && ctx.host.var_kind(var->var) == 1) {
    const VarRead stored = ctx.host.get_var(var->var);
    // The host keeps the reason of a failed read, and it is fetched only after such a failure.
    if (!stored) return vm_fail(VmError::host(ctx.host.take_var_failure()));
    ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
    std::uint32_t id = stored_id(*stored);
    auto it = store->strings.find(id);
    // An id with no text behind it is false even when the id is not 0.
    if (it == store->strings.end()) return std::pair{ScriptValue::str(""), false};
    return std::pair{ScriptValue::str(it->second), id != 0};
  }
  if (const auto* b = std::get_if<XExpr::Binary>(&expr.v))
    if (double x = 0; fast_binary(ctx, *b, x, 0)) return std::pair{ScriptValue::num(x), x != 0};
  ScriptValue v = ZIZ_TRY(eval_expr(ctx, expr));
  // Worked out before the return, because the pair moves v away.
  bool truth = value_truth(v);
  return std::pair{std::move(v), truth};
}

}  // namespace ziz::script
