#pragma once
// The two-operand operators of extender expressions and the small value
// conversions that the evaluator and the built-ins share.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::script {

inline constexpr std::size_t TEXT_CAP = 16384;  // characters

VmResult<ScriptValue> apply_operator(XOp op, ScriptValue left, ScriptValue right);
// The same for two numbers (references and arrays count by their ids).
VmResult<ScriptValue> number_operator(XOp op, double left, double right);
// Its answer when it has one: none for a division by zero and for the
// operators that take no two numbers (slices, pairs, subscripts). Inline,
// and written through `out`, since loops do little else.
inline bool number_operation_into(XOp op, double l, double r, double& out);
inline std::optional<double> number_operation(XOp op, double left, double right) {
  if (double x = 0; number_operation_into(op, left, right, x)) return x;
  return std::nullopt;
}

// A number literal: whole decimal literals read from their text (capped at
// 2147483647), anything else keeps the stored number.
double literal_value(std::string_view text, double stored);

// Decimal (the longest finite prefix) or "0x" hexadecimal; none when no
// number begins the trimmed text.
std::optional<double> text_to_number(std::string_view text);
std::optional<double> hex_text_to_number(std::string_view digits);

// At most TEXT_CAP characters.
std::string cap_text(std::string text);
// The bytes of the text's first TEXT_CAP characters: all of a shorter text.
std::size_t capped_size(std::string_view text);

// Equality of the array searches: kinds must match; texts without case.
bool values_equal_loose(const ScriptValue& a, const ScriptValue& b);

// The first occurrence of `needle` at or after `start`; without case the
// characters are folded (ASCII, the Latin-1 capitals, else the one-character
// Unicode lower case).
std::optional<std::size_t> find_chars(std::u32string_view haystack, std::u32string_view needle,
                                      std::size_t start, bool case_sensitive);

// `find_chars` over one haystack and needle, again and again: both are
// folded once and the needle's failure table is built once, so each search
// walks the haystack from its start position once, whatever the two hold.
class CharSearch {
 public:
  CharSearch(std::u32string_view haystack, std::u32string_view needle, bool case_sensitive);
  std::optional<std::size_t> next(std::size_t start) const;

 private:
  std::u32string hay_;
  std::u32string needle_;
  std::vector<std::size_t> border_;  // border_[k]: the longest proper border of needle_[0..k]
};

// A number as is, a reference or an array by its id; a text fails.
VmResult<double> value_to_number(const ScriptValue& v);

// Truncates toward zero and saturates to 64 bits; NaN gives 0.
inline std::int64_t to_i64(double x) { return saturate_cast<std::int64_t>(x); }

// A shift by a number: below 1 is none, past 63 is 63.
inline std::int64_t shift_count(double x) {
  std::int64_t n = to_i64(x);
  return n < 1 ? 0 : n > 63 ? 63 : n;
}

inline bool number_operation_into(XOp op, double l, double r, double& out) {
  if ((op == XOp::Div || op == XOp::Mod) && r == 0) return false;
  switch (op) {
    case XOp::Or: out = l != 0 ? l : r; return true;
    case XOp::And: out = l == 0 ? 0 : r; return true;
    case XOp::Eq: out = l == r; return true;
    case XOp::Ne: out = l != r; return true;
    case XOp::Gt: out = l > r; return true;
    case XOp::Lt: out = l < r; return true;
    case XOp::Ge: out = l >= r; return true;
    case XOp::Le: out = l <= r; return true;
    case XOp::Add: out = l + r; return true;
    case XOp::Sub: out = l - r; return true;
    case XOp::Mul: out = l * r; return true;
    case XOp::Div: out = l / r; return true;
    case XOp::Pow: out = std::pow(l, r); return true;
    case XOp::BitOr: out = static_cast<double>(to_i64(l) | to_i64(r)); return true;
    case XOp::BitAnd: out = static_cast<double>(to_i64(l) & to_i64(r)); return true;
    case XOp::Shl:
      out = static_cast<double>(static_cast<std::int64_t>(static_cast<std::uint64_t>(to_i64(l)) << shift_count(r)));
      return true;
    case XOp::Shr: out = static_cast<double>(to_i64(l) >> shift_count(r)); return true;
    case XOp::Mod: {
      std::int64_t a = to_i64(l), b = to_i64(r);
      if (b == 0) out = static_cast<double>(a);
      else if (a == std::numeric_limits<std::int64_t>::min() && b == -1) out = 0.0;
      else out = static_cast<double>(a % b);
      return true;
    }
    case XOp::Slice:
    case XOp::Pair:
    case XOp::Subscript: break;
  }
  return false;
}

// Text as its characters; a byte that is not valid UTF-8 counts as one.
std::u32string to_chars32(std::string_view text);
std::string from_chars32(std::u32string_view chars);
// The byte offsets where each character starts, and the text's length last.
std::vector<std::size_t> char_starts(std::string_view text);

}  // namespace ziz::script
