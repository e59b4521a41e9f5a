#include "ziz/script/vm/prepared.hpp"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/format.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::script {

PreparedLoops::PreparedLoops() = default;
PreparedLoops::PreparedLoops(PreparedLoops&&) noexcept = default;
PreparedLoops& PreparedLoops::operator=(PreparedLoops&&) noexcept = default;
PreparedLoops::~PreparedLoops() = default;

namespace {

// Where the run's variables are: the host, and its block when it lends one.
struct Vars {
  ScriptHost& host;
  const VarFrame* frame;
  FrameSlot slot(const VarRef& var) const { return frame_slot(frame, var); }
  std::uint32_t kind(const VarRef& var) const {
    if (FrameSlot s = slot(var); s.value != nullptr) return s.kind;
    return host.var_kind(var);
  }
};

// The operation of a literal on the right, when it has a case of its own.
void specialise_const(NumberCode::Ins& ins) {
  using Kind = NumberCode::Kind;
  const double c = ins.value;
  switch (ins.op) {
    case XOp::Eq: ins.kind = Kind::EqConst; return;
    case XOp::Ne: ins.kind = Kind::NeConst; return;
    case XOp::Gt: ins.kind = Kind::GtConst; return;
    case XOp::Lt: ins.kind = Kind::LtConst; return;
    case XOp::Ge: ins.kind = Kind::GeConst; return;
    case XOp::Le: ins.kind = Kind::LeConst; return;
    case XOp::Add: ins.kind = Kind::AddConst; return;
    case XOp::Sub: ins.kind = Kind::SubConst; return;
    case XOp::Mul: ins.kind = Kind::MulConst; return;
    case XOp::Div: {
      // A division by 0 stays the general case, which gives no number.
      if (c == 0) return;
      int exponent = 0;
      if (std::isfinite(c) && std::fabs(std::frexp(c, &exponent)) == 0.5) {
        // c is ±2^(exponent - 1): its reciprocal is exact while it is a
        // normal number.
        if (const double inverse = 1 / c; std::isnormal(inverse)) {
          ins.kind = Kind::MulConst;
          ins.value = inverse;
          return;
        }
      }
      ins.kind = Kind::DivConst;
      return;
    }
    case XOp::Mod: {
      if (c == 0) return;
      const std::int64_t b = to_i64(c);
      const std::uint64_t size = b < 0 ? 0 - static_cast<std::uint64_t>(b) : static_cast<std::uint64_t>(b);
      if (size == 0 || size > std::numeric_limits<std::uint32_t>::max()) return;
      ins.kind = Kind::ModConst;
      ins.divisor = static_cast<std::uint32_t>(size);
      ins.inverse = std::numeric_limits<std::uint64_t>::max() / size + 1;
      return;
    }
    default: return;
  }
}

// The operation of a variable on the right, when it has a case of its own.
void specialise_read(NumberCode::Ins& ins) {
  using Kind = NumberCode::Kind;
  const bool slot = ins.kind == Kind::BinarySlot;
  switch (ins.op) {
    case XOp::Add: ins.kind = slot ? Kind::SlotAdd : Kind::VarAdd; return;
    case XOp::Sub: ins.kind = slot ? Kind::SlotSub : Kind::VarSub; return;
    case XOp::Mul: ins.kind = slot ? Kind::SlotMul : Kind::VarMul; return;
    default: return;
  }
}

bool flatten(const XExpr& e, std::uint32_t depth, const Vars& vars, NumberCode& out) {
  if (depth >= FAST_DEPTH) return false;
  using Kind = NumberCode::Kind;
  if (const auto* n = std::get_if<XExpr::Num>(&e.v)) {
    out.code.push_back({Kind::Const, XOp::Add, 0, literal_value(n->text, n->value), nullptr, nullptr});
    return true;
  }
  if (const auto* v = std::get_if<XExpr::Var>(&e.v)) {
    // Another script's variable may be noted in the game's log when read,
    // so it is read once, by the ordinary evaluator.
    if (v->form || v->var.on) return false;
    if (FrameSlot slot = vars.slot(v->var); slot.value != nullptr) {
      if (slot.kind != 0) return false;
      out.code.push_back({Kind::Slot, XOp::Add, 0, 0, &v->var, slot.value});
    } else {
      if (vars.host.var_kind(v->var) != 0) return false;
      out.code.push_back({Kind::Var, XOp::Add, 0, 0, &v->var, nullptr});
      out.asks_host = true;
    }
    return true;
  }
  if (const auto* b = std::get_if<XExpr::Binary>(&e.v)) {
    if (b->op == XOp::Or || b->op == XOp::And || b->op == XOp::Slice || b->op == XOp::Pair ||
        b->op == XOp::Subscript)
      return false;
    if (!flatten(*b->l, depth + 1, vars, out)) return false;
    const std::size_t right = out.code.size();
    if (!flatten(*b->r, depth + 1, vars, out)) return false;
    // A literal or a variable on the right is worked into the operation,
    // read in the same order.
    if (out.code.size() == right + 1 && out.code.back().kind != Kind::Neg) {
      NumberCode::Ins& r = out.code.back();
      r.kind = r.kind == Kind::Const ? Kind::BinaryConst : r.kind == Kind::Slot ? Kind::BinarySlot : Kind::BinaryVar;
      r.op = b->op;
      if (r.kind == Kind::BinaryConst) specialise_const(r);
      else specialise_read(r);
      return true;
    }
    Kind kind = Kind::Binary;
    if (b->op == XOp::Add) kind = Kind::BinaryAdd;
    else if (b->op == XOp::Sub) kind = Kind::BinarySub;
    else if (b->op == XOp::Mul) kind = Kind::BinaryMul;
    out.code.push_back({kind, b->op, 0, 0, nullptr, nullptr});
    return true;
  }
  if (const auto* u = std::get_if<XExpr::Unary>(&e.v); u != nullptr && u->op == XUnary::Neg) {
    if (!flatten(*u->e, depth + 1, vars, out)) return false;
    out.code.push_back({Kind::Neg, XOp::Add, 0, 0, nullptr, nullptr});
    return true;
  }
  return false;
}

bool flatten_text(const XExpr& e, std::uint32_t depth, const Vars& vars, TextCode& out) {
  if (depth >= FAST_DEPTH) return false;
  if (const auto* s = std::get_if<XExpr::Str>(&e.v)) {
    out.parts.push_back({unescape_text(s->s), nullptr, std::nullopt});
    return true;
  }
  if (const auto* v = std::get_if<XExpr::Var>(&e.v)) {
    if (v->form || v->var.on) return false;
    out.parts.push_back({{}, &v->var, std::nullopt});
    return true;
  }
  if (const auto* u = std::get_if<XExpr::Unary>(&e.v); u != nullptr && u->op == XUnary::Stringize) {
    NumberCode number;
    if (!flatten(*u->e, depth + 1, vars, number)) return false;
    out.parts.push_back({{}, nullptr, std::move(number)});
    return true;
  }
  if (const auto* b = std::get_if<XExpr::Binary>(&e.v); b != nullptr && b->op == XOp::Add)
    return flatten_text(*b->l, depth + 1, vars, out) && flatten_text(*b->r, depth + 1, vars, out);
  return false;
}

// A joined text needs at least one "+": a literal alone is the tree's.
bool is_joined_text(const XExpr& e) {
  const auto* b = std::get_if<XExpr::Binary>(&e.v);
  return b != nullptr && b->op == XOp::Add;
}

std::optional<NumberCode> prepare_number(const XExpr& e, const Vars& vars) {
  NumberCode out;
  if (!flatten(e, 0, vars, out)) return std::nullopt;
  return out;
}

PreparedStmt prepare_stmt(const Stmt& s, const Vars& vars) {
  const XExpr* e = nullptr;
  if (const auto* let = std::get_if<Stmt::Let>(&s.v)) e = &let->expr;
  else if (const auto* ev = std::get_if<Stmt::Eval>(&s.v)) e = &ev->expr;
  PreparedStmt out;
  const auto* a = e != nullptr ? std::get_if<XExpr::Assign>(&e->v) : nullptr;
  if (a == nullptr) return out;
  if (const auto* el = std::get_if<XExpr::Binary>(&a->target->v); el != nullptr && el->op == XOp::Subscript) {
    const auto* container = std::get_if<XExpr::Var>(&el->l->v);
    if (a->op != XAssign::Set || container == nullptr || container->form || container->var.on) return out;
    std::optional<NumberCode> key = prepare_number(*el->r, vars);
    std::optional<NumberCode> value = prepare_number(*a->value, vars);
    if (!key || !value) return out;
    out.kind = PreparedStmt::Kind::Element;
    out.target = &container->var;
    out.target_slot = vars.slot(container->var);
    out.target_kind = vars.kind(container->var);
    out.key = std::move(*key);
    out.value = std::move(*value);
    return out;
  }
  const auto* var = std::get_if<XExpr::Var>(&a->target->v);
  if (var == nullptr || var->form || var->var.on) return out;
  if (a->op == XAssign::Set && is_joined_text(*a->value)) {
    TextCode text;
    if (!flatten_text(*a->value, 0, vars, text)) return out;
    std::size_t numbers = 0;
    text.built_in_place = true;
    for (const TextCode::Part& part : text.parts) {
      if (part.var != nullptr) text.built_in_place = false;
      if (part.number) ++numbers;
    }
    if (numbers > TEXT_BUILT_NUMBERS) text.built_in_place = false;
    out.kind = PreparedStmt::Kind::Text;
    out.target = &var->var;
    out.target_slot = vars.slot(var->var);
    out.target_kind = vars.kind(var->var);
    out.text = std::move(text);
    return out;
  }
  std::optional<NumberCode> value = prepare_number(*a->value, vars);
  if (!value) return out;
  if (a->op != XAssign::Set) {
    // The tree reads the target for a compound assignment as a number
    // too; a target it would not read that way stays a tree.
    std::optional<NumberCode> current = prepare_number(*a->target, vars);
    if (!current) return out;
    out.current = std::move(*current);
  }
  out.kind = PreparedStmt::Kind::Number;
  out.target = &var->var;
  out.target_slot = vars.slot(var->var);
  out.target_kind = vars.kind(var->var);
  out.op = a->op;
  out.value = std::move(*value);
  return out;
}

}  // namespace

bool read_number(VmContext& ctx, const VarRef& var, double& out, bool& asked_host) {
  if (FrameSlot slot = frame_slot(ctx, var); slot.value != nullptr) {
    if (slot.kind != 0 || slot.value->is_ref()) return false;
    out = slot.value->number;
    return true;
  }
  asked_host = true;
  const VarRead got = ctx.host.get_var(var);
  if (!got || got->is_ref() || ctx.host.var_kind(var) != 0) return false;
  out = got->number;
  return true;
}

std::optional<NumberCode> prepare_number(const XExpr& e, ScriptHost& host, const VarFrame* frame) {
  return prepare_number(e, Vars{host, frame});
}

PreparedList prepare_list(std::span<const Stmt> list, ScriptHost& host, const VarFrame* frame) {
  PreparedList out;
  out.stmts.reserve(list.size());
  for (const Stmt& s : list) out.stmts.push_back(prepare_stmt(s, Vars{host, frame}));
  return out;
}

const PreparedLoop& prepared_loop(VmContext& ctx, const Stmt::While& loop) {
  std::unique_ptr<PreparedLoop>& held = ctx.loops.by_loop[&loop];
  if (!held) {
    held = std::make_unique<PreparedLoop>();
    // A condition that is a variable alone may be a string variable, which
    // the condition reads by its text; only operations are flattened.
    if (std::holds_alternative<XExpr::Binary>(loop.cond.v)) held->cond = prepare_number(loop.cond, ctx.host, ctx.frame);
    held->body = prepare_list(loop.body, ctx.host, ctx.frame);
  }
  return *held;
}

const PreparedLoop& prepared_loop(VmContext& ctx, const Stmt::ForEach& loop) {
  std::unique_ptr<PreparedLoop>& held = ctx.loops.by_loop[&loop];
  if (!held) {
    held = std::make_unique<PreparedLoop>();
    held->body = prepare_list(loop.body, ctx.host, ctx.frame);
  }
  return *held;
}

namespace {

// A variable the host keeps, of a kind it called ordinary: only its value is asked.
bool read_host_number(ScriptHost& host, const VarRef& var, double& out) {
  const VarRead got = host.get_var(var);
  if (!got || got->is_ref()) return false;
  out = got->number;
  return true;
}

// The remainder of a dividend within 32 bits by ModConst's divisor, as the
// 64-bit remainder gives it: the remainder of the dividend's size by the
// divisor's, found by multiplying with the divisor's inverse (exact for
// every size below 2^32), takes the dividend's sign; a remainder of 0 is +0.
double remainder_by(double dividend, const NumberCode::Ins& ins) {
  __extension__ typedef unsigned __int128 Wide;
  const auto a = saturate_cast<std::int32_t>(dividend);
  const std::uint32_t size = a < 0 ? 0u - static_cast<std::uint32_t>(a) : static_cast<std::uint32_t>(a);
  const std::uint64_t fraction = ins.inverse * size;
  const auto r = static_cast<std::int64_t>((static_cast<Wide>(fraction) * ins.divisor) >> 64);
  return static_cast<double>(a < 0 ? -r : r);
}

// Kept apart from run_number, whose short cases then pay for no stack.
// Each instruction's case jumps straight to the next one's through the
// table, rather than back to one shared jump: a pass of a loop runs the
// same few codes again and again, and a jump of its own for each case is
// one the processor learns where it goes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
// The value comes back in a register beside the flag that it is one.
struct CodeValue {
  double value;
  bool ok;
};
[[gnu::noinline]] CodeValue run_code(ScriptHost& host, const NumberCode& code) {
  // The top of the stack is kept apart from the values under it, so that
  // most instructions work on a register and not on memory just written.
  // The first value pushes a 0 under it that nothing reads.
  double top = 0;
  double under[FAST_DEPTH + 1];
  std::size_t count = 0;  // the count of values under the top
  using Kind = NumberCode::Kind;
  // In the order of Kind.
  static constexpr void* CASES[] = {
      &&Const, &&Var, &&Slot, &&Binary, &&Neg, &&BinaryConst, &&BinaryVar, &&BinarySlot,
      &&BinaryAdd, &&BinarySub, &&BinaryMul,
      &&EqConst, &&NeConst, &&GtConst, &&LtConst, &&GeConst, &&LeConst,
      &&AddConst, &&SubConst, &&MulConst, &&DivConst, &&ModConst,
      &&VarAdd, &&VarSub, &&VarMul, &&SlotAdd, &&SlotSub, &&SlotMul};
  static_assert(std::size(CASES) == static_cast<std::size_t>(Kind::SlotMul) + 1);
  const NumberCode::Ins* ins = code.code.data();
  const NumberCode::Ins* const end = ins + code.code.size();
#define ZIZ_NEXT_CODE                                       \
  do {                                                      \
    if (++ins == end) goto done;                            \
    goto* CASES[static_cast<std::size_t>(ins->kind)];       \
  } while (false)
  if (ins == end) goto done;
  goto* CASES[static_cast<std::size_t>(ins->kind)];
Const:
  under[count++] = top;
  top = ins->value;
  ZIZ_NEXT_CODE;
Var: {
  double v = 0;
  if (!read_host_number(host, *ins->var, v)) return {0, false};
  under[count++] = top;
  top = v;
  ZIZ_NEXT_CODE;
}
Slot:
  if (ins->slot->is_ref()) return {0, false};
  under[count++] = top;
  top = ins->slot->number;
  ZIZ_NEXT_CODE;
Neg:
  top = -top;
  ZIZ_NEXT_CODE;
Binary:
  if (!number_operation_into(ins->op, under[--count], top, top)) return {0, false};
  ZIZ_NEXT_CODE;
BinaryConst:
  if (!number_operation_into(ins->op, top, ins->value, top)) return {0, false};
  ZIZ_NEXT_CODE;
BinaryAdd:
  top = under[--count] + top;
  ZIZ_NEXT_CODE;
BinarySub:
  top = under[--count] - top;
  ZIZ_NEXT_CODE;
BinaryMul:
  top = under[--count] * top;
  ZIZ_NEXT_CODE;
EqConst:
  top = top == ins->value;
  ZIZ_NEXT_CODE;
NeConst:
  top = top != ins->value;
  ZIZ_NEXT_CODE;
GtConst:
  top = top > ins->value;
  ZIZ_NEXT_CODE;
LtConst:
  top = top < ins->value;
  ZIZ_NEXT_CODE;
GeConst:
  top = top >= ins->value;
  ZIZ_NEXT_CODE;
LeConst:
  top = top <= ins->value;
  ZIZ_NEXT_CODE;
AddConst:
  top += ins->value;
  ZIZ_NEXT_CODE;
SubConst:
  top -= ins->value;
  ZIZ_NEXT_CODE;
MulConst:
  top *= ins->value;
  ZIZ_NEXT_CODE;
DivConst:
  top /= ins->value;
  ZIZ_NEXT_CODE;
ModConst:
  if (std::fabs(top) < 2147483648.0) top = remainder_by(top, *ins);
  else if (!number_operation_into(XOp::Mod, top, ins->value, top)) return {0, false};
  ZIZ_NEXT_CODE;
BinarySlot:
  if (ins->slot->is_ref()) return {0, false};
  if (!number_operation_into(ins->op, top, ins->slot->number, top)) return {0, false};
  ZIZ_NEXT_CODE;
BinaryVar: {
  double r = 0;
  if (!read_host_number(host, *ins->var, r)) return {0, false};
  if (!number_operation_into(ins->op, top, r, top)) return {0, false};
  ZIZ_NEXT_CODE;
}
VarAdd: {
  double r = 0;
  if (!read_host_number(host, *ins->var, r)) return {0, false};
  top = top + r;
  ZIZ_NEXT_CODE;
}
VarSub: {
  double r = 0;
  if (!read_host_number(host, *ins->var, r)) return {0, false};
  top = top - r;
  ZIZ_NEXT_CODE;
}
VarMul: {
  double r = 0;
  if (!read_host_number(host, *ins->var, r)) return {0, false};
  top = top * r;
  ZIZ_NEXT_CODE;
}
SlotAdd:
  if (ins->slot->is_ref()) return {0, false};
  top = top + ins->slot->number;
  ZIZ_NEXT_CODE;
SlotSub:
  if (ins->slot->is_ref()) return {0, false};
  top = top - ins->slot->number;
  ZIZ_NEXT_CODE;
SlotMul:
  if (ins->slot->is_ref()) return {0, false};
  top = top * ins->slot->number;
  ZIZ_NEXT_CODE;
#undef ZIZ_NEXT_CODE
done:
  return {top, true};
}
#pragma GCC diagnostic pop

// Inline in the statements that run their codes, which then take one call
// for each code that needs the stack and none for a code of one instruction.
[[gnu::always_inline]] inline bool run_number_here(VmContext& ctx, const NumberCode& code, double& out,
                                                   bool& asked_host) {
  // The same bound as the tree's evaluation keeps the nesting error where
  // that evaluation would give it.
  if (ctx.depth + FAST_DEPTH + 1 >= MAX_NESTING) return false;
  if (ctx.frame != nullptr && ctx.frame->withdrawn) return false;
  // A literal or a variable alone (a key, a value, the target of a
  // compound assignment) is read without the stack.
  if (code.code.size() == 1) {
    const NumberCode::Ins& ins = code.code.front();
    switch (ins.kind) {
      case NumberCode::Kind::Const: out = ins.value; return true;
      case NumberCode::Kind::Slot:
        if (ins.slot->is_ref()) return false;
        out = ins.slot->number;
        return true;
      case NumberCode::Kind::Var: asked_host = true; return read_host_number(ctx.host, *ins.var, out);
      default: break;
    }
  }
  // Whether the code asks the host is known from its instructions; it
  // matters only when the code gives a number, having run them all.
  const CodeValue got = run_code(ctx.host, code);
  out = got.value;
  asked_host = asked_host || code.asks_host;
  return got.ok;
}

}  // namespace

bool run_number(VmContext& ctx, const NumberCode& code, double& out, bool& asked_host) {
  return run_number_here(ctx, code, out, asked_host);
}

bool run_number(VmContext& ctx, const NumberCode& code, double& out) {
  bool asked_host = false;
  return run_number(ctx, code, out, asked_host);
}

namespace {

// The kinds var_kind answers.
constexpr std::uint32_t ORDINARY = 0, STRING_VAR = 1, ARRAY_VAR = 2;

constexpr XOp ASSIGN_OPS[] = {XOp::Or /* Set: unused */, XOp::Add, XOp::Sub, XOp::Mul, XOp::Div,
                              XOp::Pow, XOp::BitOr, XOp::BitAnd, XOp::Mod};

}  // namespace

namespace {

Prepared outcome(VmResult<void> r, VmError& error) {
  if (r) return Prepared::Done;
  error = std::move(r.error());
  return Prepared::Failed;
}

}  // namespace

Prepared run_number_assign(VmContext& ctx, const PreparedStmt& stmt, VmError& error) {
  double x = 0;
  bool asked_host = false;
  if (!run_number_here(ctx, stmt.value, x, asked_host)) return Prepared::Tree;
  if (stmt.op != XAssign::Set) {
    double current = 0;
    if (!run_number_here(ctx, stmt.current, current, asked_host)) return Prepared::Tree;
    if (!number_operation_into(ASSIGN_OPS[static_cast<int>(stmt.op)], current, x, x)) return Prepared::Tree;
  }
  if (stmt.target_kind == ORDINARY) {
    if (stmt.target_slot.value != nullptr) {
      store_in_slot(stmt.target_slot, Value::num(x));
      return asked_host ? Prepared::Done : Prepared::Quiet;
    }
    return outcome(write_ordinary_var(ctx.host, *stmt.target, Value::num(x)), error);
  }
  return outcome(assign_var(ctx, *stmt.target, ScriptValue::num(x)), error);
}

namespace {

// The kind of a plain variable of the run, as its reads and writes see it.
std::uint32_t kind_of(VmContext& ctx, const VarRef& var) {
  if (FrameSlot slot = frame_slot(ctx, var); slot.value != nullptr) return slot.kind;
  return ctx.host.var_kind(var);
}

// The text a string variable's id names in the store, if it has one.
std::string* stored_text(VmContext& ctx, const Value& held_id) {
  ArrayStore* store = ctx.host.arrays();
  const std::uint32_t id = stored_id(held_id);
  if (store == nullptr || id == 0) return nullptr;
  auto it = store->strings.find(id);
  return it != store->strings.end() ? &it->second : nullptr;
}

// The numbers of a text of literals and numbers, all worked out before
// anything is written, so that one with no value (a division by zero)
// leaves the target's text as it was for the tree to report.
bool text_numbers(VmContext& ctx, const TextCode& text, double (&numbers)[TEXT_BUILT_NUMBERS], bool& asked_host) {
  std::size_t n = 0;
  for (const TextCode::Part& part : text.parts) {
    if (part.number && !run_number_here(ctx, *part.number, numbers[n++], asked_host)) return false;
  }
  return true;
}

// The text written over `out`, in its buffer; past the cap it is cut as
// the assignment cuts it.
void write_text(const TextCode& text, const double (&numbers)[TEXT_BUILT_NUMBERS], std::string& out) {
  out.clear();
  std::size_t n = 0;
  for (const TextCode::Part& part : text.parts) {
    if (part.number) append_number_text(out, numbers[n++]);
    else out += part.literal;
  }
  if (out.size() > TEXT_CAP) out.resize(capped_size(out));
}

// A text of literals and numbers written over the target's stored text.
Prepared build_in_place(VmContext& ctx, const TextCode& text, std::string& stored) {
  double numbers[TEXT_BUILT_NUMBERS];
  bool asked_host = false;
  if (!text_numbers(ctx, text, numbers, asked_host)) return Prepared::Tree;
  write_text(text, numbers, stored);
  return asked_host ? Prepared::Done : Prepared::Quiet;
}

// The same for a string variable the host keeps: the numbers are read
// first, then the variable, as the assignment of the joined text reads
// them, and the text is written where the variable's text is stored.
Prepared build_for_host(VmContext& ctx, const PreparedStmt& stmt, VmError& error) {
  double numbers[TEXT_BUILT_NUMBERS];
  bool asked_host = true;
  if (!text_numbers(ctx, stmt.text, numbers, asked_host)) return Prepared::Tree;
  VmResult<StringVarText> place = string_var_text(ctx.host, *stmt.target);
  if (!place) {
    error = std::move(place.error());
    return Prepared::Failed;
  }
  if (place->held != nullptr) {
    write_text(stmt.text, numbers, *place->held);
    return Prepared::Done;
  }
  std::string text;
  write_text(stmt.text, numbers, text);
  return outcome(keep_string_var_text(ctx.host, *stmt.target, *place->store, std::move(text)), error);
}

}  // namespace

Prepared run_text_assign(VmContext& ctx, const PreparedStmt& stmt, VmError& error) {
  // Only a string variable takes a text; any other target is the tree's
  // error to give.
  if (stmt.target_kind != STRING_VAR) return Prepared::Tree;
  std::string text;
  bool asked_host = false;
  // A text that begins with the target's own text is appended to it where
  // it is stored, rather than copied out and back: at the cap, appending
  // costs what is appended and one look over the bytes, not a copy.
  const FrameSlot& target = stmt.target_slot;
  std::string* held = nullptr;
  if (const TextCode::Part& first = stmt.text.parts.front();
      target.value != nullptr && first.var != nullptr && frame_slot(ctx, *first.var).value == target.value)
    held = stored_text(ctx, *target.value);
  if (held == nullptr && stmt.text.built_in_place) {
    if (target.value == nullptr) return build_for_host(ctx, stmt, error);
    if (std::string* stored = stored_text(ctx, *target.value)) return build_in_place(ctx, stmt.text, *stored);
  }
  for (std::size_t k = held != nullptr ? 1 : 0; k < stmt.text.parts.size(); ++k) {
    const TextCode::Part& part = stmt.text.parts[k];
    if (part.number) {
      double x = 0;
      if (!run_number_here(ctx, *part.number, x, asked_host)) return Prepared::Tree;
      append_number_text(text, x);
    } else if (part.var != nullptr) {
      if (frame_slot(ctx, *part.var).value == nullptr) asked_host = true;
      if (kind_of(ctx, *part.var) != STRING_VAR) return Prepared::Tree;
      VmResult<ScriptValue> got = read_var(ctx, *part.var);
      if (!got || !got->is_str()) return Prepared::Tree;
      text += got->as_str()->text;
    } else {
      text += part.literal;
    }
  }
  if (held != nullptr) {
    // The later parts were all read before this: one that reads the target
    // again saw its text as it was.
    held->append(text);
    if (held->size() > TEXT_CAP) held->resize(capped_size(*held));
    return asked_host ? Prepared::Done : Prepared::Quiet;
  }
  // A text within the cap replaces the stored text of a variable that has
  // one in place, as the assignment would.
  if (target.value != nullptr && text.size() <= TEXT_CAP) {
    if (std::string* stored = stored_text(ctx, *target.value)) {
      stored->swap(text);
      return asked_host ? Prepared::Done : Prepared::Quiet;
    }
  }
  if (target.value == nullptr) return outcome(assign_string_var(ctx.host, *stmt.target, std::move(text)), error);
  return outcome(assign_var(ctx, *stmt.target, ScriptValue::str(std::move(text))), error);
}

Prepared run_element_assign(VmContext& ctx, const PreparedStmt& stmt, VmError& error) {
  if (stmt.target_kind != ARRAY_VAR) return Prepared::Tree;
  double key = 0, x = 0;
  const Value* slot = stmt.target_slot.value;
  bool asked_host = slot == nullptr;
  if (!run_number_here(ctx, stmt.key, key, asked_host) || !run_number_here(ctx, stmt.value, x, asked_host))
    return Prepared::Tree;
  // An array variable holds its array's id.
  Value held_id = Value::num(0);
  if (slot != nullptr) {
    held_id = *slot;
  } else {
    const VarRead got = ctx.host.get_var(*stmt.target);
    if (!got) return Prepared::Tree;
    held_id = *got;
  }
  const std::uint32_t container = stored_id(held_id);
  // A list element that is there and holds no array is replaced in place:
  // nothing to retain or release. Anything else is the store's to do.
  if (ArrayStore* store = ctx.host.arrays()) {
    ArrayEntry* entry = array_get(*store, container);
    const double index = std::trunc(key);
    if (entry != nullptr && entry->kind == ArrayKind::List && index >= 0 &&
        index < static_cast<double>(entry->entries.size())) {
      ScriptValue& held = entry->entries[saturate_cast<std::size_t>(index)].second;
      // A number is overwritten where it is, which is all its replacing does.
      if (auto* n = std::get_if<ScriptValue::Num>(&held.v)) {
        n->value = x;
        return asked_host ? Prepared::Done : Prepared::Quiet;
      }
      if (!held.is_array()) {
        held = ScriptValue::num(x);
        return asked_host ? Prepared::Done : Prepared::Quiet;
      }
    }
  }
  return outcome(set_array_element(ctx.host, ScriptValue::array(container), ScriptValue::num(key), ScriptValue::num(x)),
                 error);
}

}  // namespace ziz::script
