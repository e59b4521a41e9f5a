/*
 * Draws random script trees and whole units from one generator, so a seed together with the order
 * of calls decides every value. The functions for expressions, statements, tokens and arguments
 * call one another with a shrinking level count, and at the last level they choose only nodes
 * without children, which ends the recursion. The results are well formed as data but not
 * meaningful programs: a jump may have no label, and a slot number need not match an entry in the
 * unit's header.
 */
#include "testing/random_script_ir.hpp"

#include <memory>

namespace ziz::testing {

using namespace ziz::script;

// Half of the results are empty; the rest span the full range 0 to 65535.
std::optional<std::uint16_t> RandomScriptIr::slot() {
  if (!coin()) return std::nullopt;
  return u16();
}

// Joins up to three pieces, so it can return an empty string. The non-ASCII pieces are complete
// UTF-8 sequences of two and three bytes, which keeps every joined text valid UTF-8.
std::string RandomScriptIr::text() {
  static constexpr std::array<std::string_view, 8> PIECES{
      "", "a", "GetAV", "player", " ", "\xC3\xA9", "\xE2\x82\xAC", "ZZ"};
  std::string out;
  for (std::size_t i = len(); i > 0; --i) out += PIECES[below(PIECES.size())];
  return out;
}

Bytes RandomScriptIr::bytes() {
  Bytes out(len());
  for (auto& b : out) b = static_cast<std::uint8_t>(below(256));
  return out;
}

// Mixes zero, whole numbers, fractions and very large magnitudes of both signs. Keep each case
// finite: a NaN would make a tree unequal to its own copy.
double RandomScriptIr::number() {
  switch (below(4)) {
    case 0: return 0.0;
    case 1: return static_cast<double>(i32());
    case 2: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
    default: return 1e300 * (coin() ? 1 : -1);
  }
}

// Includes the null character and U+10FFFF, the highest code point, to reach both ends of the
// range.
char32_t RandomScriptIr::character() {
  static constexpr std::array<char32_t, 6> CHARS{U'X', U'Y', U'Z', U'\0', U'\xE9', U'\x10FFFF'};
  return CHARS[below(CHARS.size())];
}

VarRef RandomScriptIr::var_ref() {
  VarRef out;
  out.on = slot();
  if (coin()) {
    out.var = VarSlot::Local{u16(), coin() ? VarLetter::Float : VarLetter::Short};
  } else {
    out.var = VarSlot::Global{u16()};
  }
  return out;
}

std::vector<Arg> RandomScriptIr::args(int levels) {
  std::vector<Arg> out;
  // The length is drawn once, in the loop's initialiser; drawing it in the condition would change
  // both the lengths and the sequence of later values.
  for (std::size_t i = len(); i > 0; --i) out.push_back(arg_at(levels));
  return out;
}

std::vector<Token> RandomScriptIr::tokens(int levels) {
  std::vector<Token> out;
  for (std::size_t i = len(); i > 0; --i) out.push_back(token_at(levels));
  return out;
}

std::vector<Stmt> RandomScriptIr::stmts(int levels) {
  std::vector<Stmt> out;
  for (std::size_t i = len(); i > 0; --i) out.push_back(stmt_at(levels));
  return out;
}

Arg RandomScriptIr::arg_at(int levels) {
  // Only format variables nest; at the last level they are empty.
  switch (below(ARG_NAMES.size())) {
    case 0: return Arg::Int{i32()};
    case 1: return Arg::Float{number()};
    case 2: return Arg::Ref{u16()};
    case 3: return Arg::Var{var_ref()};
    case 4: return Arg::Enum{u16()};
    case 5: return Arg::Axis{character()};
    case 6: return Arg::String{text()};
    // With three levels, the nested arguments get two, theirs get one, and any format variables
    // there are empty.
    case 7: return Arg::FormatVars{levels > 1 ? args(levels - 1) : std::vector<Arg>{}};
    case 8: return Arg::Int32{i32()};
    default: return Arg::Raw{bytes()};
  }
}

Call RandomScriptIr::call(int levels) {
  Call out;
  out.on = slot();
  out.opcode = u16();
  out.has_params = coin();
  // Callers come here only with more than one level left, so the arguments still have at least
  // one.
  out.args = args(levels - 1);
  return out;
}

XCall RandomScriptIr::xcall(int levels) {
  XCall out;
  if (coin()) out.on = xexpr_at(levels - 1);
  if (coin()) {
    out.func = FuncId::Opcode{u16()};
  } else {
    out.func = FuncId::Name{text()};
  }
  for (std::size_t i = len(); i > 0; --i) out.args.push_back(xexpr_at(levels - 1));
  return out;
}

// Each child gets one level less. With six levels, Binary nodes all the way down reach at most 2
// to the 5th, or 32, leaves.
XExpr RandomScriptIr::xexpr_at(int levels) {
  // Variants 0 to 5 hold no nested node.
  const std::uint64_t tag = levels > 1 ? below(XEXPR_NAMES.size()) : below(6);
  const int inner = levels - 1;
  switch (tag) {
    case 0: return XExpr::Num{number(), text()};
    case 1: return XExpr::Str{text()};
    case 2: return XExpr::Var{var_ref(), coin()};
    case 3: return XExpr::Ref{u16()};
    case 4: return XExpr::Enum{u16()};
    case 5: return XExpr::Axis{character()};
    case 6: return XExpr::Call{xcall(levels)};
    case 7: return XExpr::Unary{static_cast<XUnary>(below(XUNARY_NAMES.size())), xexpr_at(inner)};
    case 8:
      // Braces evaluate their contents from left to right, so the operator, left side and right
      // side are drawn in a fixed order. Ordinary function arguments would not promise that.
      return XExpr::Binary{static_cast<XOp>(below(XOP_NAMES.size())), xexpr_at(inner), xexpr_at(inner)};
    case 9: return XExpr::Member{xexpr_at(inner), text()};
    case 10:
      return XExpr::Assign{static_cast<XAssign>(below(XASSIGN_NAMES.size())), xexpr_at(inner),
                           xexpr_at(inner)};
    default: {
      XExpr::Lambda l;
      for (std::size_t i = len(); i > 0; --i) l.params.push_back(var_ref());
      // Leads from expressions back into statements; `inner` is at least 1 here, since this case
      // is never chosen at the last level.
      l.body = stmts(inner);
      if (coin()) l.value = xexpr_at(inner);
      l.index = u32();
      return l;
    }
  }
}

Token RandomScriptIr::token_at(int levels) {
  // Call and X nest; Call's arguments take the next level.
  const std::uint64_t tag = levels > 1 ? below(TOKEN_NAMES.size()) : below(3);
  switch (tag) {
    case 0: return Token::Num{number(), text()};
    case 1: return Token::Var{var_ref()};
    case 2: return Token::Ref{u16()};
    case 3: return Token::Call{call(levels)};
    case 4: return Token::Op{static_cast<Op>(below(OP_NAMES.size()))};
    case 5: return Token::X{xexpr_at(levels - 1)};
    default: return Token::Raw{bytes()};
  }
}

Stmt RandomScriptIr::stmt_at(int levels) {
  // These are case numbers of the switch below: Return, Label, Break and Continue. Renumbering the
  // cases means changing this list as well, or the last level could pick a nesting statement.
  static constexpr std::array<std::uint64_t, 4> LEAVES{2, 9, 11, 12};
  const std::uint64_t tag = levels > 1 ? below(STMT_NAMES.size()) : LEAVES[below(LEAVES.size())];
  const int inner = levels - 1;
  switch (tag) {
    case 0: return Stmt::Set{var_ref(), tokens(inner)};
    case 1: {
      Stmt::If s;
      // Zero arms are possible, even together with an else part, and an arm's condition or body
      // may be empty.
      for (std::size_t i = len(); i > 0; --i) s.arms.push_back(Arm{tokens(inner), stmts(inner)});
      if (coin()) s.otherwise = stmts(inner);
      return s;
    }
    case 2: return Stmt::Return{};
    case 3: return Stmt::Call{call(levels)};
    case 4: {
      Stmt::Unmatched s;
      s.marker = static_cast<Marker>(below(MARKER_NAMES.size()));
      s.skip = slot();
      if (coin()) s.cond = tokens(inner);
      return s;
    }
    case 5: return Stmt::Let{xexpr_at(inner)};
    case 6: return Stmt::Eval{xexpr_at(inner)};
    case 7: return Stmt::While{xexpr_at(inner), stmts(inner)};
    case 8: return Stmt::ForEach{XForEach{xexpr_at(inner), xexpr_at(inner)}, stmts(inner)};
    case 9: return Stmt::Label{i32()};
    case 10: return Stmt::GoTo{i32()};
    case 11: return Stmt::Break{};
    case 12: return Stmt::Continue{};
    default: return Stmt::Raw{u16(), bytes()};
  }
}

UnitOwner RandomScriptIr::owner() {
  switch (below(8)) {
    case 0: return UnitOwner::Script{u32()};
    case 1: return UnitOwner::QuestStage{u32(), static_cast<std::int64_t>(rng_()), u32()};
    case 2: return UnitOwner::DialogueResult{u32(), coin()};
    // The 3 is written out, not taken from a table, so a further package event would not be drawn
    // until it is raised.
    case 3: return UnitOwner::Package{u32(), static_cast<PackageEvent>(below(3))};
    case 4: return UnitOwner::TerminalItem{u32(), u32()};
    case 5: return UnitOwner::PerkEntry{u32(), u32()};
    case 6: return UnitOwner::Patrol{u32()};
    default: return UnitOwner::Other{text(), u32(), u32()};
  }
}

UnitHeader RandomScriptIr::unit_header() {
  UnitHeader out;
  out.unit_name = text();
  out.owner = owner();
  switch (below(4)) {
    case 0: out.kind = ScriptKind::Kind0{}; break;
    case 1: out.kind = ScriptKind::Kind1{}; break;
    case 2: out.kind = ScriptKind::Kind2{}; break;
    default: out.kind = ScriptKind::Kind3{u16()}; break;
  }
  for (auto& n : out.numbers) n = u32();
  for (std::size_t i = len(); i > 0; --i) {
    VarDecl d{u32(), text(), {}};
    switch (below(3)) {
      case 0: d.kind = VarType::Int{}; break;
      case 1: d.kind = VarType::FloatOrRef{}; break;
      default: d.kind = VarType::Other{text()}; break;
    }
    out.vars.push_back(std::move(d));
  }
  for (std::size_t i = len(); i > 0; --i) {
    switch (below(3)) {
      case 0: out.refs.push_back(RefSlot::Form{u32()}); break;
      case 1: out.refs.push_back(RefSlot::Local{u32()}); break;
      default: out.refs.push_back(RefSlot::Unmapped{u32()}); break;
    }
  }
  out.flag = coin();
  // These bytes are random and bear no relation to the body drawn for the same unit.
  out.compiled = bytes();
  if (coin()) out.source = text();
  return out;
}

ScriptBody RandomScriptIr::unit_body() {
  ScriptBody out;
  out.script_name = coin();
  for (std::size_t i = len(); i > 0; --i) {
    ScriptBlock b;
    b.event = u16();
    if (coin()) b.params = args(levels_);
    b.body = stmts(levels_);
    out.blocks.push_back(std::move(b));
  }
  out.top = stmts(levels_);
  return out;
}

snap::CompiledScript RandomScriptIr::compiled_script() {
  snap::CompiledScript out;
  // Header, body, number and name are drawn in this order; swapping them changes what an existing
  // seed produces.
  out.header = unit_header();
  out.body = unit_body();
  out.number = rng_();
  out.display_name = std::make_shared<const std::string>(text());
  return out;
}

}  // namespace ziz::testing
