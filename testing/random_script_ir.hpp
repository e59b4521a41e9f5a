#pragma once
// Random script IR and script units for round-trip tests and benchmarks:
// every variant of every node kind can come up, nesting stays within a
// given number of levels, and numbers are finite (NaN never equals itself).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ziz/script/ir/types.hpp"
#include "ziz/script/unit.hpp"
#include "ziz/snap/script_ir.hpp"

namespace ziz::testing {

class RandomScriptIr {
 public:
  explicit RandomScriptIr(std::uint64_t seed, int levels = 6) : rng_(seed), levels_(levels) {}

  // Each node takes one of `levels` (the root included).
  script::XExpr xexpr() { return xexpr_at(levels_); }
  script::Stmt stmt() { return stmt_at(levels_); }
  script::Token token() { return token_at(levels_); }
  script::Arg arg() { return arg_at(levels_); }
  script::UnitHeader unit_header();
  script::ScriptBody unit_body();
  snap::CompiledScript compiled_script();

 private:
  script::XExpr xexpr_at(int levels);
  script::Stmt stmt_at(int levels);
  script::Token token_at(int levels);
  script::Arg arg_at(int levels);
  script::Call call(int levels);
  script::XCall xcall(int levels);
  std::vector<script::Stmt> stmts(int levels);
  std::vector<script::Token> tokens(int levels);
  std::vector<script::Arg> args(int levels);

  script::VarRef var_ref();
  script::UnitOwner owner();
  std::optional<std::uint16_t> slot();
  std::string text();
  script::Bytes bytes();
  double number();
  char32_t character();
  std::uint64_t below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_); }
  bool coin() { return below(2) == 1; }
  std::uint16_t u16() { return static_cast<std::uint16_t>(below(0x10000)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(rng_()); }
  std::int32_t i32() { return static_cast<std::int32_t>(rng_()); }
  // A short length, mostly 0 to 2.
  std::size_t len() { return static_cast<std::size_t>(below(4)); }

  std::mt19937_64 rng_;
  int levels_;
};

}  // namespace ziz::testing
