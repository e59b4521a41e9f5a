#include "ziz/inflate/inflate.hpp"

#include "ziz/inflate/raw_deflate.hpp"

#include <algorithm>
#include <climits>
#include <string_view>

#include <fmt/format.h>
#include <libdeflate.h>
#include <zlib.h>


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

[[nodiscard]] std::expected<void, InflateError> check_header(std::span<const std::uint8_t> stream) {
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
[[nodiscard]] std::expected<Inflated, InflateError> with_trailer(std::vector<std::uint8_t> out,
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

// Output room past the declared size for the one pass, where the decoder
// copies by whole words up to the last byte: at most an eighth more, so a
// record's memory stays bounded by its declared size.
constexpr std::size_t FILL_ROOM = 512;

// Deflate gives at most 258 bytes for two bits: a declared size beyond that
// can only end in a size mismatch, which zlib reports with its byte count.
bool may_fill(std::uint64_t declared_size, std::size_t deflate_bytes) {
  return declared_size / 1032 <= deflate_bytes;
}

}  // namespace

[[nodiscard]] std::expected<Inflated, InflateError> inflate_zlib_stepwise(std::span<const std::uint8_t> stream,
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

[[nodiscard]] std::expected<Inflated, InflateError> inflate_zlib(std::span<const std::uint8_t> stream,
                                                   std::uint64_t declared_size) {
  if (auto h = check_header(stream); !h) return std::unexpected(std::move(h).error());
  const std::span<const std::uint8_t> deflate = stream.subspan(2);
  if (may_fill(declared_size, deflate.size())) {
    // The whole output in one pass into a buffer of the declared size (and
    // the room after it, trimmed off again). Only a stream that fills it
    // exactly is taken from here; every other outcome (a fault, a size
    // mismatch, output past the size) is read again by the stepwise
    // inflater, whose reports and byte counts are the reference.
    const auto size = static_cast<std::size_t>(declared_size);
    std::vector<std::uint8_t> out(size + std::min<std::size_t>(FILL_ROOM, size / 8));
    if (const auto used = inflate_filling(deflate, out, size)) {
      out.resize(size);
      return with_trailer(std::move(out), deflate.subspan(*used));
    }
  }
  return inflate_zlib_stepwise(stream, declared_size);
}

}  // namespace ziz::inflate
