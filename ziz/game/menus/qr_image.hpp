#pragma once
// QR codes drawn as RGB images, and PNG files of RGB images, for the
// TextToQRCode command.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ziz::game {

struct QrImage {
  std::uint32_t size = 0;             // width and height in pixels
  std::vector<std::uint8_t> pixels;   // size × size × 3, rows top to bottom, RGB
};

// Images past this many pixel bytes are refused: scale and border come
// from scripts.
inline constexpr std::uint64_t MAX_QR_IMAGE_BYTES = 64ull << 20;

// The text as a QR code at error-correction level M (raised when it fits the
// same version), `scale` pixels a module and a quiet zone of `border`
// modules. None when the text does not fit version 40, the scale is 0 or
// the image would be larger than MAX_QR_IMAGE_BYTES.
std::optional<QrImage> text_to_qr_image(std::string_view text, std::uint32_t scale, std::uint32_t border);

// A PNG file of an RGB image, its zlib stream in stored deflate blocks.
// None for a side of 0, pixels that are not width × height × 3 bytes, or an
// image too large for the format.
std::optional<std::vector<std::uint8_t>> write_png(std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint8_t> pixels);

}  // namespace ziz::game
