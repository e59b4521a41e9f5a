#pragma once
// The IR's JSON text written from the shape tables, key by key, into a sink:
// the caller's string (the IR's own text) or the game-state file's buffer.
// Both write the same keys, key order and layout; the sink decides how a
// float and a text are written and which of them it refuses:
//
//   void byte(char);  void bytes(std::string_view);
//   void u64(std::uint64_t);  void i64(std::int64_t);
//   // Each writes its value, or gives why it has no form in this sink.
//   std::optional<std::string> f64(double);
//   std::optional<std::string> text(std::string_view);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/ir/json_schema.hpp"

namespace ziz::script::json_schema {

template <class Sink>
class IrJsonWriter {
 public:
  // `depth` counts the arrays and objects already open around the value.
  IrJsonWriter(Sink& sink, int depth) : sink_(sink), depth_(depth) {}

  template <class T>
  void write(const T& value) {
    if constexpr (IsRecord<T>) {
      if (!open('{')) return;
      write_fields(value, true);
      close('}');
    } else if constexpr (IsTagged<T>) {
      if (!open('{')) return;
      key(Tagged<T>::TAG);
      name(Tagged<T>::NAMES[value.v.index()].json);
      std::visit([&](const auto& alt) { write_fields(alt, false); }, value.v);
      close('}');
    } else if constexpr (IsContent<T>) {
      if (!open('{')) return;
      key(Content<T>::TAG);
      name(Content<T>::NAMES[value.v.index()].json);
      sink_.byte(',');
      key(Content<T>::CONTENT);
      std::visit([&](const auto& alt) { write(alt.value); }, value.v);
      close('}');
    } else if constexpr (IsEnum<T>) {
      name(Enum<T>::NAMES[static_cast<std::size_t>(value)].json);
    } else {
      write_value(value);
    }
  }

  // A list of values, as `std::vector`s are written.
  template <class List>
  void write_list(const List& list) {
    if (!open('[')) return;
    bool first = true;
    for (const auto& e : list) {
      if (!first) sink_.byte(',');
      first = false;
      write(e);
    }
    close(']');
  }

  // The first refusal, if any; nothing is written after it.
  const std::string& refusal() const { return error_; }
  Result<void> result() {
    if (error_.empty()) return {};
    return fail_text(std::move(error_));
  }

 private:
  // Opens an array or object; false once the text would nest too deep, or
  // once anything has been refused (the rest is then not written).
  bool open(char c) {
    if (!error_.empty()) return false;
    if (++depth_ > JSON_MAX_DEPTH) {
      refuse(fmt::format("nesting deeper than {} levels", JSON_MAX_DEPTH));
      return false;
    }
    sink_.byte(c);
    return true;
  }
  void close(char c) {
    --depth_;
    sink_.byte(c);
  }
  void refuse(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }
  void refuse(std::optional<std::string> message) {
    if (message) refuse(std::move(*message));
  }
  // `"key":` — the IR's keys are snake_case words, nothing to escape.
  void key(std::string_view k) {
    sink_.byte('"');
    sink_.bytes(k);
    sink_.bytes("\":");
  }
  void name(std::string_view n) {
    sink_.byte('"');
    sink_.bytes(n);
    sink_.byte('"');
  }

  void write_value(double x) { refuse(sink_.f64(x)); }
  void write_value(std::uint16_t x) { sink_.u64(x); }
  void write_value(std::uint32_t x) { sink_.u64(x); }
  void write_value(std::int32_t x) { sink_.i64(x); }
  void write_value(bool b) { sink_.bytes(b ? "true" : "false"); }
  void write_value(const std::string& s) { refuse(sink_.text(s)); }
  void write_value(char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      refuse(fmt::format("U+{:04X} is not a character", static_cast<std::uint32_t>(c)));
      return;
    }
    std::string s;
    append_utf8(s, c);
    refuse(sink_.text(s));
  }
  void write_value(const Bytes& bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    sink_.byte('"');
    for (auto b : bytes) {
      const char pair[2] = {HEX[b >> 4], HEX[b & 15]};
      sink_.bytes(std::string_view(pair, 2));
    }
    sink_.byte('"');
  }
  template <class T>
  void write_value(const std::vector<T>& list) {
    write_list(list);
  }
  template <class T>
  void write_value(const std::optional<T>& v) {
    if (v) write(*v);
    else sink_.bytes("null");
  }
  template <class T>
  void write_value(const Box<T>& b) {
    write(*b);
  }

  template <class M>
  static bool holds_nothing(const M& m) {
    if constexpr (requires { m.has_value(); }) return !m.has_value();
    else if constexpr (std::is_same_v<M, bool>) return !m;
    else if constexpr (requires { m.empty(); }) return m.empty();
    else return false;
  }

  // The fields of a record or variant; `first` when nothing precedes them in
  // the object.
  template <class S>
  void write_fields(const S& s, bool first) {
    std::apply(
        [&](const auto&... f) {
          auto one = [&](const auto& field) {
            const auto& m = s.*(field.member);
            if (field.presence == Presence::OmitEmpty && holds_nothing(m)) return;
            if (!first) sink_.byte(',');
            first = false;
            key(field.key);
            write(m);
          };
          (one(f), ...);
          (void)one;  // variants without fields
        },
        Record<S>::FIELDS);
  }

  Sink& sink_;
  int depth_;
  std::string error_;
};

}  // namespace ziz::script::json_schema
