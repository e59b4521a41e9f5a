/*
 * Runs compiled statement lists and the token expressions inside them. exec_list walks a list by
 * index and gives each statement to run_prepared or run_one; the Outcome says where the list goes
 * on, or ends it with a Flow that the enclosing loop, branch or marker chain handles or passes
 * outward. Between statements exec_list sweeps new arrays and takes the host's stop, jump and wait
 * requests. A wait unwinds the lists as Suspended while resume_path collects the way back, and
 * resume_stmts later follows that path down again. Depths, warning counts, label tables and the
 * path live in VmContext, so nested lists share them.
 */
#include "ziz/script/vm/exec.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "ziz/base/overloaded.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/prepared.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::script {

namespace {

// A reference is true when its id is not 0, whatever its number field holds. NaN differs from 0,
// so it counts as true.
bool value_true(const Value& v) { return v.is_ref() ? v.form_id != 0 : v.number != 0; }
double as_number(const Value& v) { return v.is_ref() ? static_cast<double>(v.form_id) : v.number; }

// Reports an error the run may pass over; gives it back when it must end the run.
VmResult<void> report(VmContext& ctx, VmError e) {
  // In strict mode the first such error ends the run. Otherwise the raised counter matters as much
  // as the message: exec_list compares it before and after a statement to decide whether to trace
  // it.
  if (ctx.strict) return vm_fail(std::move(e));
  ++ctx.warnings;
  ctx.host.warn(e);
  return {};
}

VmResult<Value> host_value(HostResult<Value> r) {
  if (!r) return vm_fail(VmError::message(std::move(r.error())));
  return *r;
}

// The arrays a statement list may sweep. A list entered while another is
// under way (the body of an if, or a function called from a statement)
// sweeps only what was made after it began: what the statement around it
// made, its earlier results and arguments, is still held. The outermost
// list sweeps everything, leftovers of calls made outside any statement too.
struct SweepFloor {
  ArrayStore* const store;  // the host's, for the whole list
  std::size_t from = 0;
  bool counted = false;
  explicit SweepFloor(VmContext& ctx) : store(ctx.host.arrays()) {
    if (store != nullptr) {
      // If three new arrays are waiting when a nested list starts, from is 3 and its sweeps leave
      // those three to the outer list. With no list open it stays 0. The size has to be read
      // before open_lists is raised, since the test asks about the lists around this one.
      if (store->open_lists > 0) from = store->new_ids.size();
      ++store->open_lists;
      counted = true;
    }
  }
  ~SweepFloor() {
    if (!counted) return;
    if (store->open_lists > 0) --store->open_lists;
  }
  // A copy would lower open_lists a second time for the same list, and a nested list could then
  // pass for the outermost one.
  SweepFloor(const SweepFloor&) = delete;
  SweepFloor& operator=(const SweepFloor&) = delete;
};

void sweep_from(ArrayStore* store, std::size_t from) {
  // After most statements no array is new: there is nothing to call.
  if (store != nullptr && store->new_ids.size() > from) sweep_new_arrays(*store, from);
}

void sweep_from(VmContext& ctx, std::size_t from) { sweep_from(ctx.host.arrays(), from); }

// Marks code that a wait cannot be resumed into. Loops and marker chains hold one, ordinary ifs do
// not, because resume_path can only describe a way through ifs; exec_list drops a wait while
// block_depth is above 0. The destructor restores the count on early error returns too.
struct BlockDepth {
  VmContext& ctx;
  explicit BlockDepth(VmContext& c) : ctx(c) { ++ctx.block_depth; }
  ~BlockDepth() { --ctx.block_depth; }
  BlockDepth(const BlockDepth&) = delete;
  BlockDepth& operator=(const BlockDepth&) = delete;
};

// An argument of a compiled call; nothing when it cannot be decoded.
VmResult<std::optional<CallArg>> eval_arg(VmContext& ctx, const Arg& arg) {
  auto number = [](const Value& v) {
    return CallArg{CallArg::Number{v.is_ref(), v.form_id, v.is_ref() ? 0 : v.number}};
  };
  // Covers the kinds that yield a Value directly. An empty result here means "some other kind",
  // not a failure, and the caller goes on to test for the rest; a slot or variable that cannot be
  // read comes back as an error.
  auto plain = [&](const Arg& a) -> VmResult<std::optional<Value>> {
    if (const auto* i = std::get_if<Arg::Int>(&a.v)) return Value::num(i->value);
    if (const auto* f = std::get_if<Arg::Float>(&a.v)) return Value::num(f->value);
    if (const auto* r = std::get_if<Arg::Ref>(&a.v)) return ZIZ_TRY(host_value(ctx.host.ref_slot(r->value)));
    if (const auto* v = std::get_if<Arg::Var>(&a.v)) return ZIZ_TRY(read_stored_var(ctx, v->value));
    return std::nullopt;
  };
  if (auto v = ZIZ_TRY(plain(arg))) return number(*v);
  if (const auto* e = std::get_if<Arg::Enum>(&arg.v)) return CallArg{CallArg::Code{e->value}};
  if (const auto* a = std::get_if<Arg::Axis>(&arg.v)) return CallArg{CallArg::Axis{a->value}};
  if (const auto* s = std::get_if<Arg::String>(&arg.v)) return CallArg{CallArg::Text{s->value}};
  if (const auto* i = std::get_if<Arg::Int32>(&arg.v)) return CallArg{CallArg::Int32{i->value}};
  if (const auto* list = std::get_if<Arg::FormatVars>(&arg.v)) {
    CallArg::List out;
    for (const Arg& el : list->value) {
      // One raw element makes the whole argument undecodable, so eval_vanilla_call drops the call.
      // Elements that are decoded but have no number, such as texts, become 0 below, which keeps
      // the later values at their positions.
      if (std::holds_alternative<Arg::Raw>(el.v)) return std::nullopt;
      if (auto v = ZIZ_TRY(plain(el))) out.values.push_back(*v);
      else if (const auto* e = std::get_if<Arg::Enum>(&el.v)) out.values.push_back(Value::num(e->value));
      else if (const auto* i = std::get_if<Arg::Int32>(&el.v)) out.values.push_back(Value::num(i->value));
      else out.values.push_back(Value::num(0));
    }
    return CallArg{std::move(out)};
  }
  return std::nullopt;  // Raw
}

// Both operands are already evaluated when they arrive, so And and Or cannot skip their right side
// as the ones in expression trees do. Comparisons go by number alone: a reference with id 20
// equals the number 20.
VmResult<Value> apply_token_op(Op op, const Value& lv, const Value& rv) {
  double l = as_number(lv), r = as_number(rv);
  auto num = [](double x) { return Value::num(x); };
  switch (op) {
    case Op::Eq: return num(l == r);
    case Op::Ne: return num(l != r);
    case Op::Lt: return num(l < r);
    case Op::Le: return num(l <= r);
    case Op::Gt: return num(l > r);
    case Op::Ge: return num(l >= r);
    case Op::And: return num(value_true(lv) && value_true(rv));
    case Op::Or: return num(value_true(lv) || value_true(rv));
    case Op::Add: return num(l + r);
    case Op::Sub: return num(l - r);
    case Op::Mul: return num(l * r);
    // Dividing by 0 gives the left operand back, so 7 / 0 is 7 and no infinity arises.
    case Op::Div: return num(r == 0 ? l : l / r);
    case Op::Mod: {
      // The remainder is taken on whole numbers and has the sign of the left one: -7 mod 3 is -1.
      // A divisor of 0 gives the whole left number. The smallest 64-bit integer by -1 is answered
      // apart, because that division overflows in C++ and is undefined.
      std::int64_t a = to_i64(l), b = to_i64(r);
      if (b == 0) return num(static_cast<double>(a));
      if (a == std::numeric_limits<std::int64_t>::min() && b == -1) return num(0);
      return num(static_cast<double>(a % b));
    }
    // eval_tokens folds Neg itself, since it takes one operand and not two.
    case Op::Neg: break;
  }
  return num(-l);
}

}  // namespace

VmResult<Value> eval_vanilla_call(VmContext& ctx, const Call& call) {
  ZIZ_TRY(take_step(ctx));
  // An opcode the library does not know is not passed to the host. The call counts as 0 after a
  // warning, or ends the run in strict mode.
  if (ctx.library.function(call.opcode) == nullptr) {
    ZIZ_TRY(report(ctx, VmError::opcode_not_in_table(call.opcode)));
    return Value::num(0);
  }
  CallReceiver receiver;
  if (call.on) {
    Value r = ZIZ_TRY(host_value(ctx.host.ref_slot(*call.on)));
    if (r.is_ref()) receiver.v = CallReceiver::Ref{r.form_id};
    else receiver.v = CallReceiver::Num{r.number};
  }
  std::vector<CallArg> args;
  args.reserve(call.args.size());
  for (const Arg& a : call.args) {
    auto arg = ZIZ_TRY(eval_arg(ctx, a));
    // Arguments are decoded before the host is asked, so a single bad one means the command does
    // not run at all, rather than running with a gap.
    if (!arg) {
      ZIZ_TRY(report(ctx, VmError::undecodable("parameter")));
      return Value::num(0);
    }
    args.push_back(std::move(*arg));
  }
  // A value of the game's own expressions is a number or a reference: a
  // text or an array an extender command answers counts 0 there.
  auto result = ctx.host.call_vanilla(call.opcode, receiver, args);
  if (!result) return vm_fail(VmError::message(std::move(result.error())));
  if (const auto* r = result->as_ref()) return Value::ref(r->id);
  if (const auto* n = result->as_num()) return Value::num(n->value);
  return Value::num(0);
}

// The tokens are in postfix order: 5, 3, Sub pushes 5 and 3, then folds them to 2. A well-formed
// expression leaves exactly one value; none or several is a malformed expression.
VmResult<Value> eval_tokens(VmContext& ctx, std::span<const Token> tokens) {
  std::vector<Value> stack;
  // Each token pushes or folds onto the stack; an answer ends the expression early.
  using Step = VmResult<std::optional<Value>>;
  const auto push = [&](Value v) -> Step {
    stack.push_back(v);
    return std::nullopt;
  };
  for (const Token& t : tokens) {
    // Unwrapped apart: the alternatives unwrap results of their own inside it.
    Step step = std::visit(
        Overloaded{
            [&](const Token::Num& n) -> Step { return push(Value::num(literal_value(n.text, n.value))); },
            [&](const Token::Var& v) -> Step { return push(ZIZ_TRY(read_stored_var(ctx, v.var))); },
            [&](const Token::Ref& r) -> Step { return push(ZIZ_TRY(host_value(ctx.host.ref_slot(r.r)))); },
            [&](const Token::Call& c) -> Step { return push(ZIZ_TRY(eval_vanilla_call(ctx, c.call))); },
            [&](const Token::X& x) -> Step {
              auto cond = eval_condition(ctx, x.e);
              if (!cond) {
                // Errors that are not recoverable end the run here. The others go through soften,
                // and if that lets the run go on, the failed part counts as 0 and the remaining
                // tokens are still evaluated.
                if (!cond.error().recoverable()) return vm_fail(std::move(cond.error()));
                ZIZ_TRY(soften(ctx, std::move(cond.error())));
                return push(Value::num(0));
              }
              const ScriptValue& sv = cond->first;
              // A Value has no room for a text or an array: a text goes on as its truth, 1 or 0,
              // and an array as its id.
              if (sv.is_str()) return push(Value::num(cond->second ? 1 : 0));
              if (const auto* rf = sv.as_ref()) return push(Value::ref(rf->id));
              if (const auto* nm = sv.as_num()) return push(Value::num(nm->value));
              return push(Value::num(sv.as_array()->id));
            },
            [&](const Token::Raw&) -> Step {
              ZIZ_TRY(report(ctx, VmError::undecodable("expression token")));
              // Returned, not pushed: this 0 becomes the answer of the whole expression and the
              // tokens after it are not run. What an unreadable token would have done to the stack
              // is unknown, so folding on could pair the wrong operands.
              return Value::num(0);
            },
            [&](const Token::Op& o) -> Step {
              const Op op = o.op;
              std::string_view name = OP_NAMES[static_cast<std::size_t>(op)].text;
              if (stack.empty()) return vm_fail(VmError::malformed(fmt::format("{} without operands", name)));
              if (op == Op::Neg) {
                stack.back() = Value::num(-as_number(stack.back()));
                return std::nullopt;
              }
              if (stack.size() < 2) return vm_fail(VmError::malformed(fmt::format("{} with one operand", name)));
              // The right operand was pushed last and so comes off first. Swapping the two would
              // turn 5 - 3 into -2.
              Value right = stack.back();
              stack.pop_back();
              stack.back() = ZIZ_TRY(apply_token_op(op, stack.back(), right));
              return std::nullopt;
            },
        },
        t.v);
    const std::optional<Value> early = ZIZ_TRY(std::move(step));
    if (early) return *early;
  }
  if (stack.empty()) return vm_fail(VmError::malformed("empty"));
  if (stack.size() > 1) return vm_fail(VmError::malformed(fmt::format("{} values left on the stack", stack.size())));
  return stack.front();
}

// Looks strictly after index. With no further marker it gives the list's size, which callers can
// use directly as the end of a range.
std::size_t next_marker_index(std::span<const Stmt> list, std::size_t index) {
  for (std::size_t i = index + 1; i < list.size(); ++i) {
    if (std::holds_alternative<Stmt::Unmatched>(list[i].v)) return i;
  }
  return list.size();
}

namespace {

VmResult<Flow> exec_list(VmContext& ctx, std::span<const Stmt> list, bool in_else, std::size_t start,
                         const PreparedList* prepared);

// What one statement asks of the list that holds it.
struct Outcome {
  // After Next the list still sweeps, traces and takes the host's requests; Jump and End skip all
  // that, and the next statement that gets there or the enclosing list does it.
  enum Kind : std::uint8_t { Next, Jump, End };
  Kind kind = Next;
  std::size_t next = 0;   // Next and Jump: where the list goes on
  std::size_t where = 0;  // Next: the index a wait resumes after
  Flow flow;              // End
};

Outcome next_at(std::size_t next, std::size_t where) { return {Outcome::Next, next, where, {}}; }
Outcome end_with(Flow f) { return {Outcome::End, 0, 0, f}; }
Outcome end_with(Flow::Kind k) { return end_with(Flow{k, 0}); }

// The first `Label` n of the list.
std::optional<std::size_t> find_label(VmContext& ctx, std::span<const Stmt> list, std::uint32_t n) {
  // The table is built on the first request for a list and kept under the list's address and
  // length, also when it has no labels, so repeated gotos in a loop do not scan again. try_emplace
  // keeps the first entry: with label 5 at indexes 2 and 9, a goto lands on 2.
  auto [at, made] = ctx.labels.try_emplace({list.data(), list.size()});
  if (made) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (const auto* l = std::get_if<Stmt::Label>(&list[i].v)) at->second.try_emplace(static_cast<std::uint32_t>(l->n), i);
    }
  }
  const auto found = at->second.find(n);
  if (found == at->second.end()) return std::nullopt;
  return found->second;
}

bool is_marker(const Stmt& s, Marker m) {
  const auto* u = std::get_if<Stmt::Unmatched>(&s.v);
  return u != nullptr && u->marker == m;
}

// Unlike next_marker_index this includes `from` itself, which run_chain needs when the very next
// marker is the EndIf.
std::optional<std::size_t> end_if_from(std::span<const Stmt> list, std::size_t from) {
  for (std::size_t i = from; i < list.size(); ++i) {
    if (is_marker(list[i], Marker::EndIf)) return i;
  }
  return std::nullopt;
}

// The outcome of a branch list run at index i of `list`.
Outcome after_branch(VmContext& ctx, std::span<const Stmt> list, std::size_t i, std::uint32_t branch, Flow f) {
  switch (f.kind) {
    case Flow::GoTo:
      // A goto that left the branch is tried in this list, and if the label is not here it travels
      // on to the list outside.
      if (auto at = find_label(ctx, list, f.label)) return {Outcome::Jump, *at, 0, {}};
      return end_with(f);
    case Flow::Return:
    case Flow::Break:
    case Flow::Continue: return end_with(f);
    case Flow::Suspended:
      // Each enclosing if adds its step while the run unwinds, so the path grows from the
      // innermost list outward. A branch equal to the number of arms stands for the else.
      if (ctx.resume_path) ctx.resume_path->emplace_back(static_cast<std::uint32_t>(i), branch);
      return end_with(f);
    case Flow::Normal:
    case Flow::MarkerEnd: break;
  }
  return next_at(i + 1, i);
}

VmResult<Flow> foreach_array(VmContext& ctx, const VarRef& var, std::uint32_t id, std::span<const Stmt> body,
                             const PreparedList& prepared, std::size_t floor) {
  for (std::size_t pos = 0;; ++pos) {
    // The element maps of walked elements go as the walk goes on.
    if (pos > 0) sweep_from(ctx, floor);
    ZIZ_TRY(take_step(ctx));
    // The store and the entry are looked up again on each pass, because the body may change the
    // array or drop it. The walk goes by position: elements the body appends are visited too, and
    // an array that is gone ends the loop quietly.
    ArrayStore* store = ctx.host.arrays();
    if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
    const ArrayEntry* entry = array_get(*store, id);
    if (entry == nullptr || pos >= entry->entries.size()) return Flow{};
    const ArrayElement& el = entry->entries[pos];
    std::vector<ArrayElement> pair;
    // The pair is filled before new_array adds to the store that entry and el point into, and
    // neither is used after that.
    pair.emplace_back(ArrayKey("key"), key_to_value(el.first));
    pair.emplace_back(ArrayKey("value"), el.second);
    std::uint32_t item = new_array(*store, ArrayKind::StringMap, std::move(pair));
    ZIZ_TRY(assign_var(ctx, var, ScriptValue::array(item)));
    Flow f = ZIZ_TRY(exec_list(ctx, body, false, 0, &prepared));
    if (f.kind == Flow::Return || f.kind == Flow::GoTo) return f;
    if (f.kind == Flow::Break) return Flow{};
  }
}

VmResult<Outcome> run_foreach(VmContext& ctx, const Stmt::ForEach& fe, std::size_t i, std::size_t floor) {
  BlockDepth block(ctx);
  const auto* var = std::get_if<XExpr::Var>(&fe.head.var.v);
  if (var == nullptr) return vm_fail(VmError::message("foreach needs a variable"));
  ScriptValue source = ZIZ_TRY(eval_expr(ctx, fe.head.source));
  const PreparedLoop& loop = prepared_loop(ctx, fe);
  // Body outcomes for items and characters: true ends the walk.
  auto walk_flow = [](const Flow& f, std::optional<Outcome>& out) {
    if (f.kind == Flow::Return || f.kind == Flow::GoTo) {
      out = end_with(f);
      return true;
    }
    return f.kind == Flow::Break;
  };
  if (source.is_num()) return vm_fail(VmError::message("foreach over something that is not an array, a string or a form"));
  if (const auto* r = source.as_ref()) {
    auto items = ctx.host.items_of(r->id);
    if (!items) return vm_fail(VmError::message("foreach over a form that is neither a form list nor a container"));
    // The items are gathered before the first pass: a loop that breaks
    // early still pays for all of them.
    ZIZ_TRY(take_element_steps(ctx, items->size()));
    // Asked before the first pass, so nothing the body does can change the answer used after the
    // walk.
    std::optional<std::string> type = ctx.host.form_type(r->id);
    for (FormId item : *items) {
      ZIZ_TRY(take_step(ctx));
      ZIZ_TRY(assign_var(ctx, var->var, ScriptValue::ref(item)));
      Flow f = ZIZ_TRY(exec_list(ctx, fe.body, false, 0, &loop.body));
      std::optional<Outcome> out;
      if (walk_flow(f, out)) {
        if (out) return *out;
        break;
      }
    }
    // Any known type other than "FLST" leaves the loop variable at reference 0, after a break too.
    // A return or a goto has already left above and keeps the last item in it.
    if (type && *type != "FLST") ZIZ_TRY(assign_var(ctx, var->var, ScriptValue::ref(0)));
    return next_at(i + 1, i);
  }
  if (const auto* s = source.as_str()) {
    std::vector<std::size_t> starts = char_starts(s->text);
    std::string text = s->text;
    // starts has one entry more than there are characters, the last being the end of the text.
    // Starts of 0, 1, 3 give two passes, with bytes 0 to 1 and 1 to 3; a single entry gives none.
    for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
      ZIZ_TRY(take_step(ctx));
      ZIZ_TRY(assign_var(ctx, var->var, ScriptValue::str(text.substr(starts[c], starts[c + 1] - starts[c]))));
      Flow f = ZIZ_TRY(exec_list(ctx, fe.body, false, 0, &loop.body));
      std::optional<Outcome> out;
      if (walk_flow(f, out)) {
        if (out) return *out;
        break;
      }
    }
    return next_at(i + 1, i);
  }
  std::uint32_t id = source.as_array()->id;
  ArrayStore* store = ctx.host.arrays();
  if (store == nullptr) return vm_fail(VmError::not_built(NO_STORE));
  // The source may be a new array that nothing else holds, such as one made by the foreach
  // expression itself. Without this hold a sweep during the walk could remove it.
  retain_array(*store, source);
  auto walked = foreach_array(ctx, var->var, id, fe.body, loop.body, floor);
  // Released before the result is unwrapped, so a body that failed gives the array back too. The
  // store is asked for again because the body may have outlived the earlier one.
  if (ArrayStore* again = ctx.host.arrays()) release_value(*again, source);
  Flow f = ZIZ_TRY(std::move(walked));
  if (f.kind == Flow::Return || f.kind == Flow::GoTo) return end_with(f);
  return next_at(i + 1, i);
}

VmResult<Outcome> run_while(VmContext& ctx, const Stmt::While& w, std::size_t i, std::size_t floor) {
  const PreparedLoop& loop = prepared_loop(ctx, w);
  std::uint64_t* const shared = ctx.host.shared_step_counter();
  while (true) {
    ZIZ_TRY(take_step(ctx, shared));
    bool truth = false;
    // The prepared form of the condition is tried first. When there is none, or run_number
    // declines, the tree is evaluated instead.
    if (double x = 0; loop.cond && run_number(ctx, *loop.cond, x)) {
      truth = x != 0;
    } else {
      auto cond = eval_condition(ctx, w.cond);
      // A condition whose error is softened leaves truth at false, so the loop ends instead of
      // failing again on every pass.
      if (cond) truth = cond->second;
      else ZIZ_TRY(soften(ctx, std::move(cond.error())));
      // The condition's arrays are done with once it is decided; the body's
      // sweeps would not reach them, and they would pile up until the loop ends.
      sweep_from(ctx, floor);
    }
    if (take_stop_request(ctx)) return end_with(Flow::Return);
    if (!truth) return next_at(i + 1, i);
    Flow f;
    {
      // Covers the body alone and ends with it, so the count is back to its old value before the
      // next condition is evaluated.
      BlockDepth block(ctx);
      f = ZIZ_TRY(exec_list(ctx, w.body, false, 0, &loop.body));
    }
    if (f.kind == Flow::Break) return next_at(i + 1, i);
    if (f.kind == Flow::Return || f.kind == Flow::GoTo) return end_with(f);
  }
}

// A chain of stray markers that starts at index i.
VmResult<Outcome> run_chain(VmContext& ctx, std::span<const Stmt> list, std::size_t i) {
  // Tries the markers one after another until one applies. For ElseIf (false), A, Else, B, EndIf,
  // C starting at index 0, the false condition moves on to index 2, Else runs B, and the EndIf at
  // index 4 sends the list on to C at index 5. An ElseIf without a condition is passed over like a
  // false one.
  BlockDepth block(ctx);
  std::size_t cur = i;
  const std::size_t n = list.size();
  while (true) {
    // The chain ran off the end without an EndIf: the list is finished, and a wait would resume
    // past its last statement.
    if (cur >= n) return next_at(n, n - 1);
    const auto& m = std::get<Stmt::Unmatched>(list[cur].v);
    if (m.marker == Marker::EndIf) return next_at(cur + 1, cur);
    std::size_t next = next_marker_index(list, cur);
    if (m.marker == Marker::ElseIf) {
      if (!m.cond) {
        cur = next;
        continue;
      }
      Value c = ZIZ_TRY(eval_tokens(ctx, *m.cond));
      if (take_stop_request(ctx)) return end_with(Flow::Return);
      if (!value_true(c)) {
        cur = next;
        continue;
      }
    }
    Flow f = ZIZ_TRY(exec_stmts(ctx, list.subspan(cur + 1, next - (cur + 1))));
    if (f.kind == Flow::Return || f.kind == Flow::Break || f.kind == Flow::Continue) return end_with(f);
    if (auto e = end_if_from(list, next)) return next_at(*e + 1, *e);
    return next_at(n, n - 1);
  }
}

VmResult<Outcome> run_one(VmContext& ctx, std::span<const Stmt> list, std::size_t i, bool in_else,
                          std::size_t floor) {
  using R = VmResult<Outcome>;
  return std::visit(
      Overloaded{
          [&](const Stmt::Set& set) -> R {
            Value v = ZIZ_TRY(eval_tokens(ctx, set.expr));
            // Asked between evaluating and writing: when the expression brought a stop request,
            // the variable keeps its old value.
            if (take_stop_request(ctx)) return end_with(Flow::Return);
            ZIZ_TRY(write_stored_var(ctx, set.target, v));
            return next_at(i + 1, i);
          },
          [&](const Stmt::If& iff) -> R {
            for (std::size_t a = 0; a < iff.arms.size(); ++a) {
              Value c = ZIZ_TRY(eval_tokens(ctx, iff.arms[a].cond));
              if (take_stop_request(ctx)) return end_with(Flow::Return);
              if (value_true(c)) {
                Flow f = ZIZ_TRY(exec_stmts(ctx, iff.arms[a].body));
                return after_branch(ctx, list, i, static_cast<std::uint32_t>(a), f);
              }
            }
            if (iff.otherwise) {
              // The true tells the body that it is an else, where a stray marker ends the branch
              // instead of starting a chain.
              Flow f = ZIZ_TRY(exec_stmts(ctx, *iff.otherwise, true));
              return after_branch(ctx, list, i, static_cast<std::uint32_t>(iff.arms.size()), f);
            }
            return next_at(i + 1, i);
          },
          [&](const Stmt::Return&) -> R { return end_with(Flow::Return); },
          [&](const Stmt::Break&) -> R { return end_with(Flow::Break); },
          [&](const Stmt::Continue&) -> R { return end_with(Flow::Continue); },
          [&](const Stmt::Call& c) -> R {
            ZIZ_TRY(eval_vanilla_call(ctx, c.call));
            return next_at(i + 1, i);
          },
          [&](const Stmt::Unmatched& u) -> R {
            if (u.marker == Marker::EndIf) return next_at(i + 1, i);
            if (in_else) {
              // In an else the statements from the stray marker up to the next EndIf are skipped.
              // Without an EndIf the whole branch ends as MarkerEnd, which after_branch treats
              // like a normal end.
              if (auto e = end_if_from(list, i + 1)) return next_at(*e + 1, *e);
              return end_with(Flow::MarkerEnd);
            }
            return run_chain(ctx, list, i);
          },
          // A stop request after a let or an eval ends the list: the list asks
          // for one after every statement.
          [&](const Stmt::Let& let) -> R {
            if (auto r = eval_expr(ctx, let.expr); !r) ZIZ_TRY(soften(ctx, std::move(r.error())));
            return next_at(i + 1, i);
          },
          [&](const Stmt::Eval& ev) -> R {
            if (auto r = eval_expr(ctx, ev.expr); !r) ZIZ_TRY(soften(ctx, std::move(r.error())));
            return next_at(i + 1, i);
          },
          [&](const Stmt::While& w) -> R { return run_while(ctx, w, i, floor); },
          [&](const Stmt::ForEach& fe) -> R { return run_foreach(ctx, fe, i, floor); },
          [&](const Stmt::Label&) -> R { return next_at(i + 1, i); },
          [&](const Stmt::GoTo& g) -> R {
            auto label = static_cast<std::uint32_t>(g.n);
            if (auto at = find_label(ctx, list, label)) return Outcome{Outcome::Jump, *at, 0, {}};
            return end_with(Flow{Flow::GoTo, label});
          },
          [&](const Stmt::Raw& raw) -> R {
            // Picks the message: an opcode up to 0x0FFF or one in the library is known but its
            // statement could not be read, any other is reported as missing from the table. Either
            // way the list goes on, unless strict mode ends the run.
            if (raw.opcode <= 0x0FFF || ctx.library.function(raw.opcode) != nullptr)
              ZIZ_TRY(report(ctx, VmError::undecodable("statement")));
            else
              ZIZ_TRY(report(ctx, VmError::opcode_not_in_table(raw.opcode)));
            return next_at(i + 1, i);
          },
      },
      list[i].v);
}

VmResult<Flow> exec_list(VmContext& ctx, std::span<const Stmt> list, bool in_else, std::size_t start,
                         const PreparedList* prepared) {
  // Checked before RunDepth raises the count, so a refused list leaves the depth as it was.
  if (ctx.depth >= MAX_NESTING)
    return vm_fail(VmError::malformed(fmt::format("statements nested deeper than {}", MAX_NESTING)));
  // The lists of an earlier outermost list may be gone; their labels go too.
  if (ctx.depth == 0) ctx.labels.clear();
  RunDepth guard(ctx);
  const SweepFloor floor(ctx);
  std::size_t i = start;
  VmError error;
  bool quiet = false;  // every request of the host taken since it was last asked anything
  std::uint64_t* const shared = ctx.host.shared_step_counter();
  while (i < list.size()) {
    ZIZ_TRY(take_step(ctx, shared));
    std::uint64_t warnings_before = ctx.warnings;
    Outcome out;
    // A prepared let or eval goes on with the next statement, as the tree's does.
    const Prepared done = prepared != nullptr && prepared->stmts[i].kind != PreparedStmt::Kind::Tree
                              ? run_prepared(ctx, prepared->stmts[i], error)
                              : Prepared::Tree;
    if (done == Prepared::Tree) {
      out = ZIZ_TRY(run_one(ctx, list, i, in_else, floor.from));
    } else {
      if (done == Prepared::Failed) ZIZ_TRY(soften(ctx, std::move(error)));
      out = next_at(i + 1, i);
    }
    // The host's requests can only arise in what is asked of it: after a
    // statement that asked it nothing, they are none still if they were
    // all taken after the statement before.
    quiet = quiet && done == Prepared::Quiet;
    if (quiet) {
      i = out.next;
      continue;
    }
    // Requests still waiting are not taken here; the enclosing list asks for them after its own
    // statement.
    if (out.kind == Outcome::End) return out.flow;
    if (out.kind == Outcome::Jump) {
      i = out.next;
      continue;
    }
    // Stop goes before jump and wait, so a statement that asked for several of them ends the list.
    if (take_stop_request(ctx)) return Flow{Flow::Return, 0};
    sweep_from(floor.store, floor.from);
    // The second test keeps one warning from being traced twice. A nested list that traced it has
    // set traced to the current count, so the if or loop around it sees more warnings than before
    // but none untraced.
    if (ctx.warnings > warnings_before && ctx.warnings > ctx.traced) {
      ctx.traced = ctx.warnings;
      ctx.host.trace_statement(list[i]);
    }
    // The request is taken even when jumps are locked, and is then dropped rather than left for a
    // later statement.
    if (auto jump = take_pending_jump(ctx); jump && !ctx.jumps_locked) {
      if (auto at = find_label(ctx, list, *jump)) {
        i = *at;
        continue;
      }
      return Flow{Flow::GoTo, *jump};
    }
    if (auto wait = take_pending_wait(ctx); wait && ctx.block_depth == 0) {
      ctx.wait_amount = *wait;
      // Starts a fresh path with this list's own step. Its branch number is a filler: resume_stmts
      // reads only the index of the last step and goes on behind it.
      ctx.resume_path.emplace();
      ctx.resume_path->emplace_back(static_cast<std::uint32_t>(out.where), 0);
      return Flow{Flow::Suspended, 0};
    }
    quiet = true;
    i = out.next;
  }
  return Flow{};
}

}  // namespace

// Passes no prepared list, so the statements directly in this one run from the tree, even for an
// if body inside a prepared loop. Loops further in still use their own prepared bodies.
VmResult<Flow> exec_stmts(VmContext& ctx, std::span<const Stmt> list, bool in_else, std::size_t start) {
  return exec_list(ctx, list, in_else, start, nullptr);
}

VmResult<FunctionBodyEnd> exec_function_body(VmContext& ctx, std::span<const Stmt> list) {
  Flow f = ZIZ_TRY(exec_stmts(ctx, list));
  if (f.kind == Flow::Return) return FunctionBodyEnd::Returned;
  if (f.kind == Flow::Suspended) return FunctionBodyEnd::Suspended;
  // A break, a continue or a goto that found no label also ends up here and counts as running to
  // the end.
  return FunctionBodyEnd::Completed;
}

// Expects the path with the outermost step first, the reverse of the order in which resume_path
// collects it. For (3, 1), (2, 0) it enters branch 1 of the if at index 3, goes on there behind
// statement 2, and then continues this list at index 4.
VmResult<Flow> resume_stmts(VmContext& ctx, std::span<const Stmt> list, bool in_else,
                            std::span<const std::pair<std::uint32_t, std::uint32_t>> path) {
  if (path.empty()) return Flow{};
  auto [i, b] = path.front();
  if (path.size() == 1) return exec_stmts(ctx, list, in_else, std::size_t{i} + 1);
  // A path that does not fit the list, by its index, its kind of statement or its branch, ends
  // normally without running anything.
  if (i >= list.size()) return Flow{};
  const auto* iff = std::get_if<Stmt::If>(&list[i].v);
  if (iff == nullptr) return Flow{};
  std::span<const Stmt> branch;
  bool branch_else = false;
  if (b < iff->arms.size()) {
    branch = iff->arms[b].body;
  } else if (iff->otherwise) {
    branch = *iff->otherwise;
    branch_else = true;
  } else {
    return Flow{};
  }
  Flow f = ZIZ_TRY(resume_stmts(ctx, branch, branch_else, path.subspan(1)));
  switch (f.kind) {
    case Flow::Normal:
    case Flow::MarkerEnd: return exec_stmts(ctx, list, in_else, std::size_t{i} + 1);
    // The label may stand in this list even though the goto ran inside the resumed branch, so the
    // search goes outward one level at a time, as after_branch does.
    case Flow::GoTo:
      if (auto at = find_label(ctx, list, f.label)) return exec_stmts(ctx, list, in_else, *at);
      return f;
    case Flow::Suspended:
      // The resumed branch met another wait. The inner steps are already on the new path, so this
      // level adds its own behind them.
      if (ctx.resume_path) ctx.resume_path->emplace_back(i, b);
      return f;
    default: return f;
  }
}

}  // namespace ziz::script
