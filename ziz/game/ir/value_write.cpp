// Building the IR's value trees from the shape tables that the JSON text
// form is written from too, so the two forms keep the same keys.

#include "ziz/game/ir/value.hpp"
#include "ziz/game/ir/value_forms.hpp"

namespace ziz::game {

Result<JsonValue> block_to_value(const EventBlock& block) { return ir_value::write_root(block); }

Result<JsonValue> script_unit_to_value(const snap::CompiledScript& script) {
  return ir_value::write_root(script.body);
}

}  // namespace ziz::game
