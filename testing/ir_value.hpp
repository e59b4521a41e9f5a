#pragma once
// Any IR type as a value tree of the game library and back, for the tests
// and fuzzers: the shared writer and tree reader that the game's blocks,
// units and saved lambdas go through, over every type of the form (the
// game writes only blocks and units and reads only expressions).

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/ir/types.hpp"

namespace ziz::testing {

// Every IR type with a value form: XExpr, Stmt, Token, VarRef, VarSlot, Call,
// XCall, Arg, FuncId, Arm, XForEach, EventBlock, ScriptUnit, the operator and
// marker enumerations, VarLetter, and lists of Stmt, Token and Arg; blocks
// and units nest as deep as the game writes them.
template <class T>
Result<JsonValue> ir_to_value(const T& value);
// The types of `ir_to_value` except blocks and units.
template <class T>
Result<T> ir_from_value(const JsonValue& value);

}  // namespace ziz::testing
