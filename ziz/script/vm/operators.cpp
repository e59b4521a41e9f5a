#include "ziz/script/vm/operators.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"

namespace ziz::script {

std::vector<std::size_t> char_starts(std::string_view text) {
  std::vector<std::size_t> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    out.push_back(pos);
    std::size_t at = pos;
    if (!next_utf8(text, at)) at = pos + 1;
    pos = at;
  }
  out.push_back(text.size());
  return out;
}

std::u32string to_chars32(std::string_view text) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    auto cp = next_utf8(text, at);
    if (!cp) {
      out.push_back(static_cast<unsigned char>(text[pos]));
      at = pos + 1;
    } else {
      out.push_back(*cp);
    }
    pos = at;
  }
  return out;
}

std::string from_chars32(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) append_utf8(out, c);
  return out;
}

VmResult<double> value_to_number(const ScriptValue& v) {
  if (const auto* n = v.as_num()) return n->value;
  if (const auto* r = v.as_ref()) return static_cast<double>(r->id);
  if (const auto* a = v.as_array()) return static_cast<double>(a->id);
  return vm_fail(VmError::message(STRING_FOR_NUMBER));
}

namespace {

std::string_view op_name(XOp op) { return variant_name(op, XOP_NAMES); }

VmResult<ScriptValue> text_operator(XOp op, std::string l, std::string r) {
  if (op == XOp::Add) return ScriptValue::str(std::move(l) + r);
  std::string a = unicode_lowercase(l), b = unicode_lowercase(r);
  int c = std::string_view(a).compare(b);
  switch (op) {
    case XOp::Eq: return ScriptValue::num(c == 0);
    case XOp::Ne: return ScriptValue::num(c != 0);
    case XOp::Gt: return ScriptValue::num(c > 0);
    case XOp::Lt: return ScriptValue::num(c < 0);
    case XOp::Ge: return ScriptValue::num(c >= 0);
    case XOp::Le: return ScriptValue::num(c <= 0);
    default: return vm_fail(VmError::message(fmt::format("{} on strings", op_name(op))));
  }
}


}  // namespace

VmResult<ScriptValue> number_operator(XOp op, double l, double r) {
  if (double x = 0; number_operation_into(op, l, r, x)) return ScriptValue::num(x);
  if ((op == XOp::Div || op == XOp::Mod) && r == 0) return vm_fail(VmError::message("division by zero"));
  return vm_fail(VmError::not_built("slices and pairs of numbers"));
}

VmResult<ScriptValue> apply_operator(XOp op, ScriptValue left, ScriptValue right) {
  if (left.is_str() && right.is_str())
    return text_operator(op, std::move(std::get<ScriptValue::Str>(left.v).text),
                         std::move(std::get<ScriptValue::Str>(right.v).text));
  if (left.is_str() || right.is_str())
    return vm_fail(VmError::message(fmt::format("{} of a string and a number (use $ or #)", op_name(op))));
  return number_operator(op, *value_to_number(left), *value_to_number(right));
}

double literal_value(std::string_view text, double stored) {
  std::size_t i = !text.empty() && text[0] == '+' ? 1 : 0;
  const bool plus = i == 1;
  if (i == text.size()) return stored;
  std::uint64_t v = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return stored;  // a '.', an exponent or anything else keeps the stored number
    if (v > (UINT64_MAX - static_cast<unsigned>(c - '0')) / 10) overflow = true;
    else v = v * 10 + static_cast<unsigned>(c - '0');
  }
  constexpr std::uint64_t CAP = 2147483647;
  if (overflow) return plus ? stored : static_cast<double>(CAP);
  return static_cast<double>(v > CAP ? CAP : v);
}

std::optional<double> hex_text_to_number(std::string_view t) {
  std::uint64_t v = 0;
  std::size_t n = 0;
  for (; n < t.size(); ++n) {
    char c = t[n];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else break;
    if (v > (static_cast<std::uint64_t>(INT64_MAX) - d) / 16) return std::nullopt;
    v = v * 16 + d;
  }
  if (n == 0) return std::nullopt;
  return static_cast<double>(static_cast<std::int64_t>(v));
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The longest decimal number at the start of a text, in its parts: an
// optional sign, integer digits, a point and fraction digits, an exponent.
// Every prefix that ends on one of its digits (or on the point after
// integer digits) reads completely as a number too.
struct DecimalParts {
  std::size_t int_begin = 0, int_end = 0;    // the integer digits
  bool point = false;
  std::size_t frac_begin = 0, frac_end = 0;  // the fraction digits, past the point
  std::size_t exp_begin = 0, exp_end = 0;    // the exponent's digits
  bool exp_negative = false;
  bool digits = false;                       // integer or fraction digits at all
};

DecimalParts decimal_parts(std::string_view t) {
  DecimalParts d;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  d.int_begin = i;
  while (i < t.size() && is_digit(t[i])) ++i;
  d.int_end = i;
  d.frac_begin = d.frac_end = i;
  if (i < t.size() && t[i] == '.') {
    d.point = true;
    d.frac_begin = ++i;
    while (i < t.size() && is_digit(t[i])) ++i;
    d.frac_end = i;
  }
  d.digits = d.int_end > d.int_begin || d.frac_end > d.frac_begin;
  d.exp_begin = d.exp_end = i;
  if (d.digits && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) d.exp_negative = t[j++] == '-';
    d.exp_begin = d.exp_end = j;
    while (d.exp_end < t.size() && is_digit(t[d.exp_end])) ++d.exp_end;
  }
  return d;
}

// Every prefix read here is in the decimal form, so it always reads.
double read_prefix(std::string_view t, std::size_t end) { return parse_decimal<double>(t.substr(0, end)).value_or(0); }

// The value's decimal order D (it lies in [10^D, 10^(D+1))) tells most
// prefixes apart without reading them: from D 309 on a number is past the
// largest double, up to D 307 it is below it; only D 308 must be read.
enum class Range : std::uint8_t { Finite, Infinite, Read };
Range range_of(std::int64_t order) {
  if (order >= 309) return Range::Infinite;
  if (order <= 307) return Range::Finite;
  return Range::Read;
}

}  // namespace

std::optional<double> text_to_number(std::string_view text) {
  std::u32string chars = to_chars32(text);
  std::size_t b = 0, e = chars.size();
  while (b < e && is_white_space(chars[b])) ++b;
  while (e > b && is_white_space(chars[e - 1])) --e;
  if (b == e) return std::nullopt;
  std::string t = from_chars32(std::u32string_view(chars).substr(b, e - b));
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return hex_text_to_number(std::string_view(t).substr(2));
  // The longest prefix that reads completely and finitely. Prefixes are
  // judged by their order of magnitude, so that a long run of digits is
  // read a few times, not once for every shorter prefix.
  const DecimalParts d = decimal_parts(t);
  if (!d.digits) return std::nullopt;
  auto first_nonzero = [&](std::size_t from, std::size_t to) {
    while (from < to && t[from] == '0') ++from;
    return from;
  };
  const std::size_t int_lead = first_nonzero(d.int_begin, d.int_end);
  const std::size_t frac_lead = first_nonzero(d.frac_begin, d.frac_end);
  const bool zero = int_lead == d.int_end && frac_lead == d.frac_end;
  // The order of the whole mantissa, integer digits and fraction.
  const std::int64_t mantissa_order = int_lead < d.int_end
                                          ? static_cast<std::int64_t>(d.int_end - int_lead) - 1
                                          : -static_cast<std::int64_t>(frac_lead - d.frac_begin) - 1;

  // Prefixes that end in the exponent, longest first: their exponents, held
  // past the orders any mantissa here can reach.
  constexpr std::int64_t EXPONENT_HELD = 1'000'000;
  std::vector<std::int64_t> exponents(d.exp_end - d.exp_begin + 1, 0);
  for (std::size_t k = d.exp_begin; k < d.exp_end; ++k) {
    const std::size_t n = k - d.exp_begin;
    exponents[n + 1] = std::min(EXPONENT_HELD, exponents[n] * 10 + (t[k] - '0'));
  }
  std::optional<std::int64_t> read_infinite;  // the exponent last read past the largest double
  for (std::size_t k = d.exp_end; k > d.exp_begin; --k) {
    const std::int64_t exponent = d.exp_negative ? -exponents[k - d.exp_begin] : exponents[k - d.exp_begin];
    const Range r = zero ? Range::Finite : range_of(mantissa_order + exponent);
    if (r == Range::Infinite || (r == Range::Read && read_infinite == exponent)) continue;
    const double v = read_prefix(t, k);
    if (std::isfinite(v)) return v;
    read_infinite = exponent;
  }
  // Prefixes that end in the fraction, or on the point: finite exactly when
  // the integer part is, since the largest double's bound is a whole number.
  if (d.point) {
    const Range r = range_of(static_cast<std::int64_t>(d.int_end - int_lead) - 1);
    if (r == Range::Finite || (r == Range::Read && std::isfinite(read_prefix(t, d.int_end))))
      return read_prefix(t, d.frac_end);
  }
  // Prefixes that end in the integer digits: the longer, the larger.
  for (std::size_t k = d.int_end; k > d.int_begin; --k) {
    const Range r = k <= int_lead ? Range::Finite : range_of(static_cast<std::int64_t>(k - int_lead) - 1);
    if (r == Range::Infinite) continue;
    const double v = read_prefix(t, k);
    if (std::isfinite(v)) return v;
  }
  return std::nullopt;
}

namespace {

// The bytes of the character at `p` as `next_utf8` reads it: a whole valid
// sequence (no overlong form, no surrogate, nothing past U+10FFFF), or else
// the one byte alone. Inline, as the cap walks every character of a full text.
std::size_t char_bytes(const unsigned char* p, std::size_t left) {
  const unsigned b0 = p[0];
  auto cont = [&](std::size_t i) { return (p[i] & 0xC0u) == 0x80u; };
  if (b0 < 0xC2) return 1;  // ASCII, a lone continuation byte, or an overlong lead
  if (b0 < 0xE0) return left >= 2 && cont(1) ? 2 : 1;
  if (b0 < 0xF0) {
    if (left < 3 || !cont(1) || !cont(2)) return 1;
    const unsigned cp = ((b0 & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 1;
  }
  if (b0 < 0xF8) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 1;
    const unsigned cp = ((b0 & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 1;
  }
  return 1;
}

}  // namespace

std::size_t capped_size(std::string_view text) {
  if (text.size() <= TEXT_CAP) return text.size();
  // Characters as `char_starts` reads them, up to the cap only; ASCII eight
  // bytes at a time.
  constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t pos = 0, chars = 0;
  auto one = [&] {
    pos += p[pos] < 0x80 ? 1 : char_bytes(p + pos, n - pos);
    ++chars;
  };
  while (chars < TEXT_CAP && pos < n) {
    if (pos + 8 > n || TEXT_CAP - chars < 8) {
      one();
      continue;
    }
    std::uint64_t word = 0;
    std::memcpy(&word, p + pos, 8);
    if ((word & HIGH_BITS) == 0) {
      pos += 8;
      chars += 8;
      continue;
    }
    if constexpr (std::endian::native == std::endian::little) {
      // ASCII and whole two-byte sequences (a lead C2..DF, then its
      // continuation byte): as many characters as bytes that continue none.
      const std::uint64_t high = word & HIGH_BITS;
      const std::uint64_t bit6 = (word << 1) & HIGH_BITS, bit5 = (word << 2) & HIGH_BITS;
      const std::uint64_t cont = high & ~bit6;
      std::uint64_t lead = high & bit6;
      // C0 and C1 begin overlong forms: nothing in bits 1 to 4.
      const std::uint64_t long_enough = ((word & 0x1E1E1E1E1E1E1E1Eu) + 0x7F7F7F7F7F7F7F7Fu) & HIGH_BITS;
      std::size_t len = 8;
      constexpr std::uint64_t LAST = 0x80ull << 56;
      if (lead & LAST) {
        len = 7;  // its continuation byte is in the next eight
        lead &= ~LAST;
      }
      if ((lead & bit5) == 0 && (lead & ~long_enough) == 0 && cont == lead << 8) {
        const std::size_t taken = len - static_cast<std::size_t>(std::popcount(cont));
        if (TEXT_CAP - chars >= taken) {
          pos += len;
          chars += taken;
          continue;
        }
      }
    }
    // Eight bytes with one that is no ASCII: their characters one by one.
    for (const std::size_t end = pos + 8; pos < end && chars < TEXT_CAP;) one();
  }
  return pos;
}

std::string cap_text(std::string text) {
  text.resize(capped_size(text));
  return text;
}

bool values_equal_loose(const ScriptValue& a, const ScriptValue& b) {
  if (a.v.index() != b.v.index()) return false;
  if (const auto* n = a.as_num()) return n->value == b.as_num()->value;
  if (const auto* s = a.as_str()) return unicode_lowercase(s->text) == unicode_lowercase(b.as_str()->text);
  if (const auto* r = a.as_ref()) return r->id == b.as_ref()->id;
  return a.as_array()->id == b.as_array()->id;
}

namespace {

char32_t fold_one(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  CaseMapping m = full_lowercase(c);
  return m.size == 1 ? m.front() : c;
}

}  // namespace

CharSearch::CharSearch(std::u32string_view haystack, std::u32string_view needle, bool case_sensitive)
    : hay_(haystack), needle_(needle), border_(needle.size(), 0) {
  if (!case_sensitive) {
    for (char32_t& c : hay_) c = fold_one(c);
    for (char32_t& c : needle_) c = fold_one(c);
  }
  for (std::size_t k = 1, b = 0; k < needle_.size(); ++k) {
    while (b > 0 && needle_[k] != needle_[b]) b = border_[b - 1];
    if (needle_[k] == needle_[b]) ++b;
    border_[k] = b;
  }
}

std::optional<std::size_t> CharSearch::next(std::size_t start) const {
  if (needle_.empty()) return start <= hay_.size() ? std::optional<std::size_t>(start) : std::nullopt;
  // The leftmost match at or after `start`, in one walk (Knuth, Morris, Pratt).
  std::size_t matched = 0;
  for (std::size_t p = start; p < hay_.size(); ++p) {
    while (matched > 0 && hay_[p] != needle_[matched]) matched = border_[matched - 1];
    if (hay_[p] == needle_[matched]) ++matched;
    if (matched == needle_.size()) return p + 1 - needle_.size();
  }
  return std::nullopt;
}

std::optional<std::size_t> find_chars(std::u32string_view hay, std::u32string_view needle, std::size_t start,
                                      bool case_sensitive) {
  if (needle.empty()) return start <= hay.size() ? std::optional<std::size_t>(start) : std::nullopt;
  if (needle.size() > hay.size() || start >= hay.size()) return std::nullopt;
  return CharSearch(hay.substr(start), needle, case_sensitive).next(0).transform([&](std::size_t p) {
    return p + start;
  });
}

}  // namespace ziz::script
