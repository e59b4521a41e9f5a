#pragma once
// The script extender's value, and the stored value of the game's own script
// variables that the host keeps.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace ziz::script {

using FormId = std::uint32_t;

// A number, a reference (0 the null reference), a text, or an array id
// (0 names no array).
struct ScriptValue {
  struct Num { double value; friend bool operator==(const Num&, const Num&) = default; };
  struct Ref { FormId id = 0; friend bool operator==(const Ref&, const Ref&) = default; };
  struct Str { std::string text; friend bool operator==(const Str&, const Str&) = default; };
  struct Array { std::uint32_t id = 0; friend bool operator==(const Array&, const Array&) = default; };
  using V = std::variant<Num, Ref, Str, Array>;
  V v;

  ScriptValue() = default;
  ScriptValue(Num x) : v(x) {}             // NOLINT
  ScriptValue(Ref x) : v(x) {}             // NOLINT
  ScriptValue(Str x) : v(std::move(x)) {}  // NOLINT
  ScriptValue(Array x) : v(x) {}           // NOLINT

  static ScriptValue num(double x) { return Num{x}; }
  static ScriptValue ref(FormId id) { return Ref{id}; }
  static ScriptValue str(std::string s) { return Str{std::move(s)}; }
  static ScriptValue array(std::uint32_t id) { return Array{id}; }

  bool is_num() const { return std::holds_alternative<Num>(v); }
  bool is_ref() const { return std::holds_alternative<Ref>(v); }
  bool is_str() const { return std::holds_alternative<Str>(v); }
  bool is_array() const { return std::holds_alternative<Array>(v); }
  const Num* as_num() const { return std::get_if<Num>(&v); }
  const Ref* as_ref() const { return std::get_if<Ref>(&v); }
  const Str* as_str() const { return std::get_if<Str>(&v); }
  const Array* as_array() const { return std::get_if<Array>(&v); }

  friend bool operator==(const ScriptValue&, const ScriptValue&) = default;
};

// The stored form of a game script variable: a number or a reference.
struct Value {
  enum Tag : std::uint32_t { Number = 0, Reference = 1 };
  std::uint32_t tag = Number;
  FormId form_id = 0;
  double number = 0;

  static Value num(double x) { return Value{Number, 0, x}; }
  static Value ref(FormId id) { return Value{Reference, id, 0}; }
  bool is_ref() const { return tag == Reference; }
  friend bool operator==(const Value&, const Value&) = default;
};

// A number as an integer script variable stores it: truncated toward zero
// inside [-2^31, 2^31), -2^31 for anything else (NaN included).
inline double script_integer(double x) {
  if (!(x >= -2147483648.0 && x < 2147483648.0)) return -2147483648.0;
  return std::trunc(x);
}

// What an integer variable keeps of a written value: a reference counts
// by its form id.
inline Value integer_value(const Value& v) {
  return Value::num(script_integer(v.is_ref() ? static_cast<double>(v.form_id) : v.number));
}

}  // namespace ziz::script
