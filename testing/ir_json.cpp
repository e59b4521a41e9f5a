/*
 * Defines the two conversion templates out of line and instantiates them for the types in the two
 * macro lists. A type outside both lists compiles against the header but fails at link time.
 */
#include "testing/ir_json.hpp"

#include "ziz/script/ir/json_text_forms.hpp"
#include "ziz/script/ir/json_tree_reader.hpp"

namespace ziz::testing {

template <class T>
Result<void> ir_to_json(const T& value, std::string& out) {
  return script::json_schema::write_text(value, out);
}

template <class T>
Result<T> ir_from_value(const JsonNode& value) {
  T out{};
  ZIZ_TRY(script::json_schema::IrTreeReader<script::json_schema::TextTree>{}.read(value, out));
  return out;
}

#define ZIZ_IR_JSON_TYPE(T)                                  \
  template Result<void> ir_to_json<T>(const T&, std::string&); \
  template Result<T> ir_from_value<T>(const JsonNode&);
ZIZ_IR_JSON_TYPES(ZIZ_IR_JSON_TYPE)
ZIZ_IR_JSON_BLOCK_TYPES(ZIZ_IR_JSON_TYPE)
#undef ZIZ_IR_JSON_TYPE

}  // namespace ziz::testing
