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

// {"event":N,"params":[...],"body":[...]}; "params" only when the block has a
// parameter list. Blocks and units nest as deep as IR_UNIT_VALUE_MAX_DEPTH.
// Refused only for nesting beyond the limit and for a character that is not
// a Unicode scalar value (it has no UTF-8 form).
Result<JsonValue> block_to_value(const EventBlock& block);
// {"script_name":B,"blocks":[...],"top":[...]}.
Result<JsonValue> script_unit_to_value(const snap::CompiledScript& script);

// An expression read from a value tree, as a saved lambda is from its unit's.
Result<XExpr> xexpr_from_value(const JsonValue& value);

}  // namespace ziz::game
