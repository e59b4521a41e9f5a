#include "ziz/game/convert/thumbnail.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include <zlib.h>

namespace ziz::game {

namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The format allows sides up to 2^31 - 1.
constexpr std::uint32_t PNG_SIDE_MAX = 0x7FFFFFFF;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Length, type, data and the CRC-32 of type and data.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  // Fed in pieces: zlib's length argument is 32 bits wide.
  const std::uint8_t* p = out.data() + type_at;
  std::size_t left = out.size() - type_at;
  while (left > 0) {
    const auto n = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    crc = crc32(crc, p, n);
    p += n;
    left -= n;
  }
  put_u32(out, static_cast<std::uint32_t>(crc));
}

// The zlib stream of the filtered rows (filter type 0 before each row).
std::optional<std::vector<std::uint8_t>> compressed_rows(std::span<const std::uint8_t> pixels, std::uint64_t row,
                                                         std::uint32_t height) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 1 << 16> buffer;
  bool ok = true;
  auto feed = [&](const std::uint8_t* data, std::size_t n, int flush) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(n);
    for (;;) {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      const int rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) {
        ok = false;
        return;
      }
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
      if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0)) return;
    }
  };
  static constexpr std::uint8_t NO_FILTER = 0;
  for (std::uint32_t y = 0; y < height && ok; ++y) {
    feed(&NO_FILTER, 1, Z_NO_FLUSH);
    const std::uint8_t* line = pixels.data() + y * row;
    for (std::uint64_t done = 0; done < row && ok;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(row - done, 1u << 30));
      feed(line + done, n, Z_NO_FLUSH);
      done += n;
    }
  }
  if (ok) feed(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_png_rgb(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                        std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  const std::uint64_t row = std::uint64_t{width} * 3;
  if (row > std::numeric_limits<std::uint64_t>::max() / height) return std::nullopt;
  if (pixels.size() != row * height) return std::nullopt;
  if (width > PNG_SIDE_MAX || height > PNG_SIDE_MAX) return std::nullopt;

  auto idat = compressed_rows(pixels, row, height);
  if (!idat) return std::nullopt;

  std::vector<std::uint8_t> png(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end());
  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, width);
  put_u32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits a sample, RGB, deflate, adaptive filters, no interlace
  put_chunk(png, "IHDR", ihdr);
  // Image data in chunks of at most 1 MiB, so that every length fits.
  const std::span<const std::uint8_t> data(*idat);
  for (std::size_t at = 0; at < data.size(); at += 1 << 20)
    put_chunk(png, "IDAT", data.subspan(at, std::min<std::size_t>(data.size() - at, 1 << 20)));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace ziz::game
