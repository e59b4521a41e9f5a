#pragma once
// Random IR values for round-trip tests, fuzz seeds and benchmarks. Every
// variant of every type is reachable; depth and list lengths are bounded.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ziz/script/ir/types.hpp"

namespace ziz::testing {

struct IrGenOptions {
  int max_depth = 4;     // nesting of expressions and statements
  int max_list = 3;      // elements of a generated list
  bool finite = true;    // false: floats may be NaN or infinite
};

class IrGen {
 public:
  explicit IrGen(std::uint64_t seed, IrGenOptions options = {});

  script::XExpr expr() { return expr(options_.max_depth); }
  script::Stmt stmt() { return stmt(options_.max_depth); }
  script::Token token() { return token(options_.max_depth); }
  script::Arg arg() { return arg(options_.max_depth); }
  script::Call call() { return call(options_.max_depth); }
  script::XCall xcall() { return xcall(options_.max_depth); }
  script::Arm arm() { return arm(options_.max_depth); }
  script::XForEach for_each() { return for_each(options_.max_depth); }
  script::ScriptBlock block() { return block(options_.max_depth); }
  script::VarRef var_ref();
  script::VarSlot var_slot();
  script::FuncId func_id();

  // A body of `count` top-level statements (and a few blocks).
  script::ScriptBody body(std::size_t count);

  double number();
  std::string text();
  script::Bytes bytes();
  char32_t character();

 private:
  script::XExpr expr(int depth);
  script::Stmt stmt(int depth);
  script::Token token(int depth);
  script::Arg arg(int depth);
  script::Call call(int depth);
  script::XCall xcall(int depth);
  script::Arm arm(int depth);
  script::XForEach for_each(int depth);
  script::ScriptBlock block(int depth);
  std::vector<script::Stmt> stmts(int depth);
  std::vector<script::Token> tokens(int depth);

  std::uint64_t below(std::uint64_t n) { return rng_() % n; }
  bool coin() { return rng_() & 1; }
  std::size_t length() { return below(static_cast<std::uint64_t>(options_.max_list) + 1); }
  template <class E, std::size_t N>
  E pick(const std::array<script::VariantName, N>&) {
    return static_cast<E>(below(N));
  }

  std::mt19937_64 rng_;
  IrGenOptions options_;
};

}  // namespace ziz::testing
