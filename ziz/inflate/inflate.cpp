#include "ziz/inflate/inflate.hpp"

#include <algorithm>
#include <climits>
#include <string_view>

#include <fmt/format.h>
#include <libdeflate.h>
#include <zlib.h>

#include <memory>

namespace ziz::inflate {
namespace {

std::unexpected<InflateError> error(InflateErrorKind kind, std::string message) {
  return std::unexpected(InflateError{kind, std::move(message)});
}

std::unexpected<InflateError> truncated() {
  return error(InflateErrorKind::truncated, "compressed stream is truncated");
}

std::unexpected<InflateError> corrupt(const char* zlib_message) {
  std::string_view m = zlib_message ? zlib_message : "";
  if (m.empty() || m.find("bad state") != std::string_view::npos)
    return error(InflateErrorKind::corrupt_data, "corrupt deflate stream");
  return error(InflateErrorKind::corrupt_data, fmt::format("invalid deflate data: {}", m));
}

// Owns a raw-deflate z_stream for the length of one call.
class RawInflater {
 public:
  RawInflater() { ok_ = inflateInit2(&strm_, -MAX_WBITS) == Z_OK; }
  ~RawInflater() {
    if (ok_) inflateEnd(&strm_);
  }
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  bool ok() const { return ok_; }
  z_stream& stream() { return strm_; }

 private:
  z_stream strm_{};
  bool ok_ = false;
};

std::uint32_t adler32_of(std::span<const std::uint8_t> data) {
  return libdeflate_adler32(1, data.data(), data.size());
}

}  // namespace

std::string trailer_text(const TrailerStatus& status) {
  struct Text {
    std::string operator()(const Verified&) const { return "Verified"; }
    std::string operator()(const Missing&) const { return "Missing"; }
    std::string operator()(const Mismatch& m) const {
      return fmt::format("Mismatch {{ stored: {}, computed: {} }}", m.stored, m.computed);
    }
    std::string operator()(const Extra& e) const { return fmt::format("Extra {{ bytes: {} }}", e.bytes); }
  };
  return std::visit(Text{}, status);
}

namespace {

std::expected<void, InflateError> check_header(std::span<const std::uint8_t> stream) {
  if (stream.size() < 3) return truncated();
  const unsigned cmf = stream[0];
  const unsigned flg = stream[1];
  if ((cmf & 0x8F) != 0x08 || (cmf * 256 + flg) % 31 != 0)
    return error(InflateErrorKind::bad_header, "invalid zlib header");
  if (flg & 0x20)
    return error(InflateErrorKind::preset_dictionary, "zlib preset dictionaries are not supported");
  return {};
}

// What follows the deflate stream: nothing, the Adler-32 of the output, or
// the Adler-32 and more bytes.
std::expected<Inflated, InflateError> with_trailer(std::vector<std::uint8_t> out,
                                                   std::span<const std::uint8_t> rest) {
  if (rest.empty()) return Inflated{std::move(out), Missing{}};
  if (rest.size() < 4) return truncated();
  const std::uint32_t stored = (std::uint32_t{rest[0]} << 24) | (std::uint32_t{rest[1]} << 16) |
                               (std::uint32_t{rest[2]} << 8) | std::uint32_t{rest[3]};
  const std::uint32_t computed = adler32_of(out);
  if (stored != computed) return Inflated{std::move(out), Mismatch{stored, computed}};
  if (rest.size() == 4) return Inflated{std::move(out), Verified{}};
  return Inflated{std::move(out), Extra{rest.size() - 4}};
}

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One decompressor per thread, made on first use (it holds its tables).
libdeflate_decompressor* thread_decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
  return d.get();
}

// Deflate gives at most 258 bytes for two bits: a declared size beyond that
// can only end in a size mismatch, which zlib reports with its byte count.
bool may_fill(std::uint64_t declared_size, std::size_t deflate_bytes) {
  return declared_size / 1032 <= deflate_bytes;
}

// libdeflate takes the two length symbols that the fixed Huffman code
// reserves (286 and 287) as lengths, where zlib refuses the stream; a dynamic
// block cannot code them (it declares at most 286 length symbols). So a
// stream goes to libdeflate only when it holds no fixed-Huffman block. A
// stream whose first block is its last says so in its first three bits; any
// other is walked block by block first.
enum class Blocks : std::uint8_t { one_call, walk, stepwise };

Blocks first_block(std::span<const std::uint8_t> deflate) {
  if (deflate.empty()) return Blocks::stepwise;
  const bool final_block = (deflate[0] & 1) != 0;
  const unsigned type = (deflate[0] >> 1) & 3;
  if (type == 1) return Blocks::stepwise;
  return final_block ? Blocks::one_call : Blocks::walk;
}

// Reads a raw deflate stream's blocks without writing their output, decoding
// dynamic blocks only to find where each ends. It says yes only to a stream
// that reaches its final block, holds no fixed-Huffman block, keeps every
// distance within the output so far, and gives exactly `size` bytes; the
// code tables it accepts are those zlib accepts. Anything else (including
// what it merely cannot vouch for) goes to zlib.
class BlockWalker {
 public:
  BlockWalker(std::span<const std::uint8_t> deflate, std::uint64_t size)
      : p_(deflate.data()), end_(deflate.data() + deflate.size()), size_(size) {}

  bool only_stored_and_dynamic() {
    for (;;) {
      std::uint32_t header = 0;
      if (!take(3, header)) return false;
      bool ok = false;
      switch (header >> 1) {
        case 0: ok = stored(); break;
        case 2: ok = dynamic(); break;
        default: return false;  // fixed-Huffman, or the reserved type
      }
      if (!ok || out_ > size_) return false;
      if (header & 1) return out_ == size_;
    }
  }

 private:
  // Code lengths of up to 288 symbols as a canonical code: a 10-bit table
  // for short codes, counting through the lengths for the rest.
  struct Code {
    static constexpr unsigned FAST_BITS = 10;
    std::uint16_t count[16]{};
    std::uint16_t symbol[288]{};
    std::uint16_t fast[1u << FAST_BITS]{};  // symbol << 4 | length; 0: not a short code

    // zlib's rules: never over-subscribed; the code-length code complete;
    // the others complete or a single one-bit code, and the distance code
    // may also be empty.
    enum class Kind : std::uint8_t { code_lengths, lengths, distances };
    bool build(const std::uint8_t* lengths, unsigned n, Kind kind) {
      std::fill(std::begin(count), std::end(count), 0);
      for (unsigned s = 0; s < n; ++s) ++count[lengths[s]];
      count[0] = 0;
      int left = 1;
      unsigned longest = 0;
      for (unsigned len = 1; len <= 15; ++len) {
        left = left * 2 - count[len];
        if (left < 0) return false;
        if (count[len]) longest = len;
      }
      if (longest == 0) {
        if (kind != Kind::distances) return false;
      } else if (left > 0 && (kind == Kind::code_lengths || longest != 1)) {
        return false;
      }
      std::uint16_t offset[16]{};
      for (unsigned len = 1; len < 15; ++len) offset[len + 1] = offset[len] + count[len];
      std::uint16_t next[16]{};
      for (unsigned len = 1, code = 0; len <= 15; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = static_cast<std::uint16_t>(code);
      }
      std::fill(std::begin(fast), std::end(fast), 0);
      for (unsigned s = 0; s < n; ++s) {
        const unsigned len = lengths[s];
        if (len == 0) continue;
        symbol[offset[len]++] = static_cast<std::uint16_t>(s);
        const unsigned code = next[len]++;
        if (len > FAST_BITS) continue;
        unsigned reversed = 0;
        for (unsigned b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
        for (unsigned k = reversed; k < (1u << FAST_BITS); k += 1u << len)
          fast[k] = static_cast<std::uint16_t>(s << 4 | len);
      }
      return true;
    }
  };

  void refill() {
    if (end_ - p_ >= 8) {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = word << 8 | p_[i];
      bits_ |= word << count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
    } else {
      while (count_ <= 56 && p_ < end_) {
        bits_ |= std::uint64_t{*p_++} << count_;
        count_ += 8;
      }
    }
  }
  bool take(unsigned n, std::uint32_t& v) {
    if (count_ < n) refill();
    if (count_ < n) return false;
    v = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
    bits_ >>= n;
    count_ -= n;
    return true;
  }
  bool decode(const Code& c, unsigned& sym) {
    if (count_ < 15) refill();
    const std::uint16_t e = c.fast[bits_ & ((1u << Code::FAST_BITS) - 1)];
    if (e != 0 && (e & 15u) <= count_) {
      bits_ >>= e & 15u;
      count_ -= e & 15u;
      sym = e >> 4;
      return true;
    }
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len <= 15 && len <= count_; ++len) {
      code |= static_cast<int>((bits_ >> (len - 1)) & 1u);
      const int n = c.count[len];
      if (code - n < first) {
        bits_ >>= len;
        count_ -= len;
        sym = c.symbol[index + (code - first)];
        return true;
      }
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    return false;
  }

  bool stored() {
    const unsigned partial = count_ & 7u;
    bits_ >>= partial;
    count_ -= partial;
    std::uint32_t len = 0, nlen = 0;
    if (!take(16, len) || !take(16, nlen) || (len ^ 0xFFFFu) != nlen) return false;
    const unsigned buffered = count_ / 8;
    if (len <= buffered) {
      bits_ >>= 8 * len;  // at most seven bytes are buffered
      count_ -= 8 * len;
    } else {
      const std::size_t rest = len - buffered;
      bits_ = 0;
      count_ = 0;
      if (static_cast<std::size_t>(end_ - p_) < rest) return false;
      p_ += rest;
    }
    out_ += len;
    return true;
  }

  bool dynamic() {
    static constexpr std::uint8_t ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    static constexpr std::uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr std::uint16_t DIST_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr std::uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    std::uint32_t hlit = 0, hdist = 0, hclen = 0;
    if (!take(5, hlit) || !take(5, hdist) || !take(4, hclen)) return false;
    const unsigned nlit = hlit + 257, ndist = hdist + 1;
    if (nlit > 286 || ndist > 30) return false;
    std::uint8_t lengths[286 + 30]{};
    for (unsigned i = 0; i < hclen + 4; ++i) {
      std::uint32_t l = 0;
      if (!take(3, l)) return false;
      lengths[ORDER[i]] = static_cast<std::uint8_t>(l);
    }
    if (!lengths_code_.build(lengths, 19, Code::Kind::code_lengths)) return false;
    std::fill(std::begin(lengths), std::end(lengths), 0);
    for (unsigned i = 0; i < nlit + ndist;) {
      unsigned sym = 0;
      if (!decode(lengths_code_, sym)) return false;
      if (sym < 16) {
        lengths[i++] = static_cast<std::uint8_t>(sym);
        continue;
      }
      std::uint32_t extra = 0;
      std::uint8_t value = 0;
      unsigned repeat = 0;
      if (sym == 16) {
        if (i == 0 || !take(2, extra)) return false;
        value = lengths[i - 1];
        repeat = 3 + extra;
      } else if (sym == 17) {
        if (!take(3, extra)) return false;
        repeat = 3 + extra;
      } else {
        if (!take(7, extra)) return false;
        repeat = 11 + extra;
      }
      if (i + repeat > nlit + ndist) return false;
      std::fill_n(lengths + i, repeat, value);
      i += repeat;
    }
    if (lengths[256] == 0) return false;  // no end-of-block code
    if (!litlen_.build(lengths, nlit, Code::Kind::lengths) ||
        !dist_.build(lengths + nlit, ndist, Code::Kind::distances)) return false;
    for (;;) {
      unsigned sym = 0;
      if (!decode(litlen_, sym)) return false;
      if (sym < 256) {
        ++out_;
      } else if (sym == 256) {
        return true;
      } else {
        std::uint32_t extra = 0, dist_extra = 0;
        unsigned d = 0;
        if (!take(LENGTH_EXTRA[sym - 257], extra) || !decode(dist_, d) || !take(DIST_EXTRA[d], dist_extra))
          return false;
        if (DIST_BASE[d] + dist_extra > out_) return false;
        out_ += LENGTH_BASE[sym - 257] + extra;
      }
      if (out_ > size_) return false;
    }
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::uint64_t size_;
  std::uint64_t out_ = 0;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
  Code lengths_code_, litlen_, dist_;
};

bool one_call_reads_as_zlib(std::span<const std::uint8_t> deflate, std::uint64_t size) {
  switch (first_block(deflate)) {
    case Blocks::one_call: return true;
    case Blocks::walk: return BlockWalker(deflate, size).only_stored_and_dynamic();
    case Blocks::stepwise: return false;
  }
  return false;
}

}  // namespace

std::expected<Inflated, InflateError> inflate_zlib_stepwise(std::span<const std::uint8_t> stream,
                                                            std::uint64_t declared_size) {
  if (auto h = check_header(stream); !h) return std::unexpected(std::move(h).error());
  const std::span<const std::uint8_t> deflate = stream.subspan(2);
  // The buffer starts near what the stream can plausibly give and never grows
  // past one byte over the declared size: that byte is how overflow shows.
  const std::uint64_t cap = declared_size == UINT64_MAX ? declared_size : declared_size + 1;
  const std::uint64_t guess =
      std::max<std::uint64_t>(4096, 64 * static_cast<std::uint64_t>(deflate.size()));
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::min(declared_size, guess)));

  RawInflater inflater;
  if (!inflater.ok()) return corrupt(nullptr);
  z_stream& z = inflater.stream();

  std::size_t fed = 0;      // input bytes handed to zlib so far
  std::size_t written = 0;  // output bytes zlib has produced
  bool ended = false;
  while (!ended) {
    if (written == out.size()) {
      const std::uint64_t grown = out.size() + std::max<std::uint64_t>(4096, out.size());
      out.resize(static_cast<std::size_t>(std::min(grown, cap)));
    }
    if (z.avail_in == 0 && fed < deflate.size()) {
      const auto n = static_cast<uInt>(std::min<std::size_t>(deflate.size() - fed, UINT_MAX));
      // zlib's interface takes a non-const pointer but does not write through it.
      z.next_in = const_cast<Bytef*>(deflate.data() + fed);
      z.avail_in = n;
      fed += n;
    }
    const auto room = static_cast<uInt>(std::min<std::size_t>(out.size() - written, UINT_MAX));
    z.next_out = out.data() + written;
    z.avail_out = room;
    const int rc = ::inflate(&z, Z_NO_FLUSH);
    written += room - z.avail_out;
    switch (rc) {
      case Z_STREAM_END:
        ended = true;
        break;
      case Z_OK:
        break;
      case Z_BUF_ERROR:
        // No progress was possible: with output room left that means the input ran out.
        if (z.avail_in == 0 && fed == deflate.size()) return truncated();
        return corrupt(nullptr);
      case Z_DATA_ERROR:
        return corrupt(z.msg);
      default:
        return corrupt(nullptr);
    }
    if (written > declared_size)
      return error(InflateErrorKind::output_limit, "decompressed output exceeds limit");
    if (!ended && z.avail_in == 0 && fed == deflate.size() && z.avail_out != 0) return truncated();
  }
  if (written != declared_size)
    return error(InflateErrorKind::size_mismatch,
                 fmt::format("decompressed size {} != expected {}", written, declared_size));
  out.resize(written);

  const std::size_t used = fed - z.avail_in;
  return with_trailer(std::move(out), deflate.subspan(used));
}

std::expected<Inflated, InflateError> inflate_zlib(std::span<const std::uint8_t> stream,
                                                   std::uint64_t declared_size) {
  if (auto h = check_header(stream); !h) return std::unexpected(std::move(h).error());
  const std::span<const std::uint8_t> deflate = stream.subspan(2);
  libdeflate_decompressor* d =
      may_fill(declared_size, deflate.size()) && one_call_reads_as_zlib(deflate, declared_size)
          ? thread_decompressor()
          : nullptr;
  if (d != nullptr) {
    // The whole output in one call into a buffer of the declared size. Only
    // a stream that fills it exactly is taken from here; every other outcome
    // (a fault, a size mismatch, output past the size) is read again by the
    // stepwise inflater, whose reports and byte counts are the reference.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(declared_size));
    std::size_t used = 0, written = 0;
    const libdeflate_result rc = libdeflate_deflate_decompress_ex(d, deflate.data(), deflate.size(), out.data(),
                                                                  out.size(), &used, &written);
    if (rc == LIBDEFLATE_SUCCESS && written == out.size()) return with_trailer(std::move(out), deflate.subspan(used));
  }
  return inflate_zlib_stepwise(stream, declared_size);
}

}  // namespace ziz::inflate
