#pragma once
// JSON as the formats use it: a value tree that keeps numbers as they were
// written (unsigned, signed or float) and object members in text order, a
// repeated key kept as often as it stands; a strict reader with a nesting
// limit; and a compact writer with shortest round-trip floats.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ziz/base/result.hpp"

namespace ziz {

struct JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<JsonMember>;

struct JsonValue {
  // Order of the alternatives: null, bool, non-negative integer, negative
  // integer, float (every number with a fraction or exponent, and integers
  // beyond 64 bits), string, array, object.
  using V = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string,
                         JsonArray, JsonObject>;
  V v;

  // Defined below, once `JsonMember` is complete.
  JsonValue();
  JsonValue(std::nullptr_t);      // NOLINT
  JsonValue(bool b);              // NOLINT
  JsonValue(std::uint64_t u);     // NOLINT
  JsonValue(std::int64_t i);      // NOLINT
  JsonValue(double d);            // NOLINT
  JsonValue(std::string s);       // NOLINT
  JsonValue(const char* s);       // NOLINT
  JsonValue(JsonArray a);         // NOLINT
  JsonValue(JsonObject o);        // NOLINT

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(v); }
  bool is_array() const { return std::holds_alternative<JsonArray>(v); }
  bool is_object() const { return std::holds_alternative<JsonObject>(v); }
  bool is_string() const { return std::holds_alternative<std::string>(v); }
  template <class T>
  const T* get_if() const { return std::get_if<T>(&v); }

  friend bool operator==(const JsonValue&, const JsonValue&);
};

struct JsonMember {
  std::string key;
  JsonValue value;
  friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

inline JsonValue::JsonValue() : v(nullptr) {}
inline JsonValue::JsonValue(std::nullptr_t) : v(nullptr) {}
inline JsonValue::JsonValue(bool b) : v(b) {}
inline JsonValue::JsonValue(std::uint64_t u) : v(u) {}
inline JsonValue::JsonValue(std::int64_t i) : v(i) {}
inline JsonValue::JsonValue(double d) : v(d) {}
inline JsonValue::JsonValue(std::string s) : v(std::move(s)) {}
inline JsonValue::JsonValue(const char* s) : v(std::string(s)) {}
inline JsonValue::JsonValue(JsonArray a) : v(std::move(a)) {}
inline JsonValue::JsonValue(JsonObject o) : v(std::move(o)) {}
inline bool operator==(const JsonValue& a, const JsonValue& b) { return a.v == b.v; }

// Levels of arrays and objects a text may nest; opening one more is refused.
inline constexpr int JSON_MAX_DEPTH = 127;

struct JsonReadOptions {
  int max_depth = JSON_MAX_DEPTH;
};

// Reads one JSON value (RFC 8259): whitespace may stand around it, nothing
// else may follow it. Errors name the place as " at line {} column {}", the
// column counted in bytes.
// The program's readers read text into the arena tree (`parse_json_tree`);
// this owning read is kept for tests, tools and the fuzzer that holds both
// trees to one result.
Result<JsonValue> parse_json(std::string_view text, JsonReadOptions options = {});

// ---- places in a text ----------------------------------------------------------

// " at line {} column {}" for the byte at `offset`: lines from 1, columns in
// bytes from 1.
std::string json_place(std::string_view text, std::size_t offset);
// For a text that `parse_json` accepted: the first byte at or after `at`
// that is not whitespace, and the offset just past the value starting at
// `at`. Readers that work on the tree use them to name where a value stood.
std::size_t json_skip_space(std::string_view text, std::size_t at);
std::size_t json_value_end(std::string_view text, std::size_t at);

// ---- compact writing ---------------------------------------------------------

// A quoted string: quotation mark and backslash escaped, \b \t \n \f \r for
// those controls, \u00xx for the other bytes below 0x20; every other byte,
// UTF-8 included, as it stands.
void json_append_string(std::string& out, std::string_view s);
void json_append_uint(std::string& out, std::uint64_t x);
void json_append_int(std::string& out, std::int64_t x);
// Shortest round-trip digits; plain notation when the first digit's decimal
// exponent is within -5..15 ("100.0", "0.00001"), else "1e+16", "1.25e-7";
// zero is "0.0" or "-0.0". Not finite: "null".
void json_append_double(std::string& out, double x);
// The same for a 32-bit value, from its own shortest digits; plain notation
// for exponents within -6..12.
void json_append_float(std::string& out, float x);

// The compact text of a whole tree. Refuses a tree nested deeper than
// `max_depth`, since the reader would refuse its text.
Result<void> write_json(const JsonValue& value, std::string& out, int max_depth = JSON_MAX_DEPTH);
Result<std::string> to_json_text(const JsonValue& value, int max_depth = JSON_MAX_DEPTH);

}  // namespace ziz
