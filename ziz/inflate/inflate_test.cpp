#include "ziz/inflate/inflate.hpp"
#include "ziz/inflate/raw_deflate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "testing/bytes.hpp"
#include "testing/plugin_writer.hpp"

namespace ziz::inflate {
namespace ZIZ_FILE_LOCAL {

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

// The one-call path takes only streams that fill the declared size; streams
// of one block or several must come out alike.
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

// Deflate bits as a block writer lays them down: fields from their lowest
// bit, Huffman codes from their first.
class BitWriter {
 public:
  BitWriter& field(unsigned value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) bits_.push_back((value >> i) & 1);
    return *this;
  }
  BitWriter& code(unsigned code, unsigned len) {
    for (unsigned i = len; i-- > 0;) bits_.push_back((code >> i) & 1);
    return *this;
  }
  Bytes bytes() const {
    Bytes out((bits_.size() + 7) / 8);
    for (std::size_t i = 0; i < bits_.size(); ++i) out[i / 8] |= static_cast<std::uint8_t>(bits_[i] << (i % 8));
    return out;
  }

 private:
  std::vector<unsigned> bits_;
};

struct Code {
  unsigned bits = 0;
  unsigned len = 0;
};

// The canonical codes of a set of code lengths (0: not coded).
std::vector<Code> canonical(const std::vector<std::uint8_t>& lengths) {
  unsigned count[16] = {};
  for (auto l : lengths) ++count[l];
  count[0] = 0;
  unsigned next[16] = {};
  for (unsigned len = 1, code = 0; len < 16; ++len) next[len] = code = (code + count[len - 1]) << 1;
  std::vector<Code> codes(lengths.size());
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = {next[lengths[s]]++, lengths[s]};
  return codes;
}

// What a Huffman block sends: a literal, a length and distance (each symbol
// with its extra bits), or bits as they stand.
struct Symbol {
  enum Kind { literal, match, raw } kind;
  unsigned sym = 0, extra = 0, extra_bits = 0;
  unsigned dist = 0, dist_extra = 0, dist_extra_bits = 0;
};
Symbol lit(unsigned byte) { return {Symbol::literal, byte}; }
Symbol match(unsigned sym, unsigned dist, unsigned dist_extra = 0, unsigned dist_extra_bits = 0) {
  return {Symbol::match, sym, 0, 0, dist, dist_extra, dist_extra_bits};
}
Symbol raw(unsigned bits, unsigned len) { return {Symbol::raw, bits, 0, len}; }

std::vector<std::uint8_t> lengths_of(std::size_t n, std::initializer_list<std::pair<unsigned, std::uint8_t>> coded) {
  std::vector<std::uint8_t> l(n, 0);
  for (auto [sym, len] : coded) l[sym] = len;
  return l;
}

// One code-length symbol with its extra bits.
struct Run {
  unsigned sym, extra, bits;
};

// Code lengths as zlib sends them: runs of zeros by 17 and 18, a length said
// again by 16 (across the two codes' lengths alike).
std::vector<Run> runs_of(const std::vector<std::uint8_t>& seq) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < seq.size();) {
    std::size_t j = i;
    while (j < seq.size() && seq[j] == seq[i]) ++j;
    std::size_t n = j - i;
    if (seq[i] == 0 && n >= 3) {
      const std::size_t r = std::min<std::size_t>(n, 138);
      runs.push_back(r >= 11 ? Run{18, unsigned(r - 11), 7} : Run{17, unsigned(r - 3), 3});
      i += r;
    } else if (seq[i] != 0 && n >= 4) {
      const std::size_t r = std::min<std::size_t>(n - 1, 6);
      runs.push_back({seq[i], 0, 0});
      runs.push_back({16, unsigned(r - 3), 2});
      i += r + 1;
    } else {
      runs.push_back({seq[i], 0, 0});
      ++i;
    }
  }
  return runs;
}

constexpr unsigned CODE_LENGTH_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A final dynamic Huffman block. Unless given, the code-length runs are
// zlib's and their code is a complete one over the symbols they use; the
// header counts are those of the lengths, and all 19 code-length code
// lengths are sent, unless given.
struct DynamicBlock {
  std::vector<std::uint8_t> literals;
  std::vector<std::uint8_t> distances;
  std::vector<Symbol> symbols;  // end-of-block follows
  std::vector<Run> runs = {};
  std::optional<std::array<std::uint8_t, 19>> code_length_code = {};
  std::optional<unsigned> hlit = {}, hdist = {};
  unsigned code_lengths_sent = 19;

  Bytes bytes() const {
    std::vector<std::uint8_t> seq = literals;
    seq.insert(seq.end(), distances.begin(), distances.end());
    const std::vector<Run> sent = runs.empty() ? runs_of(seq) : runs;
    std::vector<std::uint8_t> cl(19, 0);
    if (code_length_code) {
      std::copy(code_length_code->begin(), code_length_code->end(), cl.begin());
    } else {
      std::vector<unsigned> used;
      for (const Run& r : sent)
        if (std::find(used.begin(), used.end(), r.sym) == used.end()) used.push_back(r.sym);
      std::sort(used.begin(), used.end());
      unsigned depth = 1;
      while ((1u << depth) < used.size()) ++depth;
      // The first few symbols one bit shorter, so that the code is complete.
      const std::size_t shorter = used.size() > 1 ? (1u << depth) - used.size() : 0;
      for (std::size_t k = 0; k < used.size(); ++k) cl[used[k]] = static_cast<std::uint8_t>(k < shorter ? depth - 1 : depth);
    }
    BitWriter w;
    w.field(1, 1).field(2, 2);
    w.field(hlit.value_or(unsigned(literals.size() - 257)), 5).field(hdist.value_or(unsigned(distances.size() - 1)), 5);
    w.field(code_lengths_sent - 4, 4);
    for (unsigned k = 0; k < code_lengths_sent; ++k) w.field(cl[CODE_LENGTH_ORDER[k]], 3);
    const auto cl_codes = canonical(cl);
    for (const Run& r : sent) w.code(cl_codes[r.sym].bits, cl_codes[r.sym].len).field(r.extra, r.bits);
    const auto lit_codes = canonical(literals);
    const auto dist_codes = canonical(distances);
    for (const Symbol& s : symbols) {
      if (s.kind == Symbol::raw) {
        w.code(s.sym, s.extra_bits);
        continue;
      }
      w.code(lit_codes[s.sym].bits, lit_codes[s.sym].len).field(s.extra, s.extra_bits);
      if (s.kind == Symbol::match) w.code(dist_codes[s.dist].bits, dist_codes[s.dist].len).field(s.dist_extra, s.dist_extra_bits);
    }
    w.code(lit_codes[256].bits, lit_codes[256].len);
    return w.bytes();
  }
};

Bytes adler_trailer(const Bytes& plain) {
  const auto a = static_cast<std::uint32_t>(adler32(1, plain.data(), static_cast<uInt>(plain.size())));
  return {std::uint8_t(a >> 24), std::uint8_t(a >> 16), std::uint8_t(a >> 8), std::uint8_t(a)};
}

// The zlib stream of `blocks` (raw deflate bytes, each starting at a byte)
// with the Adler-32 of `plain`.
Bytes zlib_of(std::initializer_list<Bytes> blocks, const Bytes& plain) {
  Bytes s = {0x78, 0x9C};
  for (const Bytes& b : blocks) s.insert(s.end(), b.begin(), b.end());
  const Bytes t = adler_trailer(plain);
  s.insert(s.end(), t.begin(), t.end());
  return s;
}

// An empty stored block that is not the last: what a full flush leaves.
const Bytes EMPTY_STORED = {0x00, 0x00, 0x00, 0xFF, 0xFF};

Bytes text_bytes(std::string_view t) { return Bytes(t.begin(), t.end()); }

// Our decoder as inflate_zlib runs it, with its build for any processor of
// the family beside it, which this machine may never choose: the same
// outcome and the same bytes from both.
std::optional<std::size_t> filling(std::span<const std::uint8_t> deflate, Bytes& buffer, std::size_t size) {
  Bytes other(buffer.size());
  const auto chosen = inflate_filling(deflate, buffer, size);
  const auto plain = detail::inflate_filling_plain(deflate, other, size);
  EXPECT_EQ(plain, chosen) << "the build for any processor";
  if (chosen && plain) {
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size), other.begin()))
        << "the build for any processor";
  }
  return chosen;
}

// Blocks at the edges of what zlib takes, alone (the first block of the
// stream) and after an empty stored block: each comes out as zlib has it,
// the same bytes or the same refusal.
TEST(InflateZlib, BlocksAtTheEdgesOfWhatZlibTakes) {
  const auto ab_eob = lengths_of(257, {{'A', 1}, {256, 1}});
  const auto a_eob_len3 = lengths_of(258, {{'A', 1}, {256, 2}, {257, 2}});
  struct Case {
    const char* what;
    Bytes block;
    Bytes plain;
    const char* refusal;  // nullptr: inflates to `plain`
    bool trailer = true;  // false: the block's last byte is the input's
  };
  const Case cases[] = {
      {"286 length codes", DynamicBlock{lengths_of(286, {{'A', 1}, {256, 1}}), {0}, {lit('A'), lit('A')}}.bytes(),
       text_bytes("AA"), nullptr},
      {"287 length codes", DynamicBlock{lengths_of(287, {{'A', 1}, {256, 1}}), {0}, {lit('A')}}.bytes(),
       text_bytes("A"), "invalid deflate data: too many length or distance symbols"},
      {"288 length codes", DynamicBlock{lengths_of(288, {{'A', 1}, {256, 1}}), {0}, {lit('A')}}.bytes(),
       text_bytes("A"), "invalid deflate data: too many length or distance symbols"},
      {"31 distance codes", DynamicBlock{ab_eob, std::vector<std::uint8_t>(31, 0), {lit('A')}}.bytes(),
       text_bytes("A"), "invalid deflate data: too many length or distance symbols"},
      {"32 distance codes", DynamicBlock{ab_eob, std::vector<std::uint8_t>(32, 0), {lit('A')}}.bytes(),
       text_bytes("A"), "invalid deflate data: too many length or distance symbols"},
      {"an incomplete literal/length code", DynamicBlock{lengths_of(257, {{'A', 1}, {256, 2}}), {0}, {lit('A')}}.bytes(),
       text_bytes("A"), "invalid deflate data: invalid literal/lengths set"},
      {"an over-subscribed literal/length code",
       DynamicBlock{lengths_of(257, {{'A', 1}, {'B', 1}, {256, 1}}), {0}, {lit('A')}}.bytes(), text_bytes("A"),
       "invalid deflate data: invalid literal/lengths set"},
      {"no end-of-block code", DynamicBlock{lengths_of(257, {{'A', 1}, {'B', 1}}), {0}, {}, {}, {}}.bytes(),
       text_bytes(""), "invalid deflate data: invalid code -- missing end-of-block"},
      {"only an end-of-block code", DynamicBlock{lengths_of(257, {{256, 1}}), {0}, {}}.bytes(), text_bytes(""),
       nullptr},
      {"the code an end-of-block-only code leaves out",
       DynamicBlock{lengths_of(257, {{256, 1}}), {0}, {raw(1, 1)}}.bytes(), text_bytes(""),
       "invalid deflate data: invalid literal/length code"},
      {"one distance code of one bit", DynamicBlock{a_eob_len3, {1}, {lit('A'), match(257, 0)}}.bytes(),
       text_bytes("AAAA"), nullptr},
      // The declared size as if the missing code stood for the one there
      // is, as libdeflate reads it.
      {"the distance code a one-bit code leaves out",
       DynamicBlock{a_eob_len3, {1}, {lit('A'), match(257, 0), raw(3, 2), raw(1, 1)}}.bytes(), text_bytes("AAAAAAA"),
       "invalid deflate data: invalid distance code"},
      {"no distance code", DynamicBlock{ab_eob, {0}, {lit('A'), lit('A')}}.bytes(), text_bytes("AA"), nullptr},
      // With a bit after the length that libdeflate reads as distance
      // code 0 of an empty code.
      {"a length with no distance code", DynamicBlock{a_eob_len3, {0}, {lit('A'), match(257, 0), raw(0, 1)}}.bytes(),
       text_bytes("AAAA"), "invalid deflate data: invalid distance code"},
      // The same 300 bytes into a block, where whole words are read at once.
      {"a distance before the start, far into a block",
       DynamicBlock{a_eob_len3, lengths_of(21, {{0, 1}, {20, 1}}),
                    [] {
                      std::vector<Symbol> s(300, lit('A'));
                      s.push_back(match(257, 20, 0, 9));
                      s.insert(s.end(), 300, lit('A'));
                      return s;
                    }()}
           .bytes(),
       Bytes(603, 'A'), "invalid deflate data: invalid distance too far back"},
      {"an incomplete distance code", DynamicBlock{a_eob_len3, {2}, {lit('A'), match(257, 0)}}.bytes(),
       text_bytes("AAAA"), "invalid deflate data: invalid distances set"},
      {"an incomplete distance code of two", DynamicBlock{a_eob_len3, {1, 2}, {lit('A'), match(257, 0)}}.bytes(),
       text_bytes("AAAA"), "invalid deflate data: invalid distances set"},
      {"a distance before the start", DynamicBlock{a_eob_len3, {1, 1}, {lit('A'), match(257, 1)}}.bytes(),
       text_bytes("AAAA"), "invalid deflate data: invalid distance too far back"},
      {"an incomplete code-length code",
       DynamicBlock{ab_eob, {0}, {lit('A')}, {}, std::array<std::uint8_t, 19>{3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}}
           .bytes(),
       text_bytes("A"), "invalid deflate data: invalid code lengths set"},
      {"a repeat with no length before it",
       DynamicBlock{ab_eob,
                    {0},
                    {lit('A')},
                    {{16, 0, 2}, {18, 51, 7}, {1, 0, 0}, {18, 127, 7}, {18, 41, 7}, {1, 0, 0}, {0, 0, 0}}}
           .bytes(),
       text_bytes("A"), "invalid deflate data: invalid bit length repeat"},
      // The same as the input's last 13 bytes (no trailer: it would not fit
      // before one), with 14 code-length code lengths sent: after them 5
      // bits of the repeat's 6-bit code are buffered, the rest not yet
      // read. Eight lengths of 3, the shortest sent, end the literal/length
      // code.
      {"a repeat with no length before it, in the last bytes of the input",
       DynamicBlock{lengths_of(257, {{249, 3}, {250, 3}, {251, 3}, {252, 3}, {253, 3}, {254, 3}, {255, 3}, {256, 3}}),
                    {0},
                    {lit(255)},
                    {{16, 3, 2}, {18, 127, 7}, {18, 94, 7}, {3, 0, 0}, {16, 3, 2}, {3, 0, 0}, {0, 0, 0}},
                    std::array<std::uint8_t, 19>{3, 0, 0, 2, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 4, 1},
                    {},
                    {},
                    14}
           .bytes(),
       Bytes{0xFF}, "invalid deflate data: invalid bit length repeat", false},
      {"a run of zeros past the last length",
       DynamicBlock{ab_eob, {0}, {lit('A')}, {{18, 127, 7}, {18, 127, 7}, {17, 7, 3}}}.bytes(), text_bytes("A"),
       "invalid deflate data: invalid bit length repeat"},
      // Every length as it should be, then a run of three zeros for the one
      // distance length.
      {"a run past the last length, after the lengths",
       DynamicBlock{ab_eob, {0}, {lit('A')}, {{18, 54, 7}, {1, 0, 0}, {18, 127, 7}, {18, 41, 7}, {1, 0, 0}, {17, 0, 3}}}
           .bytes(),
       text_bytes("A"), "invalid deflate data: invalid bit length repeat"},
      // Lengths 2, 2, 2, 2 end the literal/length code and start the
      // distance code: zlib's runs say them with a repeat across the two.
      {"a repeat across the two codes",
       DynamicBlock{lengths_of(259, {{'A', 2}, {256, 2}, {257, 2}, {258, 2}}), {2, 2, 2, 2},
                    {lit('A'), match(258, 0), match(257, 3), lit('A')}}
           .bytes(),
       text_bytes("AAAAAAAAA"), nullptr},
      // A fixed block: 'A', length 3 and distance code 30.
      {"distance code 30 in a fixed block",
       BitWriter().field(1, 1).field(1, 2).code(0x30 + 'A', 8).code(1, 7).code(30, 5).code(0, 7).bytes(),
       text_bytes("AAAA"), "invalid deflate data: invalid distance code"},
      {"a fixed block", BitWriter().field(1, 1).field(1, 2).code(0x30 + 'A', 8).code(1, 7).code(0, 5).code(0, 7).bytes(),
       text_bytes("AAAA"), nullptr},
      {"stored lengths that do not match", {0x01, 0x01, 0x00, 0xFF, 0xFF, 'A'}, text_bytes("A"),
       "invalid deflate data: invalid stored block lengths"},
  };
  for (const Case& c : cases) {
    for (bool after_stored : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (after_stored ? ", after a stored block" : ""));
      Bytes stream = after_stored ? zlib_of({EMPTY_STORED, c.block}, c.plain) : zlib_of({c.block}, c.plain);
      if (!c.trailer) stream.resize(stream.size() - 4);
      Bytes room(c.plain.size() + 64);
      (void)filling(after_stored ? joined({EMPTY_STORED, c.block}) : c.block, room, c.plain.size());
      const auto r = inflate_zlib(stream, c.plain.size());
      const auto reference = inflate_zlib_stepwise(stream, c.plain.size());
      const auto outcome = [](const auto& result) { return result ? std::string("inflated") : result.error().message; };
      EXPECT_EQ(outcome(r), c.refusal ? c.refusal : "inflated");
      EXPECT_EQ(outcome(reference), outcome(r));
      if (r) {
        EXPECT_EQ(r->data, c.plain);
        EXPECT_EQ(r->trailer, TrailerStatus(Verified{}));
      } else {
        EXPECT_EQ(r.error().kind, InflateErrorKind::corrupt_data);
      }
    }
  }
}

// Codes of every length from 1 to 15 bits, in both codes: those that
// decoding finds at once and those behind a second lookup, under prefixes
// whose longest codes differ (two codes of 11 bits under one, codes of 11
// to 15 bits under the other). Each symbol comes at the start of a block,
// read word by word, and again near its end, read symbol by symbol.
TEST(InflateZlib, CodesOfEveryLength) {
  // 'A'-'H' of 1-8 bits, 'I' and 'J' of 10; 'K', 'L' and the end of block
  // of 11; 'M'-'N' of 12-13, 'O' and 'P' of 15; length 3 (symbol 257) and
  // lengths 227-258 (symbol 284, five extra bits) of 15.
  const auto literals = lengths_of(285, {{'A', 1},  {'B', 2},  {'C', 3},  {'D', 4},  {'E', 5},  {'F', 6},
                                         {'G', 7},  {'H', 8},  {'I', 10}, {'J', 10}, {'K', 11}, {'L', 11},
                                         {256, 11}, {'M', 12}, {'N', 13}, {'O', 15}, {'P', 15}, {257, 15},
                                         {284, 15}});
  // Distance codes 0-13 of 1-14 bits, 14 and 15 of 15.
  std::vector<std::uint8_t> distances(16);
  for (unsigned d = 0; d < 14; ++d) distances[d] = static_cast<std::uint8_t>(d + 1);
  distances[14] = distances[15] = 15;
  constexpr unsigned BASE[16] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193};
  constexpr unsigned EXTRA[16] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};

  std::vector<Symbol> symbols;
  Bytes plain;
  const auto literals_run = [&] {
    for (unsigned i = 0; i < 300; ++i) {
      const unsigned byte = 'A' + (i * 7) % 16;
      symbols.push_back(lit(byte));
      plain.push_back(static_cast<std::uint8_t>(byte));
    }
  };
  const auto matches = [&] {
    for (unsigned d = 0; d < 16; ++d) {
      const unsigned extra = (1u << EXTRA[d]) - 1;
      symbols.push_back(match(257, d, extra, EXTRA[d]));
      for (unsigned k = 0, from = static_cast<unsigned>(plain.size()) - (BASE[d] + extra); k < 3; ++k)
        plain.push_back(plain[from + k]);
      // A long match from the same distance: its length's extra bits after
      // a long code, and a run of every distance shorter than the copy's
      // words.
      symbols.push_back({Symbol::match, 284, 22, 5, d, extra, EXTRA[d]});
      for (unsigned k = 0, from = static_cast<unsigned>(plain.size()) - (BASE[d] + extra); k < 227 + 22; ++k)
        plain.push_back(plain[from + k]);
      // A literal of each length right after a match.
      symbols.push_back(lit('A' + d));
      plain.push_back(static_cast<std::uint8_t>('A' + d));
    }
  };
  literals_run();
  matches();
  literals_run();
  matches();
  const Bytes block = DynamicBlock{literals, distances, symbols}.bytes();
  // Our decoder itself, which inflate_zlib would quietly leave to zlib if it
  // gave up on the block.
  Bytes buffer(plain.size() + 64);
  ASSERT_EQ(filling(block, buffer, plain.size()), block.size());
  buffer.resize(plain.size());
  EXPECT_EQ(buffer, plain);

  const Bytes stream = zlib_of({block}, plain);
  const auto r = inflate_zlib(stream, plain.size());
  const auto reference = inflate_zlib_stepwise(stream, plain.size());
  ASSERT_TRUE(reference.has_value()) << reference.error().message;
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(reference->data, plain);
  EXPECT_EQ(r->data, plain);
  EXPECT_EQ(r->trailer, TrailerStatus(Verified{}));
}

// Every size a dynamic block's header may give either alphabet, with its
// coded symbols spread from the first to the last (word boundaries, the
// lengths' end, the last symbol), nearly all of one length: a symbol taken
// out of its place among those of its length gets another's code. After a
// stored block, so that every distance code reaches back far enough.
TEST(InflateZlib, EveryAlphabetSizeKeepsItsCanonicalOrder) {
  constexpr unsigned LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr unsigned LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  constexpr unsigned DISTANCE_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                          193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  constexpr unsigned DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  // A complete code over `symbols` (ascending): the first few one bit
  // shorter, the rest of one length.
  const auto complete = [](std::size_t n, const std::vector<unsigned>& symbols) {
    std::vector<std::uint8_t> lengths(n, 0);
    unsigned depth = 0;
    while ((1u << depth) < symbols.size()) ++depth;
    const std::size_t shorter = (1u << depth) - symbols.size();
    for (std::size_t k = 0; k < symbols.size(); ++k)
      lengths[symbols[k]] = static_cast<std::uint8_t>(std::max(1u, k < shorter ? depth - 1 : depth));
    return lengths;
  };
  const auto spread = [](unsigned n, std::initializer_list<unsigned> at) {
    std::vector<unsigned> s;
    for (unsigned sym : at)
      if (sym < n) s.push_back(sym);
    s.push_back(n - 1);
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
  };
  const Bytes before = sample(32768);
  const Bytes stored = [&] {
    Bytes b = {0x00, 0x00, 0x80, 0xFF, 0x7F};
    b.insert(b.end(), before.begin(), before.end());
    return b;
  }();
  for (unsigned nlit = 257; nlit <= 286; ++nlit)
    for (unsigned ndist = 1; ndist <= 30; ++ndist) {
      SCOPED_TRACE(::testing::Message() << nlit << " literal/length codes, " << ndist << " distance codes");
      const auto lit_symbols = spread(nlit, {'A', 'B', 127, 128, 135, 136, 143, 144, 200, 255, 256, 257, 263, 264,
                                             265, 271, 272, 273, 279, 280, 281});
      const auto dist_symbols = spread(ndist, {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 25});
      std::vector<unsigned> lengths_used;
      for (unsigned sym : lit_symbols)
        if (sym > 256) lengths_used.push_back(sym);
      std::vector<Symbol> symbols;
      Bytes plain = before;
      const auto send_match = [&](unsigned sym, unsigned d) {
        symbols.push_back({Symbol::match, sym, 0, LENGTH_EXTRA[sym - 257], d, 0, DISTANCE_EXTRA[d]});
        const std::size_t from = plain.size() - DISTANCE_BASE[d];
        for (unsigned k = 0; k < LENGTH_BASE[sym - 257]; ++k) plain.push_back(plain[from + k]);
      };
      // Twice: word by word at the start, symbol by symbol near the end.
      for (int pass = 0; pass < 2; ++pass) {
        std::size_t d = 0;
        for (unsigned sym : lit_symbols) {
          if (sym < 256) {
            symbols.push_back(lit(sym));
            plain.push_back(static_cast<std::uint8_t>(sym));
          } else if (sym > 256) {
            send_match(sym, dist_symbols[d++ % dist_symbols.size()]);
          }
        }
        for (std::size_t k = 0; k < dist_symbols.size() && !lengths_used.empty(); ++k)
          send_match(lengths_used[k % lengths_used.size()], dist_symbols[k]);
      }
      const Bytes block = DynamicBlock{complete(nlit, lit_symbols), complete(ndist, dist_symbols), symbols}.bytes();
      const Bytes deflate = joined({stored, block});
      const Bytes stream = zlib_of({stored, block}, plain);
      const auto reference = inflate_zlib_stepwise(stream, plain.size());
      ASSERT_TRUE(reference.has_value()) << reference.error().message;
      ASSERT_EQ(reference->data, plain);
      Bytes buffer(plain.size() + 64);
      ASSERT_EQ(filling(deflate, buffer, plain.size()), deflate.size());
      buffer.resize(plain.size());
      EXPECT_TRUE(buffer == plain);
    }
}

// A zlib stream by zlib's own strategies, which choose the block kinds:
// fixed codes only, Huffman codes without matches, runs only.
Bytes deflated(const Bytes& plain, int level, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, strategy) != Z_OK) throw std::runtime_error("deflateInit2");
  Bytes out(deflateBound(&z, static_cast<uLong>(plain.size())));
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Streams of many blocks of every kind, large enough to be read mostly by
// the word-at-a-time loop, with matches at every short distance (where
// copies overlap themselves) and at long ones.
TEST(InflateZlib, LargeStreamsOfEveryBlockKind) {
  Bytes periodic;
  for (unsigned period = 1; period <= 40; ++period)
    for (std::size_t i = 0; i < 3000; ++i) periodic.push_back(static_cast<std::uint8_t>('a' + i % period));
  Bytes noisy(200000);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < noisy.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    // Mostly copies from up to 32 KiB back, now and then a random byte.
    noisy[i] = (i > 40000 && (x >> 28) != 0) ? noisy[i - 1 - (x >> 8) % 32768] : static_cast<std::uint8_t>(x >> 24);
  }
  const Bytes text = words(150000, 7);
  struct Strategy {
    const char* what;
    int strategy;
  };
  const Strategy strategies[] = {{"default", Z_DEFAULT_STRATEGY}, {"fixed codes", Z_FIXED},
                                 {"Huffman only", Z_HUFFMAN_ONLY}, {"runs", Z_RLE}, {"filtered", Z_FILTERED}};
  for (const Bytes* plain : std::initializer_list<const Bytes*>{&periodic, &noisy, &text})
    for (const Strategy& st : strategies)
      for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE(::testing::Message() << st.what << " level " << level << " of " << plain->size() << " bytes");
        const Bytes stream = deflated(*plain, level, st.strategy);
        auto r = inflate_zlib(stream, plain->size());
        ASSERT_TRUE(r.has_value()) << r.error().message;
        EXPECT_TRUE(r->data == *plain);
        EXPECT_EQ(r->trailer, TrailerStatus(Verified{}));
        // One byte short of the output or over it: zlib's reports.
        const auto longer = inflate_zlib(stream, plain->size() + 1);
        ASSERT_FALSE(longer.has_value());
        EXPECT_EQ(longer.error(), inflate_zlib_stepwise(stream, plain->size() + 1).error());
        const auto shorter = inflate_zlib(stream, plain->size() - 1);
        ASSERT_FALSE(shorter.has_value());
        EXPECT_EQ(shorter.error().kind, InflateErrorKind::output_limit);
      }
}

// The one-call path writes past the declared size into spare room before
// it checks: output that runs over by a byte, by a match's length or by
// more than the room is reported as zlib reports it, in one block or many,
// also where a block that ran over is followed by a stored block, whose
// bytes would go on past the room.
TEST(InflateZlib, OutputPastTheDeclaredSizeIsZlibsReport) {
  const Bytes text = words(20000, 11);
  const std::vector<Bytes> parts = {words(7000, 12), words(7000, 13), words(7000, 14)};
  const Bytes runs(5000, 'x');
  const Bytes first = words(7000, 15);
  const Bytes then_stored = [&] {
    Bytes s = flushed_stream({first}, 6, false);
    const Bytes kept = sample(2000);
    s.insert(s.end(), {0x01, 0xD0, 0x07, 0x2F, 0xF8});
    s.insert(s.end(), kept.begin(), kept.end());
    const Bytes t = adler_trailer(joined({first, kept}));
    s.insert(s.end(), t.begin(), t.end());
    return s;
  }();
  struct Case {
    const char* what;
    std::size_t end;  // where the output the declared sizes fall short of ends
    Bytes stream;
  };
  const Case cases[] = {
      {"one dynamic block", text.size(), testing::zlib_stream(text)},
      {"dynamic blocks", joined(parts).size(), flushed_stream(parts, 6)},
      {"one fixed block", text.size(), deflated(text, 6, Z_FIXED)},
      {"a run of one byte", runs.size(), testing::zlib_stream(runs)},
      {"a dynamic block, then a stored one", first.size(), then_stored},
  };
  ASSERT_TRUE(inflate_zlib(then_stored, first.size() + 2000).has_value());
  for (const Case& c : cases)
    for (const std::size_t over : {1, 3, 31, 32, 258, 300, 511, 512, 600, 3000}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << over << " bytes over");
      const std::uint64_t declared = c.end - over;
      const auto fast = inflate_zlib(c.stream, declared);
      const auto reference = inflate_zlib_stepwise(c.stream, declared);
      ASSERT_FALSE(fast.has_value());
      ASSERT_FALSE(reference.has_value());
      EXPECT_EQ(fast.error(), reference.error());
    }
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
