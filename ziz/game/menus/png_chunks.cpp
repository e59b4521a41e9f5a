/*
 * Builds PNG bytes by appending to a vector. The header function starts a file with the signature
 * and IHDR, and the image-data function then adds IDAT chunks and the closing IEND. Both go
 * through the same chunk writer, which frames the data and computes its checksum.
 */
#include "ziz/game/menus/png_chunks.hpp"

#include <algorithm>
#include <array>

#include <zlib.h>

namespace ziz::game {
namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Most significant byte first, as PNG stores its integers: 299 becomes 00 00 01 2B.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

std::vector<std::uint8_t> png_rgb_header(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end());
  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, width);
  put_u32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits a sample, RGB, deflate, adaptive filters, no interlace
  put_png_chunk(png, "IHDR", ihdr);
  return png;
}

void put_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers type and data but not the length, so the type's offset is kept. An offset
  // survives the reallocations that the inserts may cause.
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

// A stream of 2.5 MiB becomes chunks of 1, 1 and 0.5 MiB; an empty one yields just IEND.
void put_png_image_data(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> zlib_stream) {
  for (std::size_t at = 0; at < zlib_stream.size(); at += 1 << 20)
    put_png_chunk(out, "IDAT", zlib_stream.subspan(at, std::min<std::size_t>(zlib_stream.size() - at, 1 << 20)));
  put_png_chunk(out, "IEND", {});
}

}  // namespace ziz::game
