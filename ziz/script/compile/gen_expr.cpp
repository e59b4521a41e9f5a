/*
 * Builds an expression tree by recursion on binding powers: gen_expr reads one prefixed or plain
 * operand, then folds postfix forms and infix operators into it while they bind at least as
 * tightly as its caller asks. gen_operand calls back into gen_expr for parentheses and lambdas, so
 * the nesting count lives in the shared context. Failure returns none, and success leaves the
 * cursor on the first token not taken. The snapshot functions let a caller parse on trial and then
 * roll the context back or keep it.
 */
#include "ziz/script/compile/gen_expr.hpp"

#include <array>

#include "ziz/script/compile/gen_args.hpp"
#include "ziz/script/compile/gen_operand.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/compile/signatures.hpp"

namespace ziz::script {
namespace {

struct Prefix {
  char c;
  XUnary op;
  std::uint8_t bp;
};
// Each power lies above the 23 and 24 of "^" and below POSTFIX_BP, so "-a ^ b" is (-a) ^ b while
// "!a[1]" negates the element.
constexpr std::array<Prefix, 6> PREFIX_OPERATORS{{
    {'-', XUnary::Neg, 25},
    {'$', XUnary::Stringize, 25},
    {'#', XUnary::Numericize, 25},
    {'*', XUnary::Unbox, 25},
    {'&', XUnary::Box, 25},
    {'!', XUnary::Not, 27},
}};

// An operator is taken when l is at least the caller's minimum, and its right side is parsed with
// r as the new minimum. r = l + 1 groups to the left; the assignments have r equal to l and group
// to the right, so "a := b := c" is a := (b := c).
struct Infix {
  std::string_view text;
  std::uint8_t l;
  std::uint8_t r;
  // Decides which of the next two fields is read; the other is only a filler in that row.
  bool assign;
  XOp op;
  XAssign assign_op;
};
constexpr std::array<Infix, 31> INFIX_OPERATORS{{
    {":=", 1, 1, true, XOp::Or, XAssign::Set},      {"=", 1, 1, true, XOp::Or, XAssign::Set},
    {"+=", 5, 5, true, XOp::Or, XAssign::Add},      {"-=", 5, 5, true, XOp::Or, XAssign::Sub},
    {"*=", 5, 5, true, XOp::Or, XAssign::Mul},      {"/=", 5, 5, true, XOp::Or, XAssign::Div},
    {"^=", 5, 5, true, XOp::Or, XAssign::Pow},      {"|=", 5, 5, true, XOp::Or, XAssign::BitOr},
    {"&=", 5, 5, true, XOp::Or, XAssign::BitAnd},   {"%=", 5, 5, true, XOp::Or, XAssign::Mod},
    {"||", 3, 4, false, XOp::Or, XAssign::Set},     {"&&", 5, 6, false, XOp::And, XAssign::Set},
    {":", 7, 8, false, XOp::Slice, XAssign::Set},   {"::", 7, 8, false, XOp::Pair, XAssign::Set},
    {"==", 9, 10, false, XOp::Eq, XAssign::Set},    {"!=", 9, 10, false, XOp::Ne, XAssign::Set},
    {">", 11, 12, false, XOp::Gt, XAssign::Set},    {"<", 11, 12, false, XOp::Lt, XAssign::Set},
    {">=", 11, 12, false, XOp::Ge, XAssign::Set},   {"<=", 11, 12, false, XOp::Le, XAssign::Set},
    {"|", 13, 14, false, XOp::BitOr, XAssign::Set}, {"&", 15, 16, false, XOp::BitAnd, XAssign::Set},
    {"<<", 17, 18, false, XOp::Shl, XAssign::Set},  {">>", 17, 18, false, XOp::Shr, XAssign::Set},
    {"+", 19, 20, false, XOp::Add, XAssign::Set},   {"-", 19, 20, false, XOp::Sub, XAssign::Set},
    {"*", 21, 22, false, XOp::Mul, XAssign::Set},   {"/", 21, 22, false, XOp::Div, XAssign::Set},
    {"%", 21, 22, false, XOp::Mod, XAssign::Set},   {"^", 23, 24, false, XOp::Pow, XAssign::Set},
    {"->", 0, 0, false, XOp::Or, XAssign::Set},  // member key; handled before the table
}};

constexpr std::uint8_t POSTFIX_BP = 31;

const Infix* find_infix(std::string_view text) {
  for (const Infix& i : INFIX_OPERATORS)
    if (i.text == text && i.text != "->") return &i;
  return nullptr;
}

const Prefix* find_prefix(const ExprToken* t) {
  if (!t || t->kind != ExprTokenKind::Operator || t->text.size() != 1) return nullptr;
  for (const Prefix& p : PREFIX_OPERATORS)
    if (p.c == t->text[0]) return &p;
  return nullptr;
}

// Counts one level of gen_expr for as long as that call runs. The destructor lowers the count on
// every return path, so a failed parse leaves no levels behind.
struct DepthGuard {
  GenContext& c;
  explicit DepthGuard(GenContext& context) : c(context) { ++c.expr_depth; }
  ~DepthGuard() { --c.expr_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

bool is_kind(const ExprToken* t, ExprTokenKind kind) { return t && t->kind == kind; }

bool is_one_char_operator(const ExprToken* t, char c) {
  return t && t->kind == ExprTokenKind::Operator && t->text.size() == 1 && t->text[0] == c;
}

// "-", "*" and "&" are refused although gen_expr takes them as prefixes, since after an operand
// they can also be infix.
bool can_begin_operand(const ExprToken* t) {
  if (!t) return false;
  if (t->kind == ExprTokenKind::Word || t->kind == ExprTokenKind::Quoted || t->kind == ExprTokenKind::OpenParen)
    return true;
  return is_one_char_operator(t, '!') || is_one_char_operator(t, '#') || is_one_char_operator(t, '$');
}

bool next_begins_argument(const TokenCursor& cursor) {
  const ExprToken* t = cursor.peek();
  if (!t) return false;
  if (t->kind == ExprTokenKind::Word && !is_number(*t) && t->text.starts_with('.')) return false;
  return can_begin_operand(t);
}

std::string join_token_texts(std::span<const ExprToken> tokens, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < tokens.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += tokens[i].text;
  }
  return out;
}

ContextSnapshot snapshot_context(GenContext& c) {
  ++c.open_trials;
  return ContextSnapshot{c.list_changes.size(), c.lambda_count, c.diagnostics.size()};
}

// Puts the state back and then closes the trial through keep_context, so a caller must not call
// both for one snapshot: open_trials would drop twice.
void restore_context(GenContext& c, ContextSnapshot s) {
  undo_list_changes(c, s.changes);
  c.lambda_count = s.lambda_count;
  if (c.diagnostics.size() > s.diagnostics) c.diagnostics.resize(s.diagnostics);
  keep_context(c, s);
}

// Snapshots hold positions in list_changes, so the log has to survive until the outermost trial
// closes; an inner trial clearing it would leave the outer one nothing to undo.
void keep_context(GenContext& c, ContextSnapshot) {
  if (--c.open_trials == 0) c.list_changes.clear();
}

std::optional<XExpr> gen_expr(GenContext& c, TokenCursor& cur, std::uint8_t min_bp) {
  const DepthGuard guard(c);
  if (c.expr_depth > EXPR_DEPTH_LIMIT) return give_up(c, DiagnosticCode::Syntax, "expression nested too deeply");

  std::optional<XExpr> left;
  if (const Prefix* p = find_prefix(cur.peek())) {
    if (p->c == '!' && is_one_char_operator(cur.peek(1), '-'))
      return give_up(c, DiagnosticCode::Syntax, "too many operators (! before -)");
    ++cur.pos;
    auto operand = gen_expr(c, cur, p->bp);
    if (!operand) return std::nullopt;
    left = XExpr::Unary{p->op, std::move(*operand)};
  } else {
    left = gen_operand(c, cur);
    if (!left) return std::nullopt;
  }

  while (const ExprToken* t = cur.peek()) {
    if (t->kind == ExprTokenKind::OpenBracket && min_bp <= POSTFIX_BP) {
      ++cur.pos;
      const bool arg_mode = c.arg_mode;
      const bool top_level = cur.top_level;
      // Brackets start afresh: "arr[a -1]" subtracts even when the whole expression is an
      // argument. Both flags are put back before the index is checked, so a failed index leaves
      // them as they were.
      c.arg_mode = false;
      cur.top_level = false;
      auto index = gen_expr(c, cur, 0);
      c.arg_mode = arg_mode;
      cur.top_level = top_level;
      if (!index) return std::nullopt;
      if (!is_kind(cur.peek(), ExprTokenKind::CloseBracket)) return give_up(c, DiagnosticCode::Syntax, "missing ]");
      ++cur.pos;
      left = XExpr::Binary{XOp::Subscript, std::move(*left), std::move(*index)};
      continue;
    }
    if (t->kind == ExprTokenKind::Word && !is_number(*t) && t->text.size() >= 2 && t->text.front() == '.' &&
        min_bp <= POSTFIX_BP) {
      const std::string name = t->text.substr(1);
      auto sig = lookup_command_sig(*c.library, name);
      if (!sig) {
        if (!c.lenient) return give_up(c, DiagnosticCode::UnknownFunction, name);
        push_diagnostic(c, DiagnosticCode::UnknownFunction, false, name);
        sig = CommandSig{false, 0, FuncId::Name{name}, false, 0, false};
      }
      ++cur.pos;
      const auto* literal = std::get_if<XExpr::Str>(&left->v);
      // A string that reads as the id of a form the host knows becomes a reference, so the command
      // is called on the form. Any other left side stays as it is.
      if (const std::optional<std::uint32_t> id = literal ? hex_form_id(literal->s, 1, 8) : std::nullopt;
          id && c.host->form_exists(*id) && c.host->form_info(*id)) {
        const std::string written = literal->s;
        left = XExpr::Ref{add_reference(c, RefSlot::Form{*id}, written)};
      }
      auto args = gen_call_args(c, cur, *sig);
      if (!args) return std::nullopt;
      left = XExpr::Call{XCall{Box<XExpr>(std::move(*left)), sig->func, std::move(*args)}};
      continue;
    }
    if (t->kind != ExprTokenKind::Operator) break;
    if (t->text == "->" && min_bp <= POSTFIX_BP) {
      const ExprToken* key = cur.peek(1);
      if (!key || (key->kind != ExprTokenKind::Word && key->kind != ExprTokenKind::Quoted))
        return give_up(c, DiagnosticCode::Syntax, "-> without a key");
      cur.pos += 2;
      left = XExpr::Member{std::move(*left), key->text};
      continue;
    }
    if (c.arg_mode && t->flag != 0) break;
    const Infix* op = find_infix(t->text);
    // In "a - b - c" the right side of the first "-" is parsed with minimum 20, so the second,
    // with l = 19, ends it and is taken by the outer loop: ((a - b) - c).
    if (!op || op->l < min_bp) break;
    ++cur.pos;
    auto right = gen_expr(c, cur, op->r);
    if (!right) return std::nullopt;
    if (!op->assign) {
      left = XExpr::Binary{op->op, std::move(*left), std::move(*right)};
      continue;
    }
    // A literal as target fails the expression, while another value such as "(a + b)" only gets
    // the warning below and is still built.
    if (std::holds_alternative<XExpr::Num>(left->v) || std::holds_alternative<XExpr::Str>(left->v))
      return give_up(c, DiagnosticCode::BadAssignmentTarget, t->text);
    const auto* bin = std::get_if<XExpr::Binary>(&left->v);
    const bool settable = std::holds_alternative<XExpr::Var>(left->v) ||
                          std::holds_alternative<XExpr::Member>(left->v) || (bin && bin->op == XOp::Subscript);
    if (!settable) push_diagnostic(c, DiagnosticCode::AssignmentToAValue, false, t->text);
    left = XExpr::Assign{op->assign_op, std::move(*left), std::move(*right)};
  }
  return left;
}

}  // namespace ziz::script
