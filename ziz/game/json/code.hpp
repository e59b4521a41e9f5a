#pragma once
// Script code inside the game-state file: expressions, statements, tokens
// and variable references in the IR's JSON form (the tags "x", "stmt", "t",
// "slot", the same keys and key order), written straight into the file's
// buffer. Inside the state the file's conventions hold: a float that is not
// finite is null and a text of any bytes is written escaped.

#include "ziz/base/result.hpp"
#include "ziz/game/ir/types.hpp"
#include "ziz/game/json/out.hpp"

namespace ziz::game {

// `depth` counts the arrays and objects open around the code in the file;
// code that would take the file past 127 levels, which the reader refuses,
// and a character that is not a Unicode scalar (it has no UTF-8 form) are
// refused. On a refusal what was written of the code stays in `o`.
Result<void> put_code(JsonOut& o, const XExpr& expr, int depth);

// A saved lambda's code stands three levels deep in the file: the root
// object, the "lambdas" array and the lambda's object.
inline constexpr int LAMBDA_CODE_DEPTH = 3;

// Whether the file can hold the code of a saved lambda: the refusal
// `put_code` would give, found without writing the file.
Result<void> check_lambda_code(const XExpr& expr);

}  // namespace ziz::game
