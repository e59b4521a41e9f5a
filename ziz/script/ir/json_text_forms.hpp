#pragma once
// The IR's own JSON text as the shared reader and writer see it: the arena
// tree of a parsed text that the reader walks, and the caller's string that
// the writer fills.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "ziz/base/json.hpp"
#include "ziz/base/json_tree.hpp"
#include "ziz/base/result.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/ir/json_writer.hpp"

namespace ziz::script::json_schema {

// The arena tree of a parsed text. The parser held it to 127 levels; a null
// is told as "null"; a type with content reads its value as soon as both its
// tag and its value have come, so a value the tag refuses fails before a
// later repeated key, and its tag in an array is a name or a position.
struct TextTree {
  using Node = JsonNode;
  using Member = JsonNodeMember;
  static constexpr std::string_view NULL_WORD = "null";
  static constexpr int MAX_DEPTH = 0;
  static constexpr bool CONTENT_PAIRS_AS_THEY_COME = true;
  static constexpr bool CONTENT_TAG_AS_VARIANT = false;

  static bool is_null(const Node& v) { return v.is_null(); }
  static bool is_bool(const Node& v) { return v.is_bool(); }
  static bool is_uint(const Node& v) { return v.is_uint(); }
  static bool is_sint(const Node& v) { return v.is_sint(); }
  static bool is_real(const Node& v) { return v.is_real(); }
  static bool is_string(const Node& v) { return v.is_string(); }
  static bool is_array(const Node& v) { return v.is_array(); }
  static bool is_object(const Node& v) { return v.is_object(); }
  static bool boolean(const Node& v) { return v.boolean(); }
  static std::uint64_t uint(const Node& v) { return v.uint(); }
  static std::int64_t sint(const Node& v) { return v.sint(); }
  static double real(const Node& v) { return v.real(); }
  static std::string_view string(const Node& v) { return v.string(); }
  static std::span<const Node> elements(const Node& v) { return v.elements(); }
  static std::span<const Member> members(const Node& v) { return v.members(); }
  static std::string_view key(const Member& m) { return m.key; }
  static const Node& value(const Member& m) { return m.value; }
};

// The IR's own text: floats that are not finite and texts that are not
// UTF-8 have no form in it.
struct StringSink {
  std::string& out;

  void byte(char c) { out.push_back(c); }
  void bytes(std::string_view s) { out.append(s); }
  void u64(std::uint64_t x) { json_append_uint(out, x); }
  void i64(std::int64_t x) { json_append_int(out, x); }
  std::optional<std::string> f64(double x) {
    if (!std::isfinite(x)) return fmt::format("a float that is not finite ({}) has no JSON form", x);
    json_append_double(out, x);
    return std::nullopt;
  }
  std::optional<std::string> text(std::string_view s) {
    if (!is_valid_utf8(s)) return "text that is not UTF-8 has no JSON form";
    json_append_string(out, s);
    return std::nullopt;
  }
};

// Writes one whole text; on a refusal the buffer is cut back to where the
// text began.
template <class F>
Result<void> write_whole_text(std::string& out, F&& fill) {
  const std::size_t start = out.size();
  StringSink sink{out};
  IrJsonWriter<StringSink> w(sink, 0);
  fill(w);
  if (!w.refusal().empty()) out.resize(start);
  return w.result();
}

template <class T>
Result<void> write_text(const T& value, std::string& out) {
  return write_whole_text(out, [&](IrJsonWriter<StringSink>& w) { w.write(value); });
}

}  // namespace ziz::script::json_schema
