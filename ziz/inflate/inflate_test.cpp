#include "ziz/inflate/inflate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/bytes.hpp"
#include "testing/plugin_writer.hpp"

namespace ziz::inflate {
namespace {

using testing::Bytes;
using testing::Trailer;

Bytes sample(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + i / 13) & 0xFF);
  return b;
}

Bytes concat(Bytes a, std::initializer_list<std::uint8_t> tail) {
  a.insert(a.end(), tail);
  return a;
}

std::uint32_t stored_trailer(const Bytes& stream) {
  const auto* p = stream.data() + stream.size() - 4;
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

TEST(InflateZlib, TrailerStatusOfRealStreams) {
  const Bytes plain = sample(3000);
  const Bytes stream = testing::zlib_stream(plain);
  const std::uint32_t adler = stored_trailer(stream);
  Bytes wrong = testing::with_trailer(stream, Trailer::wrong);
  struct Case {
    const char* what;
    Bytes input;
    TrailerStatus status;
    const char* text;
  };
  const Case cases[] = {
      {"intact", stream, Verified{}, "Verified"},
      {"no trailer", testing::with_trailer(stream, Trailer::missing), Missing{}, "Missing"},
      {"wrong trailer", wrong, Mismatch{adler ^ 1, adler},
       nullptr},
      {"wrong trailer then 3 bytes", concat(wrong, {1, 2, 3}), Mismatch{adler ^ 1, adler}, nullptr},
      {"trailer then 3 bytes", concat(stream, {0, 0, 0}), Extra{3}, "Extra { bytes: 3 }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = inflate_zlib(c.input, plain.size());
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->data, plain);
    EXPECT_EQ(r->trailer, c.status);
    if (c.text) {
      EXPECT_EQ(trailer_text(r->trailer), c.text);
    }
  }
  EXPECT_EQ(trailer_text(Mismatch{1, 4294967295u}), "Mismatch { stored: 1, computed: 4294967295 }");
}

TEST(InflateZlib, RefusesBadStreams) {
  const Bytes plain = sample(500);
  const Bytes stream = testing::zlib_stream(plain);
  Bytes cut = stream;
  cut.resize(stream.size() / 2);
  struct Case {
    const char* what;
    Bytes input;
    std::uint64_t declared;
    InflateErrorKind kind;
    std::string message;
  };
  const Case cases[] = {
      {"empty", {}, 0, InflateErrorKind::truncated, "compressed stream is truncated"},
      {"two bytes", {0x78, 0x9C}, 0, InflateErrorKind::truncated, "compressed stream is truncated"},
      {"check not a multiple of 31", {0x78, 0x9D, 0x03, 0x00}, 0, InflateErrorKind::bad_header,
       "invalid zlib header"},
      {"method 9", {0x79, 0x9C, 0x03, 0x00}, 0, InflateErrorKind::bad_header, "invalid zlib header"},
      // 0x881C passes the check but asks for a 64 KiB window.
      {"window 8", {0x88, 0x1C, 0x03, 0x00}, 0, InflateErrorKind::bad_header, "invalid zlib header"},
      {"preset dictionary", {0x78, 0xBB, 0x03, 0x00}, 0, InflateErrorKind::preset_dictionary,
       "zlib preset dictionaries are not supported"},
      {"reserved block type", {0x78, 0x9C, 0xFF, 0x00}, 10, InflateErrorKind::corrupt_data,
       "invalid deflate data: invalid block type"},
      {"deflate data cut short", cut, plain.size(), InflateErrorKind::truncated,
       "compressed stream is truncated"},
      {"two trailer bytes", testing::with_trailer(stream, Trailer::two_bytes), plain.size(),
       InflateErrorKind::truncated, "compressed stream is truncated"},
      {"one byte more than declared", stream, plain.size() - 1, InflateErrorKind::output_limit,
       "decompressed output exceeds limit"},
      {"one byte less than declared", stream, plain.size() + 1, InflateErrorKind::size_mismatch,
       "decompressed size 500 != expected 501"},
      // One fixed-Huffman block that uses a length symbol the fixed code
      // reserves (286 or 287), with a matching Adler-32.
      {"reserved length symbol in a fixed block",
       {0x78, 0x9c, 0x73, 0x75, 0xf1, 0x74, 0xe1, 0x61, 0x08, 0x4b, 0xcd, 0x4b, 0xc9, 0x2f, 0x72, 0xce,
        0x48, 0x2d, 0x2e, 0x61, 0xf0, 0x73, 0xf4, 0x75, 0x65, 0x61, 0xe0, 0xfd, 0xc0, 0xc8, 0xe0, 0xe2,
        0x18, 0xe2, 0xa8, 0xc3, 0x58, 0x31, 0x06, 0x88, 0x06, 0x00, 0xd5, 0x4c, 0x95, 0x92, 0x2a},
       334, InflateErrorKind::corrupt_data, "invalid deflate data: invalid literal/length code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = inflate_zlib(c.input, c.declared);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST(InflateZlib, GrowsTheBufferForHighlyCompressedData) {
  // 4 MiB of a repeated pattern deflate to a few KiB: the first buffer (64
  // times the input) is far too small and must grow to the exact size.
  Bytes plain(4u << 20);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i % 5);
  const Bytes stream = testing::zlib_stream(plain, 9);
  ASSERT_LT(stream.size() * 64, plain.size());
  auto r = inflate_zlib(stream, plain.size());
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->data, plain);
  EXPECT_EQ(r->trailer, TrailerStatus(Verified{}));

  // The same stream against a tiny declared size stops at the limit.
  auto small = inflate_zlib(stream, 10);
  ASSERT_FALSE(small.has_value());
  EXPECT_EQ(small.error().kind, InflateErrorKind::output_limit);
}

// The one-call path takes only streams that fill the declared size; every
// damaged stream must come out as the stepwise zlib path reports it.
TEST(InflateZlib, OneCallPathAgreesWithStepwiseZlib) {
  const Bytes plain = sample(300);
  const Bytes stream = testing::zlib_stream(plain);
  auto same = [](const Bytes& input, std::uint64_t declared) {
    const auto fast = inflate_zlib(input, declared);
    const auto reference = inflate_zlib_stepwise(input, declared);
    ASSERT_EQ(fast.has_value(), reference.has_value());
    if (fast) {
      EXPECT_EQ(fast->data, reference->data);
      EXPECT_EQ(fast->trailer, reference->trailer);
    } else {
      EXPECT_EQ(fast.error(), reference.error());
    }
  };
  for (std::size_t at = 0; at < stream.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes damaged = stream;
      damaged[at] ^= static_cast<std::uint8_t>(1 << bit);
      SCOPED_TRACE(::testing::Message() << "byte " << at << " bit " << bit);
      same(damaged, plain.size());
    }
    Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    same(cut, plain.size());
  }
  for (std::uint64_t declared : {std::uint64_t{0}, std::uint64_t{299}, std::uint64_t{301}, std::uint64_t{1} << 40})
    same(stream, declared);
}

TEST(InflateZlib, EmptyOutput) {
  auto r = inflate_zlib(testing::zlib_stream({}), 0);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_TRUE(r->data.empty());
  EXPECT_EQ(r->trailer, TrailerStatus(Verified{}));
  EXPECT_FALSE(inflate_zlib(testing::zlib_stream(sample(1)), 0).has_value());
}

}  // namespace
}  // namespace ziz::inflate
