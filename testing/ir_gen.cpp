/*
 * Builds random script trees from a seed, from single literals up to whole script bodies. A body
 * draws blocks and statements, which draw tokens, calls and expressions in turn, each nested level
 * with a smaller depth until only kinds without children are left. Every choice comes from the one
 * generator, so a tree depends on the seed, the options and all the draws before it; adding or
 * reordering a draw changes what a given seed produces. Indices, opcodes and names are arbitrary,
 * so the trees have the right shape but need not make sense as programs.
 */
#include "testing/ir_gen.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"

namespace ziz::testing {

using namespace ziz::script;

IrGen::IrGen(std::uint64_t seed, IrGenOptions options) : rng_(seed), options_(options) {}

double IrGen::number() {
  static constexpr double SPECIAL[] = {
      0.0, -0.0, 1.0, -1.0, 0.1, 100.0, 1e15, 1e16, 1.5e16, 1e-5, 1e-6, 1.25e-7,
      std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(), 9007199254740993.0, 2147483648.0,
  };
  // The fourth case, NaN and the infinities, can be drawn only when the options do not ask for
  // finite numbers.
  switch (below(options_.finite ? 3 : 4)) {
    case 0: return SPECIAL[below(std::size(SPECIAL))];
    // Whole numbers from -1000 to 1000: a draw of 0 gives -1000 and a draw of 2000 gives 1000. The
    // cast to a signed type must come before the subtraction, or small draws would wrap round.
    case 1: return static_cast<double>(static_cast<std::int64_t>(below(2001)) - 1000);
    case 2: {
      double x;
      // Any bit pattern may come up, subnormal numbers included. About one in 2048 is NaN or
      // infinite and is drawn again.
      do x = std::bit_cast<double>(rng_());
      while (!std::isfinite(x));
      return x;
    }
    default: {
      static constexpr double ODD[] = {std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity()};
      return ODD[below(3)];
    }
  }
}

std::string IrGen::text() {
  // Quotation marks, backslashes, controls, the solidus, DEL and characters
  // of two, three and four UTF-8 bytes.
  static constexpr std::string_view FRAGMENTS[] = {
      "a", "Z", "0", " ", "\"", "\\", "/", "\t", "\n", "\r", "\b", "\f", "\x01", "\x1f",
      "\x7f", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "GetActorValue", "_",
  };
  std::string s;
  // Up to seven fragments, or none for an empty text. Multi-byte characters are added whole, so
  // the result is always valid UTF-8.
  for (auto n = below(8); n > 0; --n) s += FRAGMENTS[below(std::size(FRAGMENTS))];
  return s;
}

Bytes IrGen::bytes() {
  Bytes b(below(6));
  for (auto& x : b) x = static_cast<std::uint8_t>(rng_());
  return b;
}

char32_t IrGen::character() {
  static constexpr char32_t CHARS[] = {U'X', U'Y', U'Z', U'Q', U'"', U'\\', U'\n', U'\u00e9',
                                       U'\u20ac', U'\U0001F600', U'\x01'};
  return CHARS[below(std::size(CHARS))];
}

// Indices span the full 16 bits and need not match a declared variable. Only a local slot carries
// a letter.
VarSlot IrGen::var_slot() {
  if (coin()) return VarSlot::Local{static_cast<std::uint16_t>(rng_()), pick<VarLetter>(VAR_LETTER_NAMES)};
  return VarSlot::Global{static_cast<std::uint16_t>(rng_())};
}

VarRef IrGen::var_ref() {
  VarRef v;
  if (coin()) v.on = static_cast<std::uint16_t>(below(4));  // 0 included: a present entry
  v.var = var_slot();
  return v;
}

FuncId IrGen::func_id() {
  if (coin()) return FuncId::Opcode{static_cast<std::uint16_t>(rng_())};
  return FuncId::Name{text()};
}

Arg IrGen::arg(int depth) {
  auto kind = below(10);
  // Without this swap, nested lists could go on past the depth limit. At depth 0 an Int32
  // therefore comes up for two of the ten draws instead of one.
  if (kind == 7 && depth <= 0) kind = 8;  // format_vars nests
  switch (kind) {
    case 0: return Arg::Int{static_cast<std::int32_t>(rng_())};
    case 1: return Arg::Float{number()};
    case 2: return Arg::Ref{static_cast<std::uint16_t>(rng_())};
    case 3: return Arg::Var{var_ref()};
    case 4: return Arg::Enum{static_cast<std::uint16_t>(rng_())};
    case 5: return Arg::Axis{character()};
    case 6: return Arg::String{text()};
    case 7: {
      Arg::FormatVars f;
      for (auto n = length(); n > 0; --n) f.value.push_back(arg(depth - 1));
      return f;
    }
    case 8: return Arg::Int32{static_cast<std::int32_t>(rng_())};
    default: return Arg::Raw{bytes()};
  }
}

Call IrGen::call(int depth) {
  Call c;
  if (coin()) c.on = static_cast<std::uint16_t>(below(4));
  c.opcode = static_cast<std::uint16_t>(rng_());
  // Drawn independently of the arguments, so a call can have the flag off and still carry some.
  c.has_params = coin();
  for (auto n = length(); n > 0; --n) c.args.push_back(arg(depth - 1));
  return c;
}

XCall IrGen::xcall(int depth) {
  XCall c;
  if (coin()) c.on = expr(depth - 1);
  c.func = func_id();
  for (auto n = length(); n > 0; --n) c.args.push_back(expr(depth - 1));
  return c;
}

XExpr IrGen::expr(int depth) {
  // Leaves only once the depth is spent.
  auto kind = depth > 0 ? below(12) : std::array{0, 1, 2, 3, 4, 5}[below(6)];
  switch (kind) {
    case 0: {
      double v = number();
      // The text is derived from the same value, so the two fields agree.
      return XExpr::Num{v, shortest_text(v)};
    }
    case 1: return XExpr::Str{text()};
    case 2: return XExpr::Var{var_ref(), coin()};
    case 3: return XExpr::Ref{static_cast<std::uint16_t>(rng_())};
    case 4: return XExpr::Enum{static_cast<std::uint16_t>(rng_())};
    case 5: return XExpr::Axis{character()};
    case 6: return XExpr::Call{xcall(depth)};
    case 7: return XExpr::Unary{pick<XUnary>(XUNARY_NAMES), expr(depth - 1)};
    // The braces fix the order of evaluation from left to right: operator, left operand, right
    // operand. As arguments of an ordinary function call, the draws could come in another order
    // under another compiler.
    case 8: return XExpr::Binary{pick<XOp>(XOP_NAMES), expr(depth - 1), expr(depth - 1)};
    case 9: return XExpr::Member{expr(depth - 1), text()};
    case 10: return XExpr::Assign{pick<XAssign>(XASSIGN_NAMES), expr(depth - 1), expr(depth - 1)};
    default: {
      XExpr::Lambda l;
      for (auto n = length(); n > 0; --n) l.params.push_back(var_ref());
      // A lambda gets a statement body or a value expression, never both.
      switch (below(3)) {
        case 0: l.body = stmts(depth - 1); break;
        case 1: l.value = expr(depth - 1); break;
        default: break;  // neither: an empty statement lambda
      }
      l.index = static_cast<std::uint32_t>(rng_());
      return l;
    }
  }
}

Token IrGen::token(int depth) {
  // Calls (3) and expressions (5) are left out at depth 0 because they nest.
  auto kind = depth > 0 ? below(7) : std::array{0, 1, 2, 4, 6}[below(5)];
  switch (kind) {
    case 0: {
      double v = number();
      return Token::Num{v, shortest_text(v)};
    }
    case 1: return Token::Var{var_ref()};
    case 2: return Token::Ref{static_cast<std::uint16_t>(rng_())};
    case 3: return Token::Call{call(depth)};
    case 4: return Token::Op{pick<Op>(OP_NAMES)};
    case 5: return Token::X{expr(depth - 1)};
    default: return Token::Raw{bytes()};
  }
}

std::vector<Token> IrGen::tokens(int depth) {
  std::vector<Token> out;
  for (auto n = length(); n > 0; --n) out.push_back(token(depth));
  return out;
}

// Passes its depth on unchanged to each statement, as the token list does for its tokens. The
// callers subtract one, and that step is what makes the recursion end.
std::vector<Stmt> IrGen::stmts(int depth) {
  std::vector<Stmt> out;
  for (auto n = length(); n > 0; --n) out.push_back(stmt(depth));
  return out;
}

Arm IrGen::arm(int depth) { return Arm{tokens(depth - 1), stmts(depth - 1)}; }

XForEach IrGen::for_each(int depth) { return XForEach{expr(depth - 1), expr(depth - 1)}; }

Stmt IrGen::stmt(int depth) {
  // The kinds kept at depth 0 are those with no tokens, expressions or statements inside.
  auto kind = depth > 0 ? below(14) : std::array{2, 9, 10, 11, 12, 13}[below(6)];
  switch (kind) {
    case 0: return Stmt::Set{var_ref(), tokens(depth - 1)};
    case 1: {
      Stmt::If s;
      // The full depth goes in because arm() takes one off itself, as for_each() and call() do for
      // their parts.
      for (auto n = length(); n > 0; --n) s.arms.push_back(arm(depth));
      if (coin()) s.otherwise = stmts(depth - 1);  // empty included
      return s;
    }
    case 2: return Stmt::Return{};
    case 3: return Stmt::Call{call(depth)};
    case 4: {
      Stmt::Unmatched s{pick<Marker>(MARKER_NAMES), std::nullopt, std::nullopt};
      // The two optional parts are drawn separately, so all four combinations of present and
      // absent occur.
      if (coin()) s.skip = static_cast<std::uint16_t>(rng_());
      if (coin()) s.cond = tokens(depth - 1);
      return s;
    }
    case 5: return Stmt::Let{expr(depth - 1)};
    case 6: return Stmt::Eval{expr(depth - 1)};
    case 7: return Stmt::While{expr(depth - 1), stmts(depth - 1)};
    case 8: return Stmt::ForEach{for_each(depth), stmts(depth - 1)};
    case 9: return Stmt::Label{static_cast<std::int32_t>(rng_())};
    case 10: return Stmt::GoTo{static_cast<std::int32_t>(rng_())};
    case 11: return Stmt::Break{};
    case 12: return Stmt::Continue{};
    default: return Stmt::Raw{static_cast<std::uint16_t>(rng_()), bytes()};
  }
}

ScriptBlock IrGen::block(int depth) {
  ScriptBlock b;
  b.event = static_cast<std::uint16_t>(below(40));
  if (coin()) {
    // Makes the list present before filling it, so that a present but empty list stays distinct
    // from an absent one.
    b.params.emplace();
    for (auto n = length(); n > 0; --n) b.params->push_back(arg(depth - 1));
  }
  b.body = stmts(depth - 1);
  return b;
}

// `count` is the exact number of top-level statements, while the number of blocks is random. The
// blocks are drawn first, so from the same generator state body(10) has the same blocks as
// body(5), and its first five statements are the same too.
ScriptBody IrGen::body(std::size_t count) {
  ScriptBody b;
  b.script_name = coin();
  for (auto n = length(); n > 0; --n) b.blocks.push_back(block(options_.max_depth));
  b.top.reserve(count);
  for (std::size_t i = 0; i < count; ++i) b.top.push_back(stmt(options_.max_depth));
  return b;
}

}  // namespace ziz::testing
