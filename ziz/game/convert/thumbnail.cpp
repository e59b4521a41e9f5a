/*
 * Turns raw RGB pixels into a PNG held in memory. The size checks come first, because the row loop
 * reads the pixels by pointer and relies on them filling the image exactly. The rows are then
 * deflated into one zlib stream, which is appended as image data after the header.
 */
#include "ziz/game/convert/thumbnail.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include <zlib.h>

#include "ziz/game/menus/png_chunks.hpp"

namespace ziz::game {

namespace {

// The format allows sides up to 2^31 - 1.
constexpr std::uint32_t PNG_SIDE_MAX = 0x7FFFFFFF;

// The zlib stream of the filtered rows (filter type 0 before each row).
std::optional<std::vector<std::uint8_t>> compressed_rows(std::span<const std::uint8_t> pixels, std::uint64_t row,
                                                         std::uint32_t height) {
  // Zeroed allocator fields make zlib use its default allocation functions.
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
      // A full output buffer may hide more pending output, so an ordinary feed ends only with its
      // input used up and room to spare; the final one runs until the stream's end.
      if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0)) return;
    }
  };
  static constexpr std::uint8_t NO_FILTER = 0;
  for (std::uint32_t y = 0; y < height && ok; ++y) {
    feed(&NO_FILTER, 1, Z_NO_FLUSH);
    const std::uint8_t* line = pixels.data() + y * row;
    for (std::uint64_t done = 0; done < row && ok;) {
      // zlib counts input in a 32-bit field, while a row can pass 6 billion bytes, so long rows go
      // in pieces of at most 2^30.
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
  // Dividing first keeps `row * height` below from wrapping round and matching a small buffer by
  // chance.
  if (row > std::numeric_limits<std::uint64_t>::max() / height) return std::nullopt;
  if (pixels.size() != row * height) return std::nullopt;
  if (width > PNG_SIDE_MAX || height > PNG_SIDE_MAX) return std::nullopt;

  auto idat = compressed_rows(pixels, row, height);
  if (!idat) return std::nullopt;

  std::vector<std::uint8_t> png = png_rgb_header(width, height);
  put_png_image_data(png, *idat);
  return png;
}

}  // namespace ziz::game
