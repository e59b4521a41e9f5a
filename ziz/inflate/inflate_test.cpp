#include "ziz/inflate/inflate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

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

// Text of a few words, which zlib codes with dynamic Huffman blocks.
Bytes words(std::size_t n, unsigned seed) {
  static constexpr const char* WORDS[] = {"vault ", "courier ", "caps ", "brahmin ", "radaway ", "stimpak "};
  Bytes b;
  for (unsigned i = seed; b.size() < n; i = i * 1103515245u + 12345u) {
    const char* w = WORDS[(i >> 16) % 6];
    b.insert(b.end(), w, w + std::char_traits<char>::length(w));
  }
  b.resize(n);
  return b;
}

// A zlib stream of `parts`, each ended by a full flush (its blocks, then an
// empty stored block); without `finish` the stream stops there, with no
// final block and no trailer.
Bytes flushed_stream(const std::vector<Bytes>& parts, int level, bool finish = true) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) throw std::runtime_error("deflateInit");
  std::size_t total = 0;
  for (const Bytes& p : parts) total += p.size();
  Bytes out(compressBound(static_cast<uLong>(total)) + 64 * parts.size() + 64);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    z.next_in = const_cast<Bytef*>(parts[i].data());
    z.avail_in = static_cast<uInt>(parts[i].size());
    deflate(&z, finish && i + 1 == parts.size() ? Z_FINISH : Z_FULL_FLUSH);
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes joined(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// One final fixed-Huffman block that uses a length symbol the fixed code
// reserves (286 or 287), in a zlib stream with a matching Adler-32; it
// inflates to 334 bytes as far as libdeflate is concerned.
const Bytes RESERVED_SYMBOL_STREAM = {
    0x78, 0x9c, 0x73, 0x75, 0xf1, 0x74, 0xe1, 0x61, 0x08, 0x4b, 0xcd, 0x4b, 0xc9, 0x2f, 0x72, 0xce,
    0x48, 0x2d, 0x2e, 0x61, 0xf0, 0x73, 0xf4, 0x75, 0x65, 0x61, 0xe0, 0xfd, 0xc0, 0xc8, 0xe0, 0xe2,
    0x18, 0xe2, 0xa8, 0xc3, 0x58, 0x31, 0x06, 0x88, 0x06, 0x00, 0xd5, 0x4c, 0x95, 0x92, 0x2a};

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
      {"reserved length symbol in a fixed block", RESERVED_SYMBOL_STREAM, 334, InflateErrorKind::corrupt_data,
       "invalid deflate data: invalid literal/length code"},
      // The same block after blocks that zlib wrote: dynamic ones and the
      // empty stored blocks of full flushes.
      {"reserved length symbol in a fixed block after dynamic ones",
       [] {
         Bytes s = flushed_stream({words(3000, 1), words(3000, 2)}, 6, false);
         s.insert(s.end(), RESERVED_SYMBOL_STREAM.begin() + 2, RESERVED_SYMBOL_STREAM.end());
         return s;
       }(),
       6000 + 334, InflateErrorKind::corrupt_data, "invalid deflate data: invalid literal/length code"},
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

// Every damaged form of `stream` comes out of the one-call path as the
// stepwise zlib path reports it.
void agrees_when_damaged(const Bytes& plain, const Bytes& stream) {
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
  for (std::uint64_t declared : {std::uint64_t{0}, plain.size() - 1, plain.size() + 1, std::uint64_t{1} << 40})
    same(stream, declared);
}

// The one-call path takes only streams that fill the declared size and hold
// no fixed-Huffman block; streams of several blocks must come out alike too.
TEST(InflateZlib, OneCallPathAgreesWithStepwiseZlib) {
  struct Case {
    const char* what;
    Bytes plain;
    Bytes stream;
  };
  const std::vector<Bytes> text = {words(1500, 3), words(1500, 4), words(1500, 5)};
  const std::vector<Bytes> runs = {sample(90), sample(40), sample(120)};
  const Case cases[] = {
      {"one block", sample(300), testing::zlib_stream(sample(300))},
      {"dynamic blocks", joined(text), flushed_stream(text, 6)},
      {"stored blocks", joined(runs), flushed_stream(runs, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = inflate_zlib(c.stream, c.plain.size());
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->data, c.plain);
    agrees_when_damaged(c.plain, c.stream);
  }
  // What the multi-block cases are made of.
  EXPECT_EQ(flushed_stream(text, 6)[2] & 7, 4) << "a dynamic block that is not the last";
  EXPECT_EQ(flushed_stream(runs, 0)[2] & 7, 0) << "a stored block that is not the last";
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
