/*
 * Turns text into a square RGB bitmap of a QR code, and separately wraps any RGB bitmap as a PNG
 * file. The drawing step encodes the text, checks the resulting image size, then paints dark
 * modules over a white image. The PNG step puts a filter byte before each row, stores the rows
 * uncompressed in a hand-built zlib stream and hands that to the chunk helpers. Bad input gives
 * nullopt in both.
 */
#include "ziz/game/menus/qr_image.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include <qrcodegen/qrcodegen.hpp>
#include <zlib.h>

#include "ziz/game/menus/png_chunks.hpp"

namespace ziz::game {

std::optional<QrImage> text_to_qr_image(std::string_view text, std::uint32_t scale, std::uint32_t border) {
  // The scale is a divisor in the drawing loops below.
  if (scale == 0) return std::nullopt;
  using qrcodegen::QrCode;
  using qrcodegen::QrSegment;
  std::optional<QrCode> code;
  try {
    // The segment builder reads a C string: a text holding NUL goes in as bytes.
    const std::string owned(text);
    // makeSegments picks a compact mode for the text, such as numeric for digits alone; makeBytes
    // takes the bytes as they are, NUL included.
    const std::vector<QrSegment> segments =
        owned.find('\0') == std::string::npos
            ? QrSegment::makeSegments(owned.c_str())
            : std::vector<QrSegment>{QrSegment::makeBytes(std::vector<std::uint8_t>(owned.begin(), owned.end()))};
    // Tries versions 1 to 40 and takes the smallest that fits; -1 lets the library choose the
    // mask, and true allows a higher correction level at the same version.
    code.emplace(QrCode::encodeSegments(segments, QrCode::Ecc::MEDIUM, 1, 40, -1, true));
  } catch (const qrcodegen::data_too_long&) {
    return std::nullopt;
  }
  const auto n = static_cast<std::uint64_t>(code->getSize());
  // "A" gives 21 modules; with border 1 and scale 13 the side is (21 + 2) * 13 = 299.
  const std::uint64_t side = (n + 2 * std::uint64_t{border}) * scale;
  // The side is bounded on its own first so that its square times 3 stays within 64 bits. The
  // largest side that passes is 4729.
  if (side == 0 || side > MAX_QR_IMAGE_BYTES || side * side * 3 > MAX_QR_IMAGE_BYTES) return std::nullopt;

  QrImage image;
  image.size = static_cast<std::uint32_t>(side);
  // Everything starts white, so the quiet zone and the light modules need no writes.
  image.pixels.assign(side * side * 3, 255);
  for (std::uint64_t y = 0; y < side; ++y) {
    const std::uint64_t qy = y / scale;
    // The border test comes first because the subtraction is unsigned and would wrap. With border
    // 1 and 21 modules, rows 0 and 22 are margin.
    if (qy < border || qy - border >= n) continue;
    for (std::uint64_t x = 0; x < side; ++x) {
      const std::uint64_t qx = x / scale;
      if (qx < border || qx - border >= n) continue;
      if (code->getModule(static_cast<int>(qx - border), static_cast<int>(qy - border)))
        std::fill_n(image.pixels.begin() + static_cast<std::ptrdiff_t>((y * side + x) * 3), 3, 0);
    }
  }
  return image;
}

std::optional<std::vector<std::uint8_t>> write_png(std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint8_t> pixels) {
  // PNG limits each dimension to 2^31 - 1.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
  const std::uint64_t row = std::uint64_t{width} * 3;
  if (row > std::numeric_limits<std::uint64_t>::max() / height || pixels.size() != row * height) return std::nullopt;

  // Each scanline with filter type 0 in front.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>((row + 1) * height));
  for (std::uint64_t y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto line = pixels.subspan(static_cast<std::size_t>(y * row), static_cast<std::size_t>(row));
    raw.insert(raw.end(), line.begin(), line.end());
  }

  // zlib header (deflate, 32 KiB window, no dictionary, fastest), stored
  // blocks of at most 65535 bytes, then the Adler-32 of the data.
  std::vector<std::uint8_t> z{0x78, 0x01};
  // Each full block costs 5 header bytes; the 16 cover the last block's header, the 2-byte zlib
  // header and the 4-byte checksum.
  z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    // The low bit marks the final block and the two type bits stay 0 for stored. The length
    // follows low byte first, then its complement, which an inflater compares. For 268502 bytes
    // that makes four full blocks and a last one of 6362.
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  uLong adler = adler32(0L, Z_NULL, 0);
  for (std::size_t done = 0; done < raw.size();) {
    const auto n = static_cast<uInt>(std::min<std::size_t>(raw.size() - done, 1u << 30));
    adler = adler32(adler, raw.data() + done, n);
    done += n;
  }
  // Unlike the block lengths, the Adler-32 goes most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) z.push_back(static_cast<std::uint8_t>(adler >> shift));

  std::vector<std::uint8_t> png = png_rgb_header(width, height);
  put_png_image_data(png, z);
  return png;
}

}  // namespace ziz::game
