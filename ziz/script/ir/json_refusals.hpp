/*
 * Builds the errors that a reader of value trees returns, each as one sentence ready to hand back.
 * The told overloads describe the value that was found, type_text and length_text describe what
 * was wanted from the Record tables, and the other builders join such phrases through fail. No
 * position in the text is known here: TextReader in json_read.cpp appends the place to the
 * finished message.
 */
#pragma once
// The refusals of the IR readers that work on value trees, in the serde
// wording the IR's readers have always produced: the script library's JSON
// form and the game library's IR value form share them. The two tell a
// null apart ("null" and "unit value"), so the word is the caller's.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/base/result.hpp"
#include "ziz/script/ir/json_schema.hpp"

namespace ziz::script::ir_refusal {

// How a refused value is told: "integer `5`", "string \"a\"", "map" ...
inline std::string told(const JsonValue& v, std::string_view null_word) {
  return v.visit(
      [&]<class T>(const T& x) -> std::string {
        // The tests are exact type matches, so a bool is never told as an integer. The last branch
        // takes whatever alternative is left, and a new one in JsonValue would be told as a map
        // until it gets a branch.
        if constexpr (std::is_same_v<T, std::nullptr_t>) return std::string(null_word);
        else if constexpr (std::is_same_v<T, bool>) return fmt::format("boolean `{}`", x);
        else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::int64_t>)
          return fmt::format("integer `{}`", x);
        else if constexpr (std::is_same_v<T, double>) {
          std::string s;
          json_append_double(s, x);
          return fmt::format("floating point `{}`", s);
        } else if constexpr (std::is_same_v<T, JsonString>) {
          std::string s = "string ";
          json_append_string(s, x);
          return s;
        } else if constexpr (std::is_same_v<T, JsonArray>) return "sequence";
        else return "map";
      });
}

// The same words as for a JsonValue, since the templates below choose between the two by argument
// type and their messages must not differ.
inline std::string told(const JsonNode& v, std::string_view null_word) {
  switch (v.kind()) {
    case JsonKind::null: return std::string(null_word);
    case JsonKind::boolean: return fmt::format("boolean `{}`", v.boolean());
    case JsonKind::uint: return fmt::format("integer `{}`", v.uint());
    case JsonKind::sint: return fmt::format("integer `{}`", v.sint());
    case JsonKind::real: {
      std::string s;
      json_append_double(s, v.real());
      return fmt::format("floating point `{}`", s);
    }
    case JsonKind::string: {
      std::string s = "string ";
      json_append_string(s, v.string());
      return s;
    }
    case JsonKind::array: return "sequence";
    // Leaves the switch for the return below it, which gives every path a value without a default
    // label.
    case JsonKind::object: break;
  }
  return "map";
}

template <class Tree>
std::unexpected<Error> invalid_type(const Tree& v, std::string_view expected, std::string_view null_word) {
  return fail("invalid type: {}, expected {}", told(v, null_word), expected);
}
template <class Tree>
std::unexpected<Error> invalid_value(const Tree& v, std::string_view expected, std::string_view null_word) {
  return fail("invalid value: {}, expected {}", told(v, null_word), expected);
}
// `n` is the number of elements that were there. TextReader::head passes the index of the first
// one missing, which is the same number: a one-element head gives "invalid length 1, expected
// struct XForEach with 2 elements".
inline std::unexpected<Error> invalid_length(std::size_t n, std::string_view expected) {
  return fail("invalid length {}, expected {}", n, expected);
}
inline std::unexpected<Error> missing_field(std::string_view key) { return fail("missing field `{}`", key); }
inline std::unexpected<Error> duplicate_field(std::string_view key) { return fail("duplicate field `{}`", key); }

// "`a`", "`a` or `b`", or "one of `a`, `b`, `c`".
template <std::size_t N>
std::unexpected<Error> unknown_variant(std::string_view name, const std::array<VariantName, N>& names) {
  std::string list;
  if constexpr (N == 1) {
    list = fmt::format("`{}`", names[0].json);
  } else if constexpr (N == 2) {
    list = fmt::format("`{}` or `{}`", names[0].json, names[1].json);
  } else {
    list = "one of ";
    for (std::size_t i = 0; i < N; ++i) {
      if (i) list += ", ";
      list += fmt::format("`{}`", names[i].json);
    }
  }
  return fail("unknown variant `{}`, expected {}", name, list);
}

// An exact, case-sensitive search from the front, so the first of two equal names would win. The
// result is a position in `names`, and a name that is not there gives nullopt rather than an
// error.
template <std::size_t N>
std::optional<std::size_t> find_name(std::string_view name, const std::array<VariantName, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i].json == name) return i;
  return std::nullopt;
}

inline std::string elements_in_sequence(std::size_t n) {
  return fmt::format("{} element{} in sequence", n, n == 1 ? "" : "s");
}

// VarRef gives "struct VarRef", XExpr::Num "struct variant XExpr::Num", and Stmt::Break, which has
// no fields, "unit variant Stmt::Break".
template <class S>
std::string type_text() {
  using json_schema::Record;
  constexpr auto n = std::tuple_size_v<decltype(Record<S>::FIELDS)>;
  if constexpr (!Record<S>::VARIANT) return fmt::format("struct {}", Record<S>::NAME);
  else if constexpr (n == 0) return fmt::format("unit variant {}", Record<S>::NAME);
  else return fmt::format("struct variant {}", Record<S>::NAME);
}
// Counts all the fields, optional ones too: XExpr::Lambda is told "with 4 elements" and XExpr::Ref
// "with 1 element".
template <class S>
std::string length_text() {
  using json_schema::Record;
  constexpr auto n = std::tuple_size_v<decltype(Record<S>::FIELDS)>;
  return fmt::format("{} with {} element{}", type_text<S>(), n, n == 1 ? "" : "s");
}

}  // namespace ziz::script::ir_refusal
