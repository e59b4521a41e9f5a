#pragma once
// The byte buffer the game-state file is written into, with its primitives:
// decimal integers, floats of either width, form-id texts, escaped texts.
// Everything is appended straight into one buffer; no JSON value tree
// stands in between. With a sink the buffer stays about one bound large:
// each time it fills, what it holds is handed on and the buffer reused.
//
// The layout is that of the tree writer in ziz/base, written again here for
// speed: a record writer reserves room once and fills it through a cursor.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "ziz/base/result.hpp"

namespace ziz::game {

// Room that any one number or form-id text needs.
inline constexpr std::size_t NUMBER_ROOM = 32;

namespace detail {

inline constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

inline constexpr std::array<char, 512> HEX_PAIRS = [] {
  constexpr char HEX[] = "0123456789ABCDEF";
  std::array<char, 512> t{};
  for (int i = 0; i < 256; ++i) {
    t[static_cast<std::size_t>(2 * i)] = HEX[i >> 4];
    t[static_cast<std::size_t>(2 * i + 1)] = HEX[i & 15];
  }
  return t;
}();

template <class U>
[[gnu::always_inline]] inline int decimal_digits(U x) {
  int n = 1;
  for (;;) {
    if (x < 10) return n;
    if (x < 100) return n + 1;
    if (x < 1000) return n + 2;
    if (x < 10000) return n + 3;
    x /= 10000;
    n += 4;
  }
}

// Two digits at a time from the end.
template <class U>
[[gnu::always_inline]] inline char* put_unsigned(char* p, U x) {
  char* end = p + decimal_digits(x);
  char* q = end;
  while (x >= 100) {
    q -= 2;
    std::memcpy(q, &DIGIT_PAIRS[static_cast<std::size_t>(x % 100) * 2], 2);
    x /= 100;
  }
  if (x >= 10) {
    q -= 2;
    std::memcpy(q, &DIGIT_PAIRS[static_cast<std::size_t>(x) * 2], 2);
  } else {
    *--q = static_cast<char>('0' + x);
  }
  return end;
}

char* put_float_any(char* p, float x);

}  // namespace detail

// Cursor primitives: each writes at `p` and returns the end of what it wrote.
// The caller has made room for them. Those of the reference states' members
// are in line, as they come several to a reference.
inline char* put_u32(char* p, std::uint32_t x) { return detail::put_unsigned(p, x); }
inline char* put_u64(char* p, std::uint64_t x) { return detail::put_unsigned(p, x); }
inline char* put_i64(char* p, std::int64_t x) {
  if (x >= 0) return detail::put_unsigned(p, static_cast<std::uint64_t>(x));
  *p++ = '-';
  // The magnitude of the lowest value has no signed form.
  return detail::put_unsigned(p, std::uint64_t{0} - static_cast<std::uint64_t>(x));
}
// "0x0001ABCD" with its quotes: 12 bytes.
[[gnu::always_inline]] inline char* put_form(char* p, std::uint32_t id) {
  std::memcpy(p, "\"0x", 3);
  std::memcpy(p + 3, &detail::HEX_PAIRS[(id >> 24) * 2], 2);
  std::memcpy(p + 5, &detail::HEX_PAIRS[((id >> 16) & 0xFF) * 2], 2);
  std::memcpy(p + 7, &detail::HEX_PAIRS[((id >> 8) & 0xFF) * 2], 2);
  std::memcpy(p + 9, &detail::HEX_PAIRS[(id & 0xFF) * 2], 2);
  p[11] = '"';
  return p + 12;
}
// "true" or "false": five bytes of room.
inline char* put_bool(char* p, bool b) {
  static constexpr char TEXTS[2][8] = {"false", "true"};
  std::memcpy(p, TEXTS[b ? 1 : 0], 5);
  return p + (b ? 4 : 5);
}
// Shortest digits that read back to the same value of the float's own width;
// plain notation for decimal exponents within -5..15 (64-bit) or -6..12
// (32-bit), else "d.ddde±x"; zero as 0.0 or -0.0; not finite as null.
char* put_f64(char* p, double x);
[[gnu::always_inline]] inline char* put_f32(char* p, float x) {
  // Placed references mostly stand at whole coordinates and turn and scale
  // by halves and quarters: floats from 2^-4 to below 2^24 of at most four
  // fraction bits are written here from their bits, with no digit search.
  // A whole number is its own shortest text: its neighbours lie at most 1
  // away. One of s fraction bits, f·2^-s, is the decimal of s digits
  // f·5^s·10^-s exactly, and every decimal of fewer digits is at least
  // 10^-s away: none of those reads back to it once its neighbours'
  // midpoints lie nearer, 2^(biased-151) < 10^-s, which `SHORT_TOP` bounds.
  static constexpr std::uint32_t SHORT_TOP[5] = {0, 147, 144, 141, 137};
  const auto bits = std::bit_cast<std::uint32_t>(x);
  // Zero first: most references turn about one axis only.
  if (bits == 0) {
    std::memcpy(p, "0.0", 3);
    return p + 3;
  }
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  const std::uint32_t biased = magnitude >> 23;
  *p = '-';
  char* q = p + (bits >> 31);
  if (biased - 123 <= 150 - 123) {
    const std::uint32_t shift = 150 - biased;  // fraction bits, 0..27
    const std::uint32_t m = (magnitude & 0x7FFFFFu) | 0x800000u;
    const std::uint32_t whole = m >> shift;
    const std::uint32_t frac = m & ((1u << shift) - 1);
    if (frac == 0) {
      q = detail::put_unsigned(q, whole);
      std::memcpy(q, ".0", 2);
      return q + 2;
    }
    const auto low_zeros = static_cast<std::uint32_t>(std::countr_zero(frac));
    const std::uint32_t s = shift - low_zeros;
    if (s <= 4 && biased <= SHORT_TOP[s]) {
      q = detail::put_unsigned(q, whole);
      *q++ = '.';
      // The s digits, as the first of four: f·5^s·10^(4-s) = f·10^4/2^s.
      const std::uint32_t d = (frac >> low_zeros) * (10000u >> s);
      std::memcpy(q, &detail::DIGIT_PAIRS[(d / 100) * 2], 2);
      std::memcpy(q + 2, &detail::DIGIT_PAIRS[(d % 100) * 2], 2);
      return q + s;
    }
  } else if (magnitude == 0) {
    std::memcpy(q, "0.0", 3);
    return q + 3;
  }
  return detail::put_float_any(p, x);
}

// One piece of the text as a sink is handed it: read as a `string_view`,
// or taken whole by `take`, which keeps a writer's bytes without copying
// them.
struct JsonPiece {
  std::string_view text;
  // The writer's buffer, holding `text` at its start, when it lets it go.
  std::string* buffer = nullptr;

  template <class S>
    requires std::is_convertible_v<const S&, std::string_view>
  JsonPiece(const S& s) : text(s) {}  // NOLINT: a sink is handed any text as a piece
  JsonPiece(std::string_view s, std::string* held) : text(s), buffer(held) {}
  operator std::string_view() const { return text; }  // NOLINT: read as the text it is

  // Makes `into` exactly the piece. A writer's buffer is swapped in, and
  // the writer goes on in the one `into` held; any other piece is copied.
  void take(std::string& into) {
    if (buffer != nullptr) {
      buffer->resize(text.size());
      buffer->swap(into);
    } else {
      into.assign(text);
    }
  }
};

// Takes the text piece by piece, in order; an error ends the write.
using JsonSink = std::function<Result<void>(JsonPiece)>;

// How much a sink's writer holds before handing it on.
inline constexpr std::size_t JSON_SINK_BOUND = std::size_t{4} << 20;

class JsonOut {
 public:
  JsonOut();
  // Hands the text to `sink` in pieces of `bound` bytes (of a whole number
  // of bounds, after one write larger than the bound), and the rest at
  // `finish`: a piece is handed on once a write has passed its end, and
  // the bytes written past it begin the next. A write never reaches back
  // into bytes written before, so the pieces make exactly the whole text;
  // a file appended piece by piece takes each at an offset that is a
  // multiple of the bound, which lets the system keep it in whole large
  // pages.
  explicit JsonOut(JsonSink sink, std::size_t bound = JSON_SINK_BOUND);

  // Makes room for `n` more bytes and gives where they go; `commit` the end.
  char* room(std::size_t n) {
    if (cap_ - len_ < n) [[unlikely]]
      grow(n);
    return data_ + len_;
  }
  void commit(char* end) { len_ = static_cast<std::size_t>(end - data_); }
  // Room for `n` bytes in all, so that a text whose size is known roughly
  // is written without the buffer being copied as it grows. Nothing with a
  // sink, whose buffer never grows past its bound.
  void reserve(std::size_t n) {
    if (!sink_ && n > cap_) grow(n - len_);
  }

  void byte(char c) {
    *room(1) = c;
    ++len_;
  }
  void bytes(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    len_ += s.size();
  }
  void u64(std::uint64_t x) { commit(put_u64(room(NUMBER_ROOM), x)); }
  void i64(std::int64_t x) { commit(put_i64(room(NUMBER_ROOM), x)); }
  void f64(double x) { commit(put_f64(room(NUMBER_ROOM), x)); }
  void f32(float x) { commit(put_f32(room(NUMBER_ROOM), x)); }
  void form(std::uint32_t id) { commit(put_form(room(NUMBER_ROOM), id)); }
  void boolean(bool b) { commit(put_bool(room(5), b)); }
  void null() { bytes("null"); }
  // A quoted text: quotation mark and backslash escaped, \b \t \n \f \r for
  // those controls, \u00xx for the other bytes below 0x20, every other byte
  // (UTF-8, '/', 0x7F) as it stands.
  void text(std::string_view s);

  // The first refusal of a nested writer; the record writers stop at the
  // next key once one is held.
  void refuse(Error e) {
    if (!error_) error_ = std::move(e);
  }
  bool failed() const { return error_.has_value(); }
  const std::optional<Error>& error() const { return error_; }

  // The bytes in the buffer, not yet handed to a sink.
  std::size_t size() const { return len_; }
  std::string_view view() const { return {data_, len_}; }
  // Every byte written, those handed on included.
  std::uint64_t written() const { return handed_ + len_; }
  // Hands the rest to the sink; the first refusal or the sink's failure,
  // else the length of the whole text.
  Result<std::uint64_t> finish();

 private:
  void grow(std::size_t n);
  // The first `count` bytes to the sink, the bytes after them kept at the
  // start of the buffer; once the write failed, the buffer only emptied.
  void hand_on(std::size_t count);
  // Makes the buffer at least `n` bytes, keeping what it holds; a sink's
  // buffer with room past the bound for the write that passes it.
  void size_buffer(std::size_t n);

  JsonSink sink_;
  std::size_t bound_ = 0;
  std::uint64_t handed_ = 0;
  std::string buf_;
  std::string carried_;  // the bytes past a piece while it is handed on
  char* data_ = nullptr;
  std::size_t len_ = 0;
  std::size_t cap_ = 0;
  std::optional<Error> error_;
};

}  // namespace ziz::game
