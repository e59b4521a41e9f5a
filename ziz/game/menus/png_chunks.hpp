#pragma once
// The PNG framing the image encoders share: the signature and header of an
// 8-bit RGB image, and chunks with their CRC-32.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ziz::game {

// The signature and the IHDR chunk: 8 bits a sample, RGB, no interlacing.
std::vector<std::uint8_t> png_rgb_header(std::uint32_t width, std::uint32_t height);

// Length, type, data and the CRC-32 of type and data.
void put_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);

// The zlib stream in IDAT chunks of at most 1 MiB (every length fits), then
// IEND.
void put_png_image_data(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> zlib_stream);

}  // namespace ziz::game
