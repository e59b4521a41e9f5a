// Reading the IR back from value trees, by the shape tables (the shared
// reader of the IR's JSON text, json_tree_reader.hpp). Refusals use the
// serde wording that the saved games' loader has always produced.

#include "ziz/game/ir/value.hpp"
#include "ziz/script/ir/json_tree_reader.hpp"

namespace ziz::game {

namespace {

// The owning tree that code builds. Its arrays and objects are counted, so
// that a tree built in memory cannot take the reader deeper than a parsed
// text could; a null is told as "unit value"; a type with content has its
// content read as the pairs come, its tag in an array read as a tagged
// type's tag.
struct ValueTree {
  using Node = JsonValue;
  using Member = JsonMember;
  static constexpr std::string_view NULL_WORD = "unit value";
  static constexpr int MAX_DEPTH = IR_VALUE_MAX_DEPTH;
  static constexpr bool CONTENT_PAIRS_AS_THEY_COME = true;
  static constexpr bool CONTENT_TAG_AS_VARIANT = true;

  static bool is_null(const Node& v) { return v.is_null(); }
  static bool is_bool(const Node& v) { return v.get_if<bool>() != nullptr; }
  static bool is_uint(const Node& v) { return v.get_if<std::uint64_t>() != nullptr; }
  static bool is_sint(const Node& v) { return v.get_if<std::int64_t>() != nullptr; }
  static bool is_real(const Node& v) { return v.get_if<double>() != nullptr; }
  static bool is_string(const Node& v) { return v.is_string(); }
  static bool is_array(const Node& v) { return v.is_array(); }
  static bool is_object(const Node& v) { return v.is_object(); }
  static bool boolean(const Node& v) { return *v.get_if<bool>(); }
  static std::uint64_t uint(const Node& v) { return *v.get_if<std::uint64_t>(); }
  static std::int64_t sint(const Node& v) { return *v.get_if<std::int64_t>(); }
  static double real(const Node& v) { return *v.get_if<double>(); }
  static std::string_view string(const Node& v) { return v.get_if<JsonString>()->view(); }
  static std::span<const Node> elements(const Node& v) {
    const JsonArray& a = *v.get_if<JsonArray>();
    return {a.data(), a.size()};
  }
  static std::span<const Member> members(const Node& v) {
    const JsonObject& o = *v.get_if<JsonObject>();
    return {o.data(), o.size()};
  }
  static std::string_view key(const Member& m) { return m.key.view(); }
  static const Node& value(const Member& m) { return m.value; }
};

template <class T>
Result<T> read_root(const JsonValue& value) {
  T out{};
  ZIZ_TRY(script::json_schema::IrTreeReader<ValueTree>{}.read(value, out));
  return out;
}

}  // namespace

template <class T>
Result<T> ir_from_value(const JsonValue& value) {
  return read_root<T>(value);
}

#define ZIZ_IR_VALUE_TYPE(T) template Result<T> ir_from_value<T>(const JsonValue&);
ZIZ_IR_JSON_TYPES(ZIZ_IR_VALUE_TYPE)
#undef ZIZ_IR_VALUE_TYPE

Result<XExpr> xexpr_from_value(const JsonValue& value) { return read_root<XExpr>(value); }
Result<std::vector<Stmt>> stmts_from_value(const JsonValue& value) {
  return read_root<std::vector<Stmt>>(value);
}
Result<std::vector<Token>> tokens_from_value(const JsonValue& value) {
  return read_root<std::vector<Token>>(value);
}
Result<VarRef> read_var_ref(const JsonValue& value) { return read_root<VarRef>(value); }
Result<XCall> read_xcall(const JsonValue& value) { return read_root<XCall>(value); }
Result<Bytes> de_hex_bytes(const JsonValue& value) { return read_root<Bytes>(value); }

}  // namespace ziz::game
