#include "ziz/game/json/out.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/json.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

std::string f64_text(double x) {
  JsonOut o;
  o.f64(x);
  return std::string(o.view());
}
std::string f32_text(float x) {
  JsonOut o;
  o.f32(x);
  return std::string(o.view());
}

// The narrow layout worked out on its own, from the standard library's
// shortest scientific digits of the float: what the writer's integer digit
// search and its whole-number path must agree with.
std::string reference_f32_text(float x) {
  if (!std::isfinite(x)) return "null";
  std::string out = std::signbit(x) ? "-" : "";
  x = std::fabs(x);
  if (x == 0) return out + "0.0";
  char buf[40];
  const std::string_view sci(buf, static_cast<std::size_t>(
                                      std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr - buf));
  const std::size_t at_e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, at_e))
    if (c != '.') digits.push_back(c);
  const int e = std::stoi(std::string(sci.substr(at_e + 1)));
  const int n = static_cast<int>(digits.size());
  if (e >= -6 && e <= 12) {
    if (e < 0) return out + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
    if (e >= n - 1) return out + digits + std::string(static_cast<std::size_t>(e - (n - 1)), '0') + ".0";
    return out + digits.substr(0, static_cast<std::size_t>(e + 1)) + "." + digits.substr(static_cast<std::size_t>(e + 1));
  }
  out += digits[0];
  if (n > 1) out += "." + digits.substr(1);
  return out + (e < 0 ? "e-" : "e+") + std::to_string(e < 0 ? -e : e);
}

TEST(GameJsonFloat, WideLayoutAtEachThreshold) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double INF = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {3.0, "3.0"},
      {12.5, "12.5"},
      {-2.5, "-2.5"},
      {100.0, "100.0"},
      {0.1, "0.1"},
      {0.001, "0.001"},
      {0.000123, "0.000123"},
      {1e-5, "0.00001"},        // lowest exponent in plain notation
      {9.9e-6, "9.9e-6"},
      {1e-6, "1e-6"},
      {1.25e-7, "1.25e-7"},
      {1e13, "10000000000000.0"},
      {1e15, "1000000000000000.0"},  // highest exponent in plain notation
      {9999999999999998.0, "9999999999999998.0"},
      {1234567890123.25, "1234567890123.25"},
      {1e16, "1e+16"},
      {1.2345678901234568e17, "1.2345678901234568e+17"},
      {-1e100, "-1e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {NaN, "null"},
      {INF, "null"},
      {-INF, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(f64_text(c.value), c.text) << c.text;
}

TEST(GameJsonFloat, NarrowLayoutUsesItsOwnDigitsAndRanges) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},  // not the widened 0.10000000149011612
      {0.3f, "0.3"},
      {1.5f, "1.5"},
      {-0.0f, "-0.0"},
      {123456.789f, "123456.79"},
      {23.999998f, "23.999998"},
      {16777216.0f, "16777216.0"},
      {1e-6f, "0.000001"},  // lowest exponent in plain notation
      {1e-7f, "1e-7"},
      {1e12f, "1000000000000.0"},  // highest exponent in plain notation
      {1e13f, "1e+13"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},
      {NaN, "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(f32_text(c.value), c.text) << c.text;
}

// Random bit patterns of both widths: the text reads back to the very value
// and agrees with a layout worked out on its own (the value-tree writer of
// ziz/base for the wide one).
TEST(GameJsonFloat, RandomBitPatternsReadBackAndAgreeWithTheReferenceLayout) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200'000; ++i) {
    const auto bits = rng();
    const double d = std::bit_cast<double>(bits);
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    std::string tree_d;
    json_append_double(tree_d, d);
    const std::string tree_f = reference_f32_text(f);
    const std::string ours_d = f64_text(d), ours_f = f32_text(f);
    ASSERT_EQ(ours_d, tree_d);
    ASSERT_EQ(ours_f, tree_f);
    if (std::isfinite(d)) {
      double back = 0;
      std::from_chars(ours_d.data(), ours_d.data() + ours_d.size(), back);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(back), bits) << ours_d;
    }
    if (std::isfinite(f)) {
      float back = 0;
      std::from_chars(ours_f.data(), ours_f.data() + ours_f.size(), back);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(f)) << ours_f;
    }
  }
}

// Where the narrow digits are worked out in integers: the ends of the
// exponents they cover and those just past them, powers of two (whose
// neighbour below is half as near), the lowest and highest fractions, and
// runs of neighbours, each agreeing with the reference layout and reading back.
TEST(GameJsonFloat, NarrowDigitsAtExponentAndFractionEdges) {
  const int exponents[] = {1, 2, 54, 55, 56, 57, 100, 126, 127, 128, 149, 150, 151, 152, 153, 254};
  const std::uint32_t fractions[] = {0, 1, 2, 3, 4, 5, 0x400000, 0x7FFFFD, 0x7FFFFE, 0x7FFFFF};
  auto check = [](std::uint32_t bits) {
    const float f = std::bit_cast<float>(bits);
    const std::string tree = reference_f32_text(f);
    const std::string ours = f32_text(f);
    ASSERT_EQ(ours, tree) << std::hex << bits;
    float back = 0;
    std::from_chars(ours.data(), ours.data() + ours.size(), back);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), bits) << ours;
  };
  for (const int e : exponents) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const std::uint32_t base = sign | static_cast<std::uint32_t>(e) << 23;
      for (const std::uint32_t frac : fractions) check(base | frac);
      for (std::uint32_t frac = 0x1234; frac < 0x1234 + 512; ++frac) check(base | frac);
    }
  }
}

// Whole numbers, written without the digit search: every one up to 200,000,
// then a stride through the rest below 2^24, its last ones and those just
// past it, and powers of ten; each agrees with the reference layout.
TEST(GameJsonFloat, WholeNumbersAgreeWithTheReferenceLayout) {
  auto check = [](float f) {
    const std::string tree = reference_f32_text(f);
    ASSERT_EQ(f32_text(f), tree) << f;
    ASSERT_EQ(f32_text(-f), "-" + tree) << f;
  };
  for (std::uint32_t i = 1; i <= 200'000; ++i) ASSERT_NO_FATAL_FAILURE(check(static_cast<float>(i)));
  for (std::uint32_t i = 200'000; i < (1u << 24); i += 977) ASSERT_NO_FATAL_FAILURE(check(static_cast<float>(i)));
  for (std::uint32_t i = (1u << 24) - 300; i <= (1u << 24) + 300; ++i)
    ASSERT_NO_FATAL_FAILURE(check(static_cast<float>(i)));
  for (float p = 1.0f; p < 1e13f; p *= 10.0f) ASSERT_NO_FATAL_FAILURE(check(p));
  EXPECT_EQ(f32_text(4000.0f), "4000.0");
  EXPECT_EQ(f32_text(1e7f), "10000000.0");
}

// Floats of few fraction bits, m·2^-s with m odd (1.5, 0.375, 1000.125),
// whose exact decimal is their text while their neighbours lie nearer than
// 10^-s: each s from 1 to past where that stops, m small, spread over its
// range, and at each power of two (where the float's exponent, and with it
// the test of its neighbours, steps), of both signs.
TEST(GameJsonFloat, FewFractionBitsAgreeWithTheReferenceLayout) {
  auto check = [](double value) {
    const auto f = static_cast<float>(value);
    ASSERT_EQ(static_cast<double>(f), value);
    const std::string tree = reference_f32_text(f);
    ASSERT_EQ(f32_text(f), tree) << value;
    ASSERT_EQ(f32_text(-f), "-" + tree) << value;
  };
  for (int s = 1; s <= 20; ++s) {
    const double unit = std::ldexp(1.0, -s);
    std::vector<std::uint32_t> odd;
    for (std::uint32_t m = 1; m < 2000; m += 2) odd.push_back(m);
    for (std::uint32_t m = 2001; m < (1u << 24); m += 2 * 7919) odd.push_back(m);
    for (int k = 1; k < 24; ++k)
      for (const std::uint32_t m : {(1u << k) - 1, (1u << k) + 1}) odd.push_back(m);
    odd.push_back((1u << 24) - 1);
    for (const std::uint32_t m : odd) ASSERT_NO_FATAL_FAILURE(check(m * unit)) << m << " / 2^" << s;
  }
  EXPECT_EQ(f32_text(1.5f), "1.5");
  EXPECT_EQ(f32_text(0.375f), "0.375");
  EXPECT_EQ(f32_text(-1000.125f), "-1000.125");
  EXPECT_EQ(f32_text(8388607.5f), "8388607.5");
}

// Floats of at most four fraction bits from 2^-4 to below 2^24, of both
// signs, and their neighbours of one fraction bit more: the text written
// from the bits is the digit search's, byte for byte. At each exponent
// every fraction is tried, with every whole part where they are few and
// the lowest, the highest and a stride of them where they are many, so
// that every fraction is tried on both sides of the exponent where its
// neighbours come near enough for fewer digits to read back to it.
TEST(GameJsonFloat, FewFractionBitsFromTheirBitsMatchTheDigitSearch) {
  char ours[NUMBER_ROOM];
  char searched[NUMBER_ROOM];
  auto check = [&](std::uint32_t bits) {
    const float f = std::bit_cast<float>(bits);
    const std::string_view a(ours, static_cast<std::size_t>(put_f32(ours, f) - ours));
    const std::string_view b(searched, static_cast<std::size_t>(detail::put_float_any(searched, f) - searched));
    if (a == b) [[likely]]
      return true;
    ADD_FAILURE() << std::hex << bits << ": " << a << " != " << b;
    return false;
  };
  constexpr std::uint32_t ENDS = 1u << 14;
  for (std::uint32_t biased = 122; biased <= 151; ++biased) {
    // Significand bits below the units: 150 - biased; those past the fourth
    // are zero, but for the neighbour of one bit more.
    const int fraction_bits = 150 - static_cast<int>(biased);
    const int low = std::max(0, fraction_bits - 4);
    const std::uint32_t count = (1u << 23) >> low;
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      for (std::uint32_t i = 0; i < count; i += (i < ENDS || i >= count - ENDS) ? 1 : 7919) {
        const std::uint32_t m = i << low;
        if (!check(sign | biased << 23 | m)) return;
        if (low > 0 && !check(sign | biased << 23 | (m + (1u << (low - 1))))) return;
      }
    }
  }
  for (const float f : {0.0f, -0.0f}) ASSERT_TRUE(check(std::bit_cast<std::uint32_t>(f)));
}

TEST(GameJsonNumbers, IntegersAndFormIds) {
  struct Case {
    std::string got;
    const char* text;
  };
  auto u = [](std::uint64_t x) {
    JsonOut o;
    o.u64(x);
    return std::string(o.view());
  };
  auto i = [](std::int64_t x) {
    JsonOut o;
    o.i64(x);
    return std::string(o.view());
  };
  auto form = [](std::uint32_t x) {
    JsonOut o;
    o.form(x);
    return std::string(o.view());
  };
  const Case cases[] = {
      {u(0), "0"},
      {u(9), "9"},
      {u(10), "10"},
      {u(99), "99"},
      {u(100), "100"},
      {u(1000), "1000"},
      {u(999999), "999999"},
      {u(4294967295u), "4294967295"},
      {u(9007199254740993u), "9007199254740993"},  // above 2^53, whole
      {u(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {i(-1), "-1"},
      {i(-500), "-500"},
      {i(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {i(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
      {form(0x14), "\"0x00000014\""},
      {form(0), "\"0x00000000\""},
      {form(0xFF00ABCD), "\"0xFF00ABCD\""},
      {form(0xFFFFFFFF), "\"0xFFFFFFFF\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.text);
}

TEST(GameJsonText, Escapes) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a\tb", R"("a\tb")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\Games", R"("C:\\Games")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {std::string("\x01", 1), R"("\u0001")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x1f", R"("\u001f")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},  // UTF-8 as it stands
      {"a/b\x7f", "\"a/b\x7f\""},
      {"\xff\xfe", "\"\xff\xfe\""},  // any byte sequence, not refused
  };
  for (const auto& c : cases) {
    JsonOut o;
    o.text(c.in);
    EXPECT_EQ(std::string(o.view()), c.out);
  }
}

// Texts longer than one slice of the escaper, escapes standing on the
// slice boundaries, give the same bytes as the tree writer.
TEST(GameJsonText, LongTextsAcrossSlices) {
  std::string s;
  for (int i = 0; i < 20'000; ++i) s.push_back(static_cast<char>(i % 7 == 0 ? 0x01 : 'a' + i % 26));
  s[4095] = '"';
  s[4096] = '\\';
  std::string expected;
  json_append_string(expected, s);
  JsonOut o;
  o.text(s);
  EXPECT_EQ(std::string(o.view()), expected);
}

TEST(GameJsonOut, GrowsFromSmallRoomKeepingEveryByte) {
  JsonOut o;
  std::string expected;
  for (int i = 0; i < 100'000; ++i) {
    o.u64(static_cast<std::uint64_t>(i));
    o.byte(',');
    expected += std::to_string(i) + ",";
  }
  o.bytes(std::string(5000, 'x'));
  expected += std::string(5000, 'x');
  EXPECT_EQ(o.size(), expected.size());
  EXPECT_EQ(std::string(o.view()), expected);
}

// Room reserved ahead is no limit: a text past it grows the buffer as ever,
// and a reservation below what is written changes nothing.
TEST(GameJsonOut, ReservedRoomIsNoLimit) {
  JsonOut o;
  o.reserve(64);
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    o.form(static_cast<std::uint32_t>(i));
    char id[16];
    std::snprintf(id, sizeof id, "\"0x%08X\"", static_cast<unsigned>(i));
    expected += id;
  }
  o.reserve(16);
  o.text(std::string(10'000, 'q'));
  expected += '"' + std::string(10'000, 'q') + '"';
  EXPECT_EQ(std::string(o.view()), expected);
}


// Writes a bit of everything: numbers, form ids, floats, keys through the
// cursor, a text longer than one escaper slice, short texts.
void mixed_text(JsonOut& o) {
  for (int i = 0; i < 400; ++i) {
    char* p = o.room(14);
    *p++ = i == 0 ? '{' : ',';
    p = put_form(p, static_cast<std::uint32_t>(i) * 0x10001u);
    *p++ = ':';
    o.commit(p);
    o.byte('[');
    o.u64(static_cast<std::uint64_t>(i) * 7919u);
    o.byte(',');
    o.f32(static_cast<float>(i) / 3.0f);
    o.byte(',');
    o.text(i % 97 == 5 ? std::string(30'000, static_cast<char>('a' + i % 26)) : "r\n\"" + std::to_string(i));
    o.byte(']');
  }
  o.byte('}');
}

struct Pieces {
  std::vector<std::string> got;
  int fail_at = -1;  // the call that fails, counted from 0
  JsonSink sink() {
    return [this](std::string_view s) -> Result<void> {
      if (static_cast<int>(got.size()) == fail_at) return fail("No space left on device");
      got.emplace_back(s);
      return {};
    };
  }
  std::string joined() const {
    std::string all;
    for (const auto& p : got) all += p;
    return all;
  }
};

// With a sink, the pieces make exactly the text written whole, whatever the
// bound: one smaller than any write, one on a write's edge, one at the
// text's own length, one past it; no piece is empty, and every piece but
// the last is a whole number of bounds, exactly one bound unless a write
// alone is larger, so that each piece lands at a multiple of the bound.
TEST(GameJsonOut, ASinkGetsTheWholeTextInPiecesHeldToTheBound) {
  JsonOut whole;
  mixed_text(whole);
  const std::string expected(whole.view());
  const std::size_t n = expected.size();
  constexpr std::size_t LARGEST_WRITE = 4096 * 6;  // a slice of the escaper
  for (const std::size_t bound : {std::size_t{1}, std::size_t{13}, std::size_t{4096}, LARGEST_WRITE,
                                  n / 3, n - 1, n, n + 1, 4 * n}) {
    Pieces pieces;
    JsonOut o(pieces.sink(), bound);
    mixed_text(o);
    // At most a piece and the write that passed it wait in the writer.
    EXPECT_LT(o.size(), bound + LARGEST_WRITE) << bound;
    const auto total = o.finish();
    ASSERT_TRUE(total) << bound;
    EXPECT_EQ(*total, n) << bound;
    EXPECT_TRUE(pieces.joined() == expected) << bound;
    for (std::size_t i = 0; i < pieces.got.size(); ++i) {
      const std::string& p = pieces.got[i];
      EXPECT_FALSE(p.empty()) << bound;
      EXPECT_LE(p.size(), std::max(bound, LARGEST_WRITE) + bound) << bound;
      if (i + 1 == pieces.got.size()) continue;
      EXPECT_EQ(p.size() % bound, 0u) << bound << " piece " << i;
      if (bound >= LARGEST_WRITE) {
        EXPECT_EQ(p.size(), bound) << bound << " piece " << i;
      }
    }
    if (bound < n) {
      EXPECT_GT(pieces.got.size(), 1u) << bound;
    }
    if (bound > 2 * n) {
      EXPECT_EQ(pieces.got.size(), 1u) << bound;
    }
  }
  // Nothing written, nothing handed.
  Pieces none;
  JsonOut empty(none.sink(), 64);
  EXPECT_EQ(*empty.finish(), 0u);
  EXPECT_TRUE(none.got.empty());
}

// A sink that takes each piece's buffer, leaving one of its own in its
// place: empty, smaller than a piece, larger, or the piece taken before.
// The writer goes on in whatever it was left, so the pieces still make the
// whole text, each taken whole and not copied; also when it goes on after
// `finish`, the last piece taken with the buffer that held it.
TEST(GameJsonOut, ASinkTakingThePiecesLeavesTheWriterABufferOfItsOwn) {
  JsonOut whole;
  mixed_text(whole);
  const std::string expected(whole.view());
  enum class Left { Empty, Small, Large, Previous };
  for (const Left left : {Left::Empty, Left::Small, Left::Large, Left::Previous}) {
    for (const std::size_t bound : {std::size_t{1}, std::size_t{13}, std::size_t{5000}}) {
      std::vector<std::string> got;
      std::string previous;
      std::size_t copied = 0;
      JsonOut o(
          [&](JsonPiece piece) -> Result<void> {
            const char* bytes = piece.text.data();
            std::string mine;
            if (left == Left::Small) mine.assign(3, '#');
            if (left == Left::Large) mine.assign(100'000, '#');
            if (left == Left::Previous) mine.swap(previous);
            piece.take(mine);
            if (piece.text.size() > 15 && mine.data() != bytes) ++copied;  // short ones stand in the string itself
            got.push_back(mine);
            if (left == Left::Previous) previous.swap(mine);
            return {};
          },
          bound);
      mixed_text(o);
      ASSERT_TRUE(o.finish());
      mixed_text(o);
      const auto total = o.finish();
      ASSERT_TRUE(total);
      EXPECT_EQ(*total, 2 * expected.size());
      std::string joined;
      for (const auto& p : got) joined += p;
      EXPECT_TRUE(joined == expected + expected) << static_cast<int>(left) << " " << bound;
      EXPECT_EQ(copied, 0u);
    }
  }
  // A piece that is not a writer's is copied, and the text stays the caller's.
  const std::string text = "{\"format\":";
  std::string into = "old";
  JsonPiece(text).take(into);
  EXPECT_EQ(into, text);
  EXPECT_EQ(text, "{\"format\":");
}

// The sink's failure is held as a refusal is: nothing more is handed on and
// the write ends with that error; a refusal before it keeps the sink idle.
TEST(GameJsonOut, ASinkFailureEndsTheWriteWithItsError) {
  Pieces pieces;
  pieces.fail_at = 2;
  JsonOut o(pieces.sink(), 1000);
  mixed_text(o);
  EXPECT_TRUE(o.failed());
  const auto total = o.finish();
  ASSERT_FALSE(total);
  EXPECT_EQ(total.error().message, "No space left on device");
  EXPECT_EQ(pieces.got.size(), 2u);

  // Failing on the last piece, handed at the end.
  Pieces last;
  last.fail_at = 0;
  JsonOut tail(last.sink(), 1 << 20);
  tail.bytes("{}");
  EXPECT_FALSE(tail.failed());
  EXPECT_EQ(tail.finish().error().message, "No space left on device");

  Pieces refused;
  JsonOut r(refused.sink(), 16);
  r.refuse(Error{"nesting deeper than 127 levels"});
  mixed_text(r);
  EXPECT_EQ(r.finish().error().message, "nesting deeper than 127 levels");
  EXPECT_TRUE(refused.got.empty());
}

}  // namespace
}  // namespace ziz::game
