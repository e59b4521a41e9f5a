/*
 * Builds expression trees from nested calls, each helper wrapping its operands in one XExpr
 * alternative. Operands are taken by value and moved into the new node, so a subtree belongs to
 * its parent. The helpers at and slice go through bin, and set goes through assign.
 */
#pragma once
#include <cmath>
// Shorthands for building extender expressions in the interpreter's tests.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziz/script/ir/types.hpp"

namespace ziz::testing::x {

using script::XAssign;
using script::XExpr;
using script::XOp;
using script::XUnary;

// A number literal; whole numbers are spelled as integers.
inline XExpr num(double v) {
  // std::to_string writes six decimals, so 2.5 is spelled "2.500000" while 3.0 becomes "3". A
  // negative whole number keeps its decimals.
  std::string text = std::to_string(v);
  // The limit lies below 2^63, about 9.22e18, so the cast to long long cannot overflow; NaN fails
  // the first comparison.
  if (v >= 0 && v < 9.2e18 && v == std::floor(v)) text = std::to_string(static_cast<long long>(v));
  return XExpr::Num{v, text};
}
inline XExpr str(std::string s) { return XExpr::Str{std::move(s)}; }
inline XExpr var(std::uint16_t index, bool form = false) {
  return XExpr::Var{script::VarRef{std::nullopt, script::VarSlot::Local{index, script::VarLetter::Float}}, form};
}
inline XExpr ref(std::uint16_t slot) { return XExpr::Ref{slot}; }
inline XExpr code(std::uint16_t c) { return XExpr::Enum{c}; }
inline XExpr axis(char32_t c) { return XExpr::Axis{c}; }
inline XExpr un(XUnary op, XExpr e) { return XExpr::Unary{op, std::move(e)}; }
inline XExpr bin(XOp op, XExpr l, XExpr r) { return XExpr::Binary{op, std::move(l), std::move(r)}; }
inline XExpr at(XExpr l, XExpr r) { return bin(XOp::Subscript, std::move(l), std::move(r)); }
inline XExpr slice(XExpr l, XExpr lo, XExpr hi) {
  // The bounds become one Slice node, which is the right operand of an ordinary Subscript.
  return at(std::move(l), bin(XOp::Slice, std::move(lo), std::move(hi)));
}
inline XExpr member(XExpr l, std::string key) { return XExpr::Member{std::move(l), std::move(key)}; }
inline XExpr assign(XAssign op, XExpr target, XExpr value) {
  return XExpr::Assign{op, std::move(target), std::move(value)};
}
inline XExpr set(XExpr target, XExpr value) { return assign(XAssign::Set, std::move(target), std::move(value)); }
inline XExpr call(std::uint16_t opcode, std::vector<XExpr> args = {}, std::optional<XExpr> on = std::nullopt) {
  script::XCall c;
  // The receiver is boxed only when given; otherwise c.on keeps its default.
  if (on) c.on = script::Box<XExpr>(std::move(*on));
  c.func = script::FuncId::Opcode{opcode};
  c.args = std::move(args);
  return XExpr::Call{std::move(c)};
}
inline XExpr call(std::string name, std::vector<XExpr> args = {}, std::optional<XExpr> on = std::nullopt) {
  script::XCall c;
  if (on) c.on = script::Box<XExpr>(std::move(*on));
  c.func = script::FuncId::Name{std::move(name)};
  c.args = std::move(args);
  return XExpr::Call{std::move(c)};
}

}  // namespace ziz::testing::x
