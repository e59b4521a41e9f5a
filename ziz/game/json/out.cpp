#include "ziz/game/json/out.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace ziz::game {

namespace {

using detail::decimal_digits;
using detail::put_unsigned;

// 0: copied as it stands; else the letter after the backslash, or 'u'.
constexpr std::array<char, 256> ESCAPES = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

// Lays out `n` shortest digits whose first stands for 10^e: plain notation
// for e within lo..hi, else "d.ddde±x".
char* lay_out(char* p, const char* digits, int n, int e, int lo, int hi) {
  const char* rest = digits + 1;  // digits after the first
  const int nrest = n - 1;
  if (e >= lo && e <= hi) {
    if (e < 0) {
      std::memcpy(p, "0.", 2);
      p += 2;
      std::memset(p, '0', static_cast<std::size_t>(-e - 1));
      p += -e - 1;
      std::memcpy(p, digits, static_cast<std::size_t>(n));
      return p + n;
    }
    *p++ = digits[0];
    if (n > e + 1) {
      std::memcpy(p, rest, static_cast<std::size_t>(e));
      p += e;
      *p++ = '.';
      std::memcpy(p, rest + e, static_cast<std::size_t>(nrest - e));
      return p + (nrest - e);
    }
    std::memcpy(p, rest, static_cast<std::size_t>(nrest));
    p += nrest;
    std::memset(p, '0', static_cast<std::size_t>(e + 1 - n));
    p += e + 1 - n;
    std::memcpy(p, ".0", 2);
    return p + 2;
  }
  *p++ = digits[0];
  if (nrest > 0) {
    *p++ = '.';
    std::memcpy(p, rest, static_cast<std::size_t>(nrest));
    p += nrest;
  }
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  return put_unsigned(p, static_cast<unsigned>(e < 0 ? -e : e));
}

// Takes the shortest digits from the standard library's shortest scientific
// form, "d[.ddd]e±xx", and lays them out.
template <class F>
char* put_float_from_library(char* p, F x, int lo, int hi) {
  char sci[40];
  const char* end = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr;
  // The exponent has two or three digits.
  const char* ep = end[-4] == 'e' ? end - 4 : end - 5;
  int e = 0;
  for (const char* q = ep + 2; q < end; ++q) e = e * 10 + (*q - '0');
  if (ep[1] == '-') e = -e;
  char digits[24];
  digits[0] = sci[0];
  const char* rest = sci[1] == '.' ? sci + 2 : sci + 1;
  const auto nrest = static_cast<int>(ep - rest);
  std::memcpy(digits + 1, rest, static_cast<std::size_t>(nrest));
  return lay_out(p, digits, nrest + 1, e, lo, hi);
}

// The digits of a positive normal float of few fraction bits, as 1.5 or
// 0.375, when they are its shortest: m·2^-s with m odd is the decimal
// m·5^s·10^-s exactly, and every decimal of fewer digits is another
// multiple of 10^-s, so at least 10^-s away; once the float's neighbours'
// midpoints lie nearer than that, none of those reads back to it. False
// for any other float, whose digits the search below finds.
bool short_decimal_f32(float x, std::uint64_t& digits, int& e10) {
  static constexpr std::array<std::uint64_t, 14> POW5 = [] {
    std::array<std::uint64_t, 14> t{};
    std::uint64_t v = 1;
    for (auto& e : t) {
      e = v;
      v *= 5;
    }
    return t;
  }();
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const int biased = static_cast<int>(bits >> 23);
  if (biased == 0 || biased > 150) return false;  // subnormal, or whole
  const std::uint32_t mantissa = (bits & 0x7FFFFF) | 0x800000u;
  const int zeros = std::countr_zero(mantissa);
  const int s = 150 - biased - zeros;
  if (s < 1 || s >= static_cast<int>(POW5.size())) return false;
  // The midpoints lie 2^(biased-151) away at most: below 10^-s when
  // 10^s < 2^(151-biased).
  const int shift = 151 - biased;
  const std::uint64_t pow10 = POW5[static_cast<std::size_t>(s)] << s;
  if (shift < 64 && pow10 >= (std::uint64_t{1} << shift)) return false;
  digits = std::uint64_t{mantissa >> zeros} * POW5[static_cast<std::size_t>(s)];
  e10 = -s;
  return true;
}

#if defined(__SIZEOF_INT128__)
// A compiler extension; the standard has no 128-bit integer.
__extension__ typedef unsigned __int128 Wide;

constexpr std::array<Wide, 31> POWERS_OF_TEN = [] {
  std::array<Wide, 31> t{};
  Wide v = 1;
  for (auto& x : t) {
    x = v;
    v *= 10;
  }
  return t;
}();

// The shortest digits of a positive normal float below 2^25 and above
// 2^-71, and of them the nearest to it (a tie to the even one): `digits`
// times 10^`e10`. The float is 4m·2^-s; its neighbours' midpoints bound the
// texts that read back to it. Each bound is scaled by 10^p/2^s, which lies
// in [10, 100), and is kept as its integer part with a flag for an exact
// one, all exact in 128 bits; digits then come off while the scaled bounds
// still differ, as in the usual shortest-digits search. False outside that
// range.
bool shortest_f32(float x, std::uint64_t& digits, int& e10) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const int biased = static_cast<int>(bits >> 23);
  const std::uint32_t frac = bits & 0x7FFFFF;
  const int s = 152 - biased;  // 127 bias, 23 fraction bits, 2 for the factor 4
  if (s < 1 || s > 96) return false;
  const std::uint64_t m = frac | 0x800000u;
  const bool even = (m & 1) == 0;  // a text on a bound reads back to the even float
  const std::uint64_t mv = 4 * m;
  const std::uint64_t mp = mv + 2;
  // Below a power of two the neighbour is half as far.
  const std::uint64_t mm = mv - 1 - (frac != 0 || biased <= 1 ? 1 : 0);
  const int p = ((s * 78913) >> 18) + 2;  // floor(s·log10 2) + 2
  const Wide scale = POWERS_OF_TEN[static_cast<std::size_t>(p)];
  const Wide low_bits = (Wide{1} << s) - 1;
  const Wide wv = mv * scale, wp = mp * scale, wm = mm * scale;
  auto vr = static_cast<std::uint64_t>(wv >> s);
  auto vp = static_cast<std::uint64_t>(wp >> s);
  auto vm = static_cast<std::uint64_t>(wm >> s);
  bool vr_tz = (wv & low_bits) == 0;
  bool vm_tz = even && (wm & low_bits) == 0;
  if (!even && (wp & low_bits) == 0) --vp;
  int removed = 0;
  if (!vr_tz && !vm_tz) {
    // The usual case, neither the float nor a bound a short decimal: the
    // digits taken off only round, two at a time while they can.
    bool up = false;
    while (vp / 100 > vm / 100) {
      up = vr % 100 >= 50;
      vr /= 100;
      vp /= 100;
      vm /= 100;
      removed += 2;
    }
    if (vp / 10 > vm / 10) {
      up = vr % 10 >= 5;
      vr /= 10;
      vm /= 10;
      ++removed;
    }
    digits = vr + ((vr == vm || up) ? 1 : 0);
    e10 = removed - p;
    return true;
  }
  std::uint64_t last = 0;
  while (vp / 10 > vm / 10) {
    vm_tz &= vm % 10 == 0;
    vr_tz &= last == 0;
    last = vr % 10;
    vr /= 10;
    vp /= 10;
    vm /= 10;
    ++removed;
  }
  if (vm_tz) {
    while (vm % 10 == 0) {
      vr_tz &= last == 0;
      last = vr % 10;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
  }
  if (vr_tz && last == 5 && vr % 2 == 0) last = 4;
  digits = vr + (((vr == vm && (!even || !vm_tz)) || last >= 5) ? 1 : 0);
  e10 = removed - p;
  return true;
}
#else
bool shortest_f32(float, std::uint64_t&, int&) { return false; }
#endif

template <class F>
char* put_float(char* p, F x, int lo, int hi) {
  if (!std::isfinite(x)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  if (std::signbit(x)) {
    *p++ = '-';
    x = -x;
  }
  if (x == 0) {
    std::memcpy(p, "0.0", 3);
    return p + 3;
  }
  if constexpr (std::is_same_v<F, float>) {
    // Whole numbers below 2^24 have taken the in-line path of `put_f32`.
    std::uint64_t d = 0;
    int e10 = 0;
    if (short_decimal_f32(x, d, e10) || shortest_f32(x, d, e10)) {
      char digits[24];
      const int n = decimal_digits(d);
      put_unsigned(digits, d);
      return lay_out(p, digits, n, e10 + n - 1, lo, hi);
    }
  }
  return put_float_from_library(p, x, lo, hi);
}

char* escape_into(char* p, const char* s, std::size_t n) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const char esc = ESCAPES[c];
    if (esc == 0) [[likely]]
      continue;
    std::memcpy(p, s + run, i - run);
    p += i - run;
    run = i + 1;
    *p++ = '\\';
    *p++ = esc;
    if (esc == 'u') {
      std::memcpy(p, "00", 2);
      p[2] = HEX[c >> 4];
      p[3] = HEX[c & 15];
      p += 4;
    }
  }
  std::memcpy(p, s + run, n - run);
  return p + (n - run);
}

}  // namespace

char* put_f64(char* p, double x) { return put_float(p, x, -5, 15); }
char* detail::put_float_any(char* p, float x) { return put_float(p, x, -6, 12); }

JsonOut::JsonOut() { grow(128); }

JsonOut::JsonOut(JsonSink sink, std::size_t bound) : sink_(std::move(sink)), bound_(std::max<std::size_t>(bound, 1)) {
  grow(bound_);
}

void JsonOut::hand_on(std::size_t count) {
  const std::size_t rest = len_ - count;
  len_ = 0;
  if (count == 0 || failed()) return;
  // A sink that takes the piece takes the whole buffer: the bytes past the
  // piece wait aside meanwhile.
  carried_.assign(data_ + count, rest);
  if (auto r = sink_(JsonPiece(std::string_view(data_, count), &buf_)); !r) refuse(std::move(r.error()));
  handed_ += count;
  // The buffer is now the one the sink left: after the first piece, one
  // that held a piece, so no allocation.
  data_ = buf_.data();
  cap_ = std::min(cap_, buf_.size());
  if (rest == 0 || failed()) return;
  size_buffer(rest);
  std::memcpy(data_, carried_.data(), rest);
  len_ = rest;
}

void JsonOut::size_buffer(std::size_t n) {
  if (n <= buf_.size()) return;
  // Room past the bound for the write that passes it, so that a piece's
  // last write seldom makes the buffer grow. A little room only, within the
  // last page of a block of the bound: the allocator maps afresh only
  // blocks larger than the largest mapped block given back, and a buffer
  // well past the bound changed where the allocations of the next import
  // in the same process went.
  if (sink_) n = std::max(n, bound_ + std::max<std::size_t>(bound_ / 512, 64));
  // The bytes past the end are written before they are ever read.
  buf_.resize_and_overwrite(n, [](char*, std::size_t k) { return k; });
  data_ = buf_.data();
}

void JsonOut::grow(std::size_t n) {
  if (sink_) {
    if (len_ >= bound_) hand_on(len_ / bound_ * bound_);
    // Room up to the bound, or to the end of a write that passes it, so
    // that the write after that one hands the piece on.
    const std::size_t limit = std::max(bound_, len_ + n);
    size_buffer(limit);
    cap_ = limit;
    return;
  }
  std::size_t cap = cap_ == 0 ? 128 : cap_ * 2;
  if (cap - len_ < n) cap = len_ + n;
  size_buffer(cap);
  cap_ = cap;
}

void JsonOut::text(std::string_view s) {
  // Each byte takes at most six; long texts go in slices so that the room
  // asked for stays small.
  constexpr std::size_t SLICE = 4096;
  byte('"');
  while (s.size() > SLICE) {
    commit(escape_into(room(SLICE * 6), s.data(), SLICE));
    s.remove_prefix(SLICE);
  }
  char* p = escape_into(room(s.size() * 6 + 1), s.data(), s.size());
  *p++ = '"';
  commit(p);
}

Result<std::uint64_t> JsonOut::finish() {
  if (sink_) {
    // The whole pieces, then the rest.
    if (len_ >= bound_) hand_on(len_ / bound_ * bound_);
    hand_on(len_);
  }
  if (failed()) return std::unexpected(*error_);
  return written();
}

}  // namespace ziz::game
