#pragma once
// The save list's thumbnail: the PC save's screenshot as a PNG image.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ziz::game {

// An 8-bit RGB PNG of `pixels`, three bytes a pixel, rows top to bottom.
// None unless both sides are not 0 and the pixels fill them exactly, and
// when the image is too large for the format or the encoder fails.
std::optional<std::vector<std::uint8_t>> encode_png_rgb(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                        std::uint32_t height);

}  // namespace ziz::game
