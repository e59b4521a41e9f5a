// Building the IR's value trees from the shape tables that the JSON text
// form is written from too, so the two forms keep the same keys.

#include <cmath>

#include "ziz/base/windows_1252.hpp"
#include "ziz/game/ir/value.hpp"
#include "ziz/script/ir/json_schema.hpp"

namespace ziz::game {

namespace {

using namespace script::json_schema;
using Out = Result<JsonValue>;

// Counts the arrays and objects open on the way down.
class Writer {
 public:
  explicit Writer(int max_depth = IR_VALUE_MAX_DEPTH) : max_depth_(max_depth) {}
  Result<void> enter() {
    if (++depth_ > max_depth_) return fail("nesting deeper than {} levels", max_depth_);
    return {};
  }
  void leave() { --depth_; }

 private:
  int depth_ = 0;
  int max_depth_;
};

template <class T>
Out write(Writer& w, const T& value);

// Non-negative integers are kept unsigned, as a parsed text keeps them.
JsonValue integer(std::int64_t x) {
  if (x < 0) return JsonValue(x);
  return JsonValue(static_cast<std::uint64_t>(x));
}

Out write_value(Writer&, double x) {
  if (!std::isfinite(x)) return JsonValue(nullptr);
  return JsonValue(x);
}
Out write_value(Writer&, std::uint16_t x) { return JsonValue(std::uint64_t{x}); }
Out write_value(Writer&, std::uint32_t x) { return JsonValue(std::uint64_t{x}); }
Out write_value(Writer&, std::int32_t x) { return integer(x); }
Out write_value(Writer&, bool b) { return JsonValue(b); }
Out write_value(Writer&, const std::string& s) { return JsonValue(s); }
Out write_value(Writer&, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return fail("U+{:04X} is not a character", static_cast<std::uint32_t>(c));
  std::string s;
  append_utf8(s, c);
  return JsonValue(std::move(s));
}
Out write_value(Writer&, const Bytes& bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    s.push_back(HEX[b >> 4]);
    s.push_back(HEX[b & 15]);
  }
  return JsonValue(std::move(s));
}

template <class T>
Out write_list(Writer& w, std::span<const T> list) {
  ZIZ_TRY(w.enter());
  JsonArray a;
  a.reserve(list.size());
  for (const auto& e : list) a.push_back(ZIZ_TRY(write(w, e)));
  w.leave();
  return JsonValue(std::move(a));
}
template <class T>
Out write_value(Writer& w, const std::vector<T>& list) {
  return write_list(w, std::span<const T>(list));
}
// Only fields that are never left out reach here absent.
template <class T>
Out write_value(Writer& w, const std::optional<T>& v) {
  if (!v) return JsonValue(nullptr);
  return write(w, *v);
}
template <class T>
Out write_value(Writer& w, const script::Box<T>& b) {
  return write(w, *b);
}

template <class M>
bool holds_nothing(const M& m) {
  if constexpr (requires { m.has_value(); }) return !m.has_value();
  else if constexpr (std::is_same_v<M, bool>) return !m;
  else if constexpr (requires { m.empty(); }) return m.empty();
  else return false;
}

template <class S>
Result<void> write_fields(Writer& w, const S& s, JsonObject& o) {
  Result<void> st;
  std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& field) {
          if (!st) return;
          const auto& m = s.*(field.member);
          if (field.presence == Presence::OmitEmpty && holds_nothing(m)) return;
          auto v = write(w, m);
          if (!v) {
            st = std::unexpected(std::move(v).error());
            return;
          }
          o.push_back(JsonMember{std::string(field.key), std::move(*v)});
        };
        (one(f), ...);
        (void)one;  // variants without fields
      },
      Record<S>::FIELDS);
  return st;
}

template <class T>
Out write(Writer& w, const T& value) {
  if constexpr (IsRecord<T>) {
    ZIZ_TRY(w.enter());
    JsonObject o;
    ZIZ_TRY(write_fields(w, value, o));
    w.leave();
    return JsonValue(std::move(o));
  } else if constexpr (IsTagged<T>) {
    ZIZ_TRY(w.enter());
    JsonObject o;
    o.push_back(JsonMember{std::string(Tagged<T>::TAG), JsonValue(std::string(Tagged<T>::NAMES[value.v.index()].json))});
    ZIZ_TRY(std::visit([&](const auto& alt) { return write_fields(w, alt, o); }, value.v));
    w.leave();
    return JsonValue(std::move(o));
  } else if constexpr (IsContent<T>) {
    ZIZ_TRY(w.enter());
    JsonObject o;
    o.push_back(JsonMember{std::string(Content<T>::TAG),
                           JsonValue(std::string(Content<T>::NAMES[value.v.index()].json))});
    auto content = ZIZ_TRY(std::visit([&](const auto& alt) { return write(w, alt.value); }, value.v));
    o.push_back(JsonMember{std::string(Content<T>::CONTENT), std::move(content)});
    w.leave();
    return JsonValue(std::move(o));
  } else if constexpr (IsEnum<T>) {
    return JsonValue(std::string(Enum<T>::NAMES[static_cast<std::size_t>(value)].json));
  } else {
    return write_value(w, value);
  }
}

template <class T>
Out write_root(const T& value) {
  // Blocks and units are written to be searched, never read back whole.
  constexpr bool SEARCHED = std::is_same_v<T, EventBlock> || std::is_same_v<T, ScriptUnit>;
  Writer w(SEARCHED ? IR_UNIT_VALUE_MAX_DEPTH : IR_VALUE_MAX_DEPTH);
  return write(w, value);
}

}  // namespace

template <class T>
Result<JsonValue> ir_to_value(const T& value) {
  return write_root(value);
}

#define ZIZ_IR_VALUE_TYPE(T) template Result<JsonValue> ir_to_value<T>(const T&);
ZIZ_IR_JSON_TYPES(ZIZ_IR_VALUE_TYPE)
ZIZ_IR_JSON_BLOCK_TYPES(ZIZ_IR_VALUE_TYPE)
#undef ZIZ_IR_VALUE_TYPE

Result<JsonValue> xexpr_to_value(const XExpr& expr) { return write_root(expr); }

Result<JsonValue> stmts_to_value(std::span<const Stmt> stmts) {
  Writer w;
  return write_list(w, stmts);
}

Result<JsonValue> tokens_to_value(std::span<const Token> tokens) {
  Writer w;
  return write_list(w, tokens);
}

Result<JsonValue> var_ref_to_value(const VarRef& var) { return write_root(var); }

Result<JsonValue> args_to_value(std::span<const Arg> args) {
  Writer w;
  return write_list(w, args);
}

Result<JsonValue> block_to_value(const EventBlock& block) { return write_root(block); }

Result<JsonValue> script_unit_to_value(const ScriptUnit& unit) { return write_root(unit); }

Result<JsonValue> script_unit_to_value(const snap::CompiledScript& script) {
  return write_root(script.body);
}

}  // namespace ziz::game
