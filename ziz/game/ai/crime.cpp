/*
 * Reads the current game day and finds out which factions the game's scripts can turn against the
 * player. For the second task it looks up the command's opcode and sends one walk through each
 * compiled script, from statements down to tokens and expressions. The walk gathers literal
 * factions in one set and raises a flag as soon as a call cannot be pinned down. That flag throws
 * away the whole result, so a caller never gets a set known to have gaps.
 */
#include "ziz/game/ai/crime.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/library_helpers.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<double> game_days_passed(const Game& game) {
  auto v = sim::global_value_by_name(game.sim, "GameDaysPassed");
  // A day that is no finite number tells no time: an alarm stamped with it
  // would never run out, so it counts as no day at all.
  if (!v || !std::isfinite(v->second)) return std::nullopt;
  return static_cast<double>(v->second);
}

namespace {

// Must stay in lowercase, because names_command lowercases a script's spelling before it compares.
constexpr std::string_view ENEMY_COMMAND = "setpcenemyoffaction";
// Expressions nest at most this deep in a unit that reads back.
constexpr int MAX_EXPR_DEPTH = 256;

// Carries the state of a walk across scripts: `factions` and `unknowable` add up, while `unit` has
// to point to the header of the script being walked before any call is read, since reference
// arguments are looked up in that header's list.
struct FactionWalk {
  std::uint16_t opcode = 0;
  const script::UnitHeader* unit = nullptr;
  std::set<FormId> factions;
  bool unknowable = false;

  // Looks at the first argument only. A missing argument, one that is no reference, or a reference
  // that yields no form makes the result unknowable, because the faction would be known only when
  // the script runs.
  void call(const script::Call& c) {
    if (c.opcode != opcode) return;
    const auto* ref = c.args.empty() ? nullptr : std::get_if<script::Arg::Ref>(&c.args.front().v);
    std::optional<FormId> f = ref ? ref_list_form(unit->refs, ref->value) : std::nullopt;
    if (f) factions.insert(*f);
    else unknowable = true;
  }

  // An expression can name its function by opcode or by text, so both forms are compared; any
  // other form counts as a different function.
  bool names_command(const script::FuncId& func) const {
    if (auto* op = std::get_if<script::FuncId::Opcode>(&func.v)) return op->value == opcode;
    if (auto* name = std::get_if<script::FuncId::Name>(&func.v)) return ascii_lowercase(name->value) == ENEMY_COMMAND;
    return false;
  }

  void expr(const XExpr& e, int depth) {
    // Ends the recursion before it can exhaust the stack. Depth 256 is still walked, and 257 marks
    // the result unknowable, as a call might hide below.
    if (depth > MAX_EXPR_DEPTH) {
      unknowable = true;
      return;
    }
    std::visit(
        [&]<class T>(const T& x) {
          if constexpr (std::is_same_v<T, XExpr::Call>) {
            if (names_command(x.call.func)) {
              const auto* ref = x.call.args.empty() ? nullptr : std::get_if<XExpr::Ref>(&x.call.args.front().v);
              std::optional<FormId> f = ref ? ref_list_form(unit->refs, ref->r) : std::nullopt;
              if (f) factions.insert(*f);
              else unknowable = true;
            }
            if (x.call.on) expr(**x.call.on, depth + 1);
            // Arguments are walked for every call, not just for the command, since a call of the
            // command may be nested in them.
            for (const XExpr& a : x.call.args) expr(a, depth + 1);
          } else if constexpr (std::is_same_v<T, XExpr::Unary>) {
            expr(*x.e, depth + 1);
          } else if constexpr (std::is_same_v<T, XExpr::Binary>) {
            expr(*x.l, depth + 1);
            expr(*x.r, depth + 1);
          } else if constexpr (std::is_same_v<T, XExpr::Member>) {
            expr(*x.l, depth + 1);
          } else if constexpr (std::is_same_v<T, XExpr::Assign>) {
            expr(*x.target, depth + 1);
            expr(*x.value, depth + 1);
          } else if constexpr (std::is_same_v<T, XExpr::Lambda>) {
            // A lambda leads back from expressions to statements; passing the depth on keeps the
            // limit working across both.
            stmts(x.body, depth + 1);
            if (x.value) expr(**x.value, depth + 1);
          }
        },
        e.v);
  }

  // A compiled expression: an `if` or `elseif` condition, or the value of a `set`.
  void tokens(const std::vector<script::Token>& list, int depth) {
    // Plain calls and embedded expressions are the two kinds of token followed here; others are
    // passed over.
    for (const script::Token& t : list) {
      if (const auto* c = std::get_if<script::Token::Call>(&t.v)) call(c->call);
      else if (const auto* x = std::get_if<script::Token::X>(&t.v)) expr(x->e, depth + 1);
    }
  }

  void stmts(const std::vector<script::Stmt>& list, int depth) {
    if (depth > MAX_EXPR_DEPTH) {
      unknowable = true;
      return;
    }
    for (const script::Stmt& s : list) {
      std::visit(
          [&]<class T>(const T& x) {
            using S = script::Stmt;
            if constexpr (std::is_same_v<T, S::Call>) {
              call(x.call);
            } else if constexpr (std::is_same_v<T, S::If>) {
              // Each arm is walked whatever its condition says, as the walk asks what a script
              // could do and runs nothing.
              for (const script::Arm& arm : x.arms) {
                tokens(arm.cond, depth + 1);
                stmts(arm.body, depth + 1);
              }
              if (x.otherwise) stmts(*x.otherwise, depth + 1);
            } else if constexpr (std::is_same_v<T, S::Set>) {
              tokens(x.expr, depth + 1);
            } else if constexpr (std::is_same_v<T, S::Unmatched>) {
              if (x.cond) tokens(*x.cond, depth + 1);
            } else if constexpr (std::is_same_v<T, S::While>) {
              expr(x.cond, depth + 1);
              stmts(x.body, depth + 1);
            } else if constexpr (std::is_same_v<T, S::ForEach>) {
              expr(x.head.var, depth + 1);
              expr(x.head.source, depth + 1);
              stmts(x.body, depth + 1);
            } else if constexpr (std::is_same_v<T, S::Let> || std::is_same_v<T, S::Eval>) {
              expr(x.expr, depth + 1);
            }
          },
          s.v);
    }
  }
};

}  // namespace

std::optional<std::set<FormId>> scripted_enemy_factions(const Game& game) {
  const std::optional<std::uint16_t> opcode = script::opcode_by_name(game.data.script_library, ENEMY_COMMAND);
  if (!opcode) return std::nullopt;
  FactionWalk walk;
  walk.opcode = *opcode;
  for (const snap::CompiledScript& script : game.data.scripts) {
    // Has to come before the walk: the same reference number can mean another form in another
    // script.
    walk.unit = &script.header;
    walk.stmts(script.body.top, 0);
    for (const script::ScriptBlock& block : script.body.blocks) walk.stmts(block.body, 0);
    // Stops at the first script that leaves a doubt, since factions from the rest could no longer
    // make the set complete.
    if (walk.unknowable) return std::nullopt;
  }
  return walk.factions;
}

}  // namespace ziz::game
