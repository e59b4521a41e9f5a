// Reading the IR back from value trees, by the shape tables (the shared
// reader of the IR's JSON text, json_tree_reader.hpp). Refusals use the
// serde wording that the saved games' loader has always produced.

#include "ziz/game/ir/value.hpp"
#include "ziz/game/ir/value_forms.hpp"

namespace ziz::game {

Result<XExpr> xexpr_from_value(const JsonValue& value) { return ir_value::read_root<XExpr>(value); }

}  // namespace ziz::game
