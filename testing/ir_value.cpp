/*
 * Forwards to the game library's root writer and reader, and instantiates the templates here
 * because their bodies are not in the header.
 */
#include "testing/ir_value.hpp"

#include "ziz/game/ir/value_forms.hpp"

namespace ziz::testing {

template <class T>
Result<JsonValue> ir_to_value(const T& value) {
  return game::ir_value::write_root(value);
}

template <class T>
Result<T> ir_from_value(const JsonValue& value) {
  return game::ir_value::read_root<T>(value);
}

#define ZIZ_IR_VALUE_TYPE(T)                           \
  template Result<JsonValue> ir_to_value<T>(const T&); \
  template Result<T> ir_from_value<T>(const JsonValue&);
// These types get both directions; the block types below get only the writer.
ZIZ_IR_JSON_TYPES(ZIZ_IR_VALUE_TYPE)
#undef ZIZ_IR_VALUE_TYPE
#define ZIZ_IR_VALUE_TYPE(T) template Result<JsonValue> ir_to_value<T>(const T&);
ZIZ_IR_JSON_BLOCK_TYPES(ZIZ_IR_VALUE_TYPE)
#undef ZIZ_IR_VALUE_TYPE

}  // namespace ziz::testing
