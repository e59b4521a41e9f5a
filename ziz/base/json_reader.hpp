#pragma once
// The one reader of JSON text (RFC 8259) that every format shares: strict,
// one pass over the bytes, no recursion, nothing after the value but space,
// tab, line feed and carriage return. It reports what it reads to a handler,
// which builds the caller's own value; refusals and their places are the
// reader's, "{description} at line {} column {}", the column counted in
// bytes from 1, naming the byte at fault (the end of the text when it ran
// out).
//
// A handler has:
//   void null();  void boolean(bool);  void string(std::string_view);
//   const char* number(const JsonNumber&);  // nullptr, or why it is refused
//   void begin_array();  void end_array(std::size_t elements);
//   void begin_object(); void key(std::string_view);  void end_object(std::size_t members);
// Texts handed over are views valid for the call only; they are decoded
// (escapes undone) and well-formed UTF-8.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ziz/base/hash.hpp"
#include "ziz/base/result.hpp"

namespace ziz {

// A number as written, checked against the grammar but not yet converted:
// each caller has its own rules for number kinds.
struct JsonNumber {
  std::string_view text;
  bool integral = false;  // no fraction and no exponent
  bool negative = false;
  bool fits = false;           // integral, and its digits' value fits 64 bits
  std::uint64_t magnitude = 0;  // that value, when it fits
};

// The 64-bit float nearest to a number's text. `overflow`: beyond the range
// of floats (the value is an infinity); `underflow`: a nonzero number so
// small that it rounds to zero (the value is that zero).
struct JsonDouble {
  double value = 0;
  bool overflow = false;
  bool underflow = false;
};
JsonDouble json_number_double(std::string_view text);

struct JsonSyntax {
  // Levels of arrays and objects that may be open at once; the bracket that
  // opens one more is refused with `too_deep`.
  int max_depth = 127;
  std::string_view too_deep = "recursion limit exceeded";
};

// " at line {} column {}" for the byte at `offset`.
std::string json_place(std::string_view text, std::size_t offset);

namespace json_detail {

// Folds the members of one object, `n` keys and values side by side, so
// that each key stands once: a repeated key's last value goes to its first
// place, the members after it move up. Gives the number of members left.
// `view` gives a key's text; keys are moved, not copied.
template <class Key, class Value, class View>
std::size_t fold_repeated_keys(Key* keys, Value* values, std::size_t n, View view) {
  constexpr std::size_t SCAN = 16;  // below this a scan beats a table
  HashMap<std::string_view, std::size_t> at;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view k = view(keys[i]);
    std::optional<std::size_t> found;
    if (kept < SCAN) {
      for (std::size_t j = 0; j < kept; ++j)
        if (view(keys[j]) == k) {
          found = j;
          break;
        }
    } else {
      if (at.empty())  // the table starts with what was scanned
        for (std::size_t j = 0; j < kept; ++j) at.emplace(view(keys[j]), j);
      if (const auto it = at.find(k); it != at.end()) found = it->second;
    }
    if (found) {
      values[*found] = std::move(values[i]);
      continue;
    }
    if (kept != i) {
      keys[kept] = std::move(keys[i]);
      values[kept] = std::move(values[i]);
    }
    // The key's text now stays where it is: a view of it stays good.
    if (kept >= SCAN) at.emplace(view(keys[kept]), kept);
    ++kept;
  }
  return kept;
}

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bytes that end a plain run inside a string: the quotation mark, the
// backslash, controls, and the lead bytes of UTF-8 sequences.
inline bool ends_plain_run(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

// Eight bytes at once: the high bit of each byte that ends a plain run is
// set. Bytes after the first such byte may be marked wrongly (a borrow runs
// on), the first one never is.
inline std::uint64_t run_stops(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull;
  const std::uint64_t quote = w ^ (ONES * '"'), slash = w ^ (ONES * '\\');
  return (((quote - ONES) & ~quote) | ((slash - ONES) & ~slash) | ((w - ONES * 0x20) & ~w) | w) & HIGH;
}

#if defined(__SSE2__)
// Sixteen bytes at once, a bit for each: those that end a plain run, and
// among them the quotation marks. A signed compare below 0x20 takes the
// controls and the bytes of 0x80 and above together.
struct RunStops16 {
  unsigned stops;
  unsigned quotes;
};
inline RunStops16 run_stops16(const char* p) {
  const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i quote = _mm_cmpeq_epi8(w, _mm_set1_epi8('"'));
  const __m128i stops =
      _mm_or_si128(_mm_or_si128(quote, _mm_cmpeq_epi8(w, _mm_set1_epi8('\\'))), _mm_cmplt_epi8(w, _mm_set1_epi8(0x20)));
  return {static_cast<unsigned>(_mm_movemask_epi8(stops)), static_cast<unsigned>(_mm_movemask_epi8(quote))};
}
#endif

// The first byte at or after `p` that ends a plain run, or `end`. Most keys
// and texts are shorter than a word: the word that holds their closing
// quotation mark tells where it stands, without a look at each byte.
inline const char* skip_plain_run(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    if (const unsigned stops = run_stops16(p).stops) return p + std::countr_zero(stops);
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      if (const std::uint64_t stops = run_stops(p)) return p + std::countr_zero(stops) / 8;
      p += 8;
    }
  }
  while (p != end && !ends_plain_run(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The digits that start the eight bytes at `p` (the first a digit), up to
// all eight, without a branch on their count: how many, and their value in
// `value`.
inline std::size_t leading_digits(const char* p, std::uint64_t& value) {
  constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull;
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  // A byte below '0' borrows, one above '9' carries into its high bit; the
  // bytes before the first such byte are digits and stay exact.
  const std::uint64_t d = w - ONES * '0';
  const std::uint64_t stops = (d | (d + ONES * 0x76)) & HIGH;
  const auto n = static_cast<std::size_t>(stops == 0 ? 8 : std::countr_zero(stops) / 8);
  // The digits to the high end of the word, zeros before them, then folded
  // pairwise: two digits to a byte pair, four to a half word, eight.
  std::uint64_t v = (d << (8 * (8 - n))) & (ONES * 0x0F);
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  value = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
  return n;
}

// The length of the well-formed UTF-8 sequence at `p` (whose lead byte is
// 0x80 or more), or 0.
inline std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  const auto rest = static_cast<std::size_t>(end - p);
  auto cont = [&](std::size_t i) { return i < rest && (p[i] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

inline void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct Fault {
  const char* description;
  const char* at;
};

template <class Handler>
class TextReader {
 public:
  TextReader(std::string_view text, const JsonSyntax& syntax, Handler& h)
      : begin_(text.data()), end_(text.data() + text.size()), syntax_(syntax), h_(h) {}

  // nullopt when the whole text is one value; else the fault.
  //
  // The place in the text, its end, and the count and kind of the innermost
  // open container live in locals: the handler's stores of string bytes may
  // alias any member, so what stays in a member is read again after each.
  // Only the containers around the innermost one wait on `stack_`.
  std::optional<Fault> run() {
    const char* p = begin_;
    const char* const end = end_;
    const int max_depth = syntax_.max_depth;
    int depth = 0;         // containers open
    bool object = false;   // the innermost one is an object
    std::size_t count = 0;  // its entries read so far
    auto open = [&](bool is_object) {
      if (depth > 0) stack_.push_back({object, count});
      ++depth;
      object = is_object;
      count = 0;
    };
    auto close = [&] {
      if (--depth > 0) {
        object = stack_.back().object;
        count = stack_.back().count;
        stack_.pop_back();
      }
    };
    skip_space(p, end);
    for (;;) {
      // A value starts here.
      if (p == end) return Fault{"EOF while parsing a value", p};
      switch (*p) {
        case '{':
          if (depth >= max_depth) return Fault{too_deep(), p};
          ++p;
          skip_space(p, end);
          h_.begin_object();
          if (p != end && *p == '}') {
            ++p;
            h_.end_object(0);
            break;
          }
          open(true);
          if (auto f = member_key(p, end)) return f;
          continue;
        case '[':
          if (depth >= max_depth) return Fault{too_deep(), p};
          ++p;
          skip_space(p, end);
          h_.begin_array();
          if (p != end && *p == ']') {
            ++p;
            h_.end_array(0);
            break;
          }
          open(false);
          continue;
        case '"': {
          std::string_view s;
          if (auto f = string(p, end, s)) return f;
          h_.string(s);
          break;
        }
        case 't':
          if (auto f = literal(p, end, "true", 4)) return f;
          h_.boolean(true);
          break;
        case 'f':
          if (auto f = literal(p, end, "false", 5)) return f;
          h_.boolean(false);
          break;
        case 'n':
          if (auto f = literal(p, end, "null", 4)) return f;
          h_.null();
          break;
        default:
          if (*p == '-' || is_digit(*p)) {
            if (auto f = number(p, end)) return f;
            break;
          }
          return Fault{"expected value", p};
      }
      // A value ended: close what it ends, then find the next value.
      for (;;) {
        if (depth == 0) {
          skip_space(p, end);
          if (p != end) return Fault{"trailing characters", p};
          return std::nullopt;
        }
        ++count;
        skip_space(p, end);
        if (object) {
          if (p == end) return Fault{"EOF while parsing an object", p};
          if (*p == '}') {
            ++p;
            const std::size_t n = count;
            close();
            h_.end_object(n);
            continue;
          }
          if (*p != ',') return Fault{"expected `,` or `}`", p};
          ++p;
          skip_space(p, end);
          if (auto fault = member_key(p, end)) return fault;
          break;
        }
        if (p == end) return Fault{"EOF while parsing a list", p};
        if (*p == ']') {
          ++p;
          const std::size_t n = count;
          close();
          h_.end_array(n);
          continue;
        }
        if (*p != ',') return Fault{"expected `,` or `]`", p};
        ++p;
        skip_space(p, end);
        break;
      }
    }
  }

  std::size_t offset(const char* at) const { return static_cast<std::size_t>(at - begin_); }

 private:
  struct Frame {
    bool object;
    std::size_t count;
  };

  // The text of a refusal outlives the call that made it.
  const char* too_deep() {
    too_deep_text_.assign(syntax_.too_deep);
    return too_deep_text_.c_str();
  }

  static void skip_space(const char*& p, const char* end) {
    while (p != end && is_space(*p)) ++p;
  }

  // At a member's key: the key, the colon, and the space before its value.
  [[gnu::always_inline]] std::optional<Fault> member_key(const char*& p, const char* end) {
    if (p == end) return Fault{"EOF while parsing an object", p};
    if (*p != '"') return Fault{"key must be a string", p};
    std::string_view key;
    if (auto f = string(p, end, key)) return f;
    h_.key(key);
    skip_space(p, end);
    if (p == end) return Fault{"EOF while parsing an object", p};
    if (*p != ':') return Fault{"expected `:`", p};
    ++p;
    skip_space(p, end);
    return std::nullopt;
  }

  static std::optional<Fault> literal(const char*& p, const char* end, const char* word, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (p + i == end) return Fault{"EOF while parsing a value", p + i};
      if (p[i] != word[i]) return Fault{"expected value", p + i};
    }
    p += n;
    return std::nullopt;
  }

  std::optional<Fault> hex4(std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) return Fault{"EOF while parsing a string", p_};
      const char c = *p_;
      std::uint32_t d;
      if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
      else return Fault{"invalid escape", p_};
      v = v << 4 | d;
      ++p_;
    }
    return std::nullopt;
  }

  // At the opening quotation mark. A string without escapes is handed out
  // as a view of the text itself. Most keys and texts are plain ASCII,
  // closed by the first byte that ends the plain run: that case is read
  // where the string stands, the rest by `string_rest`.
  [[gnu::always_inline]] std::optional<Fault> string(const char*& p, const char* end, std::string_view& out) {
    const char* const start = p + 1;
#if defined(__SSE2__)
    // A string closed within sixteen bytes: whether the first byte that
    // ends the run is the quotation mark comes from the same compare, not
    // from reading that byte once its place is known.
    if (end - start >= 16) {
      const RunStops16 r = run_stops16(start);
      if (r.stops & (0 - r.stops) & r.quotes) [[likely]] {
        const auto n = static_cast<std::size_t>(std::countr_zero(r.stops));
        out = std::string_view(start, n);
        p = start + n + 1;
        return std::nullopt;
      }
    }
#endif
    const char* const stop = skip_plain_run(start, end);
    if (stop != end && *stop == '"') [[likely]] {
      out = std::string_view(start, static_cast<std::size_t>(stop - start));
      p = stop + 1;
      return std::nullopt;
    }
    // The rest goes through the member, so that the place stays in a
    // register on the common path.
    p_ = stop;
    auto f = string_rest(out, start);
    p = p_;
    return f;
  }

  // Within a string at the byte that ended its plain run from `run` on.
  [[gnu::noinline]] std::optional<Fault> string_rest(std::string_view& out, const char* run) {
    bool copying = false;
    for (;;) {
      p_ = skip_plain_run(p_, end_);
      if (p_ == end_) return Fault{"EOF while parsing a string", p_};
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        if (copying) {
          scratch_.append(run, p_);
          out = scratch_;
        } else {
          out = std::string_view(run, static_cast<std::size_t>(p_ - run));
        }
        ++p_;
        return std::nullopt;
      }
      if (c >= 0x80) {
        const std::size_t n = utf8_sequence(reinterpret_cast<const unsigned char*>(p_),
                                            reinterpret_cast<const unsigned char*>(end_));
        if (n == 0) return Fault{"invalid UTF-8 in string", p_};
        p_ += n;
        continue;
      }
      if (c < 0x20) return Fault{"control character in string", p_};
      // A backslash: from here on the string is built in the scratch buffer.
      if (!copying) {
        scratch_.clear();
        copying = true;
      }
      scratch_.append(run, p_);
      const char* escape_at = p_;
      ++p_;
      if (p_ == end_) return Fault{"EOF while parsing a string", p_};
      const char e = *p_++;
      switch (e) {
        case '"': scratch_ += '"'; break;
        case '\\': scratch_ += '\\'; break;
        case '/': scratch_ += '/'; break;
        case 'b': scratch_ += '\b'; break;
        case 'f': scratch_ += '\f'; break;
        case 'n': scratch_ += '\n'; break;
        case 'r': scratch_ += '\r'; break;
        case 't': scratch_ += '\t'; break;
        case 'u': {
          std::uint32_t cp;
          if (auto f = hex4(cp)) return f;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return Fault{"lone trailing surrogate in hex escape", escape_at};
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
              return Fault{"lone leading surrogate in hex escape", escape_at};
            p_ += 2;
            std::uint32_t low;
            if (auto f = hex4(low)) return f;
            if (low < 0xDC00 || low > 0xDFFF) return Fault{"lone leading surrogate in hex escape", escape_at};
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(scratch_, cp);
          break;
        }
        default:
          return Fault{"invalid escape", escape_at};
      }
      run = p_;
    }
  }

  static bool digit_at(const char* p, const char* end) { return p != end && is_digit(*p); }

  std::optional<Fault> number(const char*& p, const char* end) {
    const char* start = p;
    JsonNumber n;
    n.integral = true;
    n.fits = true;
    if (*p == '-') {
      n.negative = true;
      ++p;
    }
    if (!digit_at(p, end)) return Fault{p == end ? "EOF while parsing a value" : "invalid number", p};
    if (*p == '0') {
      ++p;
    } else {
      std::uint64_t m = 0;
      // Nineteen digits always fit 64 bits: only those after them are checked.
      const char* const unchecked = p + std::min<std::ptrdiff_t>(19, end - p);
      if constexpr (std::endian::native == std::endian::little) {
        if (unchecked - p >= 8) p += leading_digits(p, m);
      }
      for (; p != unchecked && is_digit(*p); ++p) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
      while (digit_at(p, end)) {
        const auto d = static_cast<std::uint64_t>(*p - '0');
        if (n.fits && (__builtin_mul_overflow(m, 10, &m) || __builtin_add_overflow(m, d, &m))) n.fits = false;
        ++p;
      }
      n.magnitude = m;
    }
    if (p != end && *p == '.') {
      n.integral = false;
      ++p;
      if (!digit_at(p, end)) return Fault{p == end ? "EOF while parsing a value" : "invalid number", p};
      while (digit_at(p, end)) ++p;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
      n.integral = false;
      ++p;
      if (p != end && (*p == '+' || *p == '-')) ++p;
      if (!digit_at(p, end)) return Fault{p == end ? "EOF while parsing a value" : "invalid number", p};
      while (digit_at(p, end)) ++p;
    }
    if (!n.integral) {
      n.fits = false;
      n.magnitude = 0;
    }
    n.text = std::string_view(start, static_cast<std::size_t>(p - start));
    if (const char* refused = h_.number(n)) return Fault{refused, start};
    return std::nullopt;
  }

  const char* begin_;
  const char* end_;
  const char* p_ = nullptr;  // the place while a string's rest is read
  const JsonSyntax& syntax_;
  Handler& h_;
  std::vector<Frame> stack_;
  std::string scratch_;
  std::string too_deep_text_;
};

}  // namespace json_detail

// ---- what the value trees share ------------------------------------------------

// How the trees hold a number: a non-negative integer ("-0" included) that
// fits 64 bits as unsigned, a negative one that fits as signed, every other
// number as its nearest float; a number beyond the range of floats has none.
struct JsonTreeNumber {
  enum class Kind { uint, sint, real, out_of_range } kind;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0;
};
inline JsonTreeNumber json_tree_number(const JsonNumber& n) {
  if (n.fits) {
    if (!n.negative || n.magnitude == 0) return {JsonTreeNumber::Kind::uint, n.magnitude};
    if (n.magnitude <= std::uint64_t{1} << 63)
      return {JsonTreeNumber::Kind::sint, 0, static_cast<std::int64_t>(0 - n.magnitude)};
  }
  // A value too small for a float reads as its nearest float.
  const JsonDouble d = json_number_double(n.text);
  if (d.overflow) return {JsonTreeNumber::Kind::out_of_range};
  return {JsonTreeNumber::Kind::real, 0, 0, d.value};
}

// The trees refuse a byte-order mark before the value, with its own text.
Result<void> json_refuse_bom(std::string_view text);
// "nesting deeper than {} levels"; the usual limit's text is made once,
// another is made in `storage`.
std::string_view json_too_deep_text(int max_depth, std::string& storage);

// Reads the whole text as one value into `h`; the first fault ends the
// reading with its description and place.
template <class Handler>
Result<void> read_json_text(std::string_view text, const JsonSyntax& syntax, Handler& h) {
  json_detail::TextReader<Handler> reader(text, syntax, h);
  if (const auto fault = reader.run())
    return fail("{}{}", fault->description, json_place(text, reader.offset(fault->at)));
  return {};
}

}  // namespace ziz
