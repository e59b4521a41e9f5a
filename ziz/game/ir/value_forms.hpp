#pragma once
// The value trees of the IR as the shared shape tables write and read them:
// the writer that builds a tree, counting its levels, and the owning tree
// as the shared tree reader walks it.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/ir/value.hpp"
#include "ziz/script/ir/json_schema.hpp"
#include "ziz/script/ir/json_tree_reader.hpp"

namespace ziz::game::ir_value {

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
inline JsonValue integer(std::int64_t x) {
  if (x < 0) return JsonValue(x);
  return JsonValue(static_cast<std::uint64_t>(x));
}

inline Out write_value(Writer&, double x) {
  if (!std::isfinite(x)) return JsonValue(nullptr);
  return JsonValue(x);
}
inline Out write_value(Writer&, std::uint16_t x) { return JsonValue(std::uint64_t{x}); }
inline Out write_value(Writer&, std::uint32_t x) { return JsonValue(std::uint64_t{x}); }
inline Out write_value(Writer&, std::int32_t x) { return integer(x); }
inline Out write_value(Writer&, bool b) { return JsonValue(b); }
inline Out write_value(Writer&, const std::string& s) { return JsonValue(s); }
inline Out write_value(Writer&, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return fail("U+{:04X} is not a character", static_cast<std::uint32_t>(c));
  std::string s;
  append_utf8(s, c);
  return JsonValue(std::move(s));
}
inline Out write_value(Writer&, const Bytes& bytes) {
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

}  // namespace ziz::game::ir_value
