/*
 * Inline builders that wrap the nested IR variants, so a test can write an expression as a few
 * short calls. They compose: `local` or `global` makes the reference that `var`, `xvar` and `set`
 * take, and `call_stmt` wraps what `call` returns.
 */
#pragma once
// Shorthands for building IR in the decoder's and printer's tests.

#include <optional>
#include <string>
#include <vector>

#include "ziz/base/number_text.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::testing::ir {

using namespace ziz::script;

inline VarRef local(std::uint16_t index, VarLetter letter = VarLetter::Short,
                    std::optional<std::uint16_t> on = std::nullopt) {
  return VarRef{on, VarSlot::Local{index, letter}};
}
inline VarRef global(std::uint16_t index) { return VarRef{std::nullopt, VarSlot::Global{index}}; }

inline Token num(std::string text) {
  // Must be read before `text` is moved from.
  const double v = parse_f64(text).value_or(0);
  return Token::Num{v, std::move(text)};
}
inline Token var(VarRef v) { return Token::Var{std::move(v)}; }
inline Token op(Op o) { return Token::Op{o}; }

inline XExpr xnum(double v, std::string text) { return XExpr::Num{v, std::move(text)}; }
inline XExpr xvar(VarRef v) { return XExpr::Var{std::move(v), false}; }

// The opcode comes first here, though `Call` itself begins with `on`.
inline Call call(std::uint16_t opcode, std::vector<Arg> args = {}, std::optional<std::uint16_t> on = std::nullopt,
                 bool has_params = true) {
  return Call{on, opcode, has_params, std::move(args)};
}
inline Stmt call_stmt(std::uint16_t opcode, std::vector<Arg> args = {},
                      std::optional<std::uint16_t> on = std::nullopt, bool has_params = true) {
  return Stmt::Call{call(opcode, std::move(args), on, has_params)};
}
inline Stmt set(VarRef target, std::vector<Token> expr) { return Stmt::Set{std::move(target), std::move(expr)}; }

}  // namespace ziz::testing::ir
