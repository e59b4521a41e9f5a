#pragma once
// The IR as JSON value trees whose objects keep their key order: the form in
// which a saved game's lambdas are matched against their compiled unit, and
// in which a script's blocks are searched for a command. Nothing here reads
// or prints JSON text.
//
// Writing: a record's keys in field order; a tagged type's tag key first; an
// `Arg` or `FuncId` as its tag and content keys; optional fields left out
// when absent; integers as integers, floats as floats (2 is 2.0); a float
// that is not finite becomes null, which no reader takes back.
// Reading: keys in any order, unknown keys passed over, a record or variant
// also as an array of its fields, a tag also as the variant's position, a
// name also as a one-pair object; the first refusal ends the read.
// Both directions refuse more than 127 levels of arrays and objects, the
// limit of the JSON text, so that every value written reads back; a unit's
// or a block's value, which is only searched and never read back whole,
// may nest as deep as the units of "game.snap" do.

#include <span>
#include <vector>

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/ir/types.hpp"
#include "ziz/snap/script_ir.hpp"

namespace ziz::game {

inline constexpr int IR_VALUE_MAX_DEPTH = JSON_MAX_DEPTH;
// Each level of the snapshot's script IR takes at most four levels of arrays
// and objects (an if statement, its "arms", the arm, its "body"), a
// variable's reference and slot two more, and the unit, its "blocks", the
// block and its "body" four around them all.
inline constexpr int IR_UNIT_VALUE_MAX_DEPTH = 4 * snap::MAX_IR_DEPTH + 2 + 4;

// ---- writing -----------------------------------------------------------------

// Refused only for nesting beyond the limit and for a character that is not
// a Unicode scalar value (it has no UTF-8 form).
Result<JsonValue> xexpr_to_value(const XExpr& expr);
Result<JsonValue> stmts_to_value(std::span<const Stmt> stmts);
Result<JsonValue> tokens_to_value(std::span<const Token> tokens);
Result<JsonValue> var_ref_to_value(const VarRef& var);
Result<JsonValue> args_to_value(std::span<const Arg> args);
// {"event":N,"params":[...],"body":[...]}; "params" only when the block has a
// parameter list. Blocks and units nest as deep as IR_UNIT_VALUE_MAX_DEPTH.
Result<JsonValue> block_to_value(const EventBlock& block);
// {"script_name":B,"blocks":[...],"top":[...]}.
Result<JsonValue> script_unit_to_value(const ScriptUnit& unit);
Result<JsonValue> script_unit_to_value(const snap::CompiledScript& script);

// Every IR type with a value form: XExpr, Stmt, Token, VarRef, VarSlot, Call,
// XCall, Arg, FuncId, Arm, XForEach, EventBlock, ScriptUnit, the operator and
// marker enumerations, VarLetter, and lists of Stmt, Token and Arg.
template <class T>
Result<JsonValue> ir_to_value(const T& value);

// ---- reading -----------------------------------------------------------------

Result<XExpr> xexpr_from_value(const JsonValue& value);
Result<std::vector<Stmt>> stmts_from_value(const JsonValue& value);
Result<std::vector<Token>> tokens_from_value(const JsonValue& value);
Result<VarRef> read_var_ref(const JsonValue& value);
Result<XCall> read_xcall(const JsonValue& value);
// Two hexadecimal digits a byte, either case, high nibble first.
Result<Bytes> de_hex_bytes(const JsonValue& value);

// The types of `ir_to_value` except blocks and units, which are written only
// to be searched.
template <class T>
Result<T> ir_from_value(const JsonValue& value);

}  // namespace ziz::game
