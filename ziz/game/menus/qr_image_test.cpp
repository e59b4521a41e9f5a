/*
 * Checks QR drawing and PNG writing by taking their output apart again. A small PNG reader
 * verifies the framing and joins the IDAT data, and zlib inflates it back to rows for comparison.
 * Where the zbar header is available, a real QR reader also decodes the drawn image, which covers
 * the whole path from text to file.
 */
#include "ziz/game/menus/qr_image.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "testing/platform.hpp"

#if __has_include(<zbar.h>)
#include <zbar.h>
// Without this the read-back test is skipped and the others still run.
#define ZIZ_HAVE_ZBAR 1
#endif

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The parts of a PNG file the tests look at: chunk types in file order, the IHDR fields and the
// joined zlib stream.
struct Png {
  std::vector<std::string> chunks;
  std::uint32_t width = 0, height = 0;
  std::uint8_t depth = 0, colour = 0, interlace = 0;
  Bytes zlib;
};

// Walks the chunks, checking every CRC; the IDAT data joined.
Png parse_png(const Bytes& png) {
  Png out;
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  // A chunk takes at least 12 bytes: 4 each for length, type and CRC.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = be32(png, at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    const Bytes data(png.begin() + at + 8, png.begin() + at + 8 + length);
    const uLong crc = crc32(0L, png.data() + at + 4, 4 + length);
    EXPECT_EQ(be32(png, at + 8 + length), crc) << type;
    out.chunks.push_back(type);
    if (type == "IHDR") {
      out.width = be32(data, 0);
      out.height = be32(data, 4);
      // IHDR holds two 4-byte sides, then depth at 8, colour type at 9, compression at 10, filter
      // at 11 and interlace at 12.
      out.depth = data[8];
      out.colour = data[9];
      out.interlace = data[12];
    } else if (type == "IDAT") {
      out.zlib.insert(out.zlib.end(), data.begin(), data.end());
    }
    at += 12 + length;
  }
  return out;
}

// The buffer has one spare byte, so a stream one byte too long shows up as a wrong size, and a
// longer one fails to inflate. uncompress also verifies the Adler-32.
Bytes inflate_all(const Bytes& z, std::size_t expected) {
  Bytes out(expected + 1);
  uLongf size = out.size();
  EXPECT_EQ(uncompress(out.data(), &size, z.data(), z.size()), Z_OK);
  out.resize(size);
  return out;
}

// A version 1 code has 21 modules a side; a border of 1 on both sides makes 23, and 23 * 13 = 299
// pixels. The byte count is 299 * 299 * 3.
TEST(QrImage, OneLetterGivesAVersionOneCodeDrawnInScaledModules) {
  const auto image = text_to_qr_image("A", 13, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size, 299u);
  ASSERT_EQ(image->pixels.size(), 268'203u);
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &image->pixels[(y * 299 + x) * 3]; };
  std::size_t dark = 0;
  for (std::uint32_t my = 0; my < 23; ++my) {
    for (std::uint32_t mx = 0; mx < 23; ++mx) {
      // The top-left pixel stands for its module, and the loops below require the other pixels of
      // the 13 by 13 block to match it in all three channels.
      const std::uint8_t v = pixel(mx * 13, my * 13)[0];
      if (mx == 0 || my == 0 || mx == 22 || my == 22) {
        EXPECT_EQ(v, 255);  // the quiet zone
      }
      dark += v == 0;
      for (std::uint32_t y = my * 13; y < my * 13 + 13; ++y)
        for (std::uint32_t x = mx * 13; x < mx * 13 + 13; ++x)
          for (int c = 0; c < 3; ++c) ASSERT_EQ(pixel(x, y)[c], v) << x << "," << y;
    }
  }
  // The finder pattern's dark corner module, and a light separator module.
  EXPECT_EQ(pixel(13, 13)[0], 0);
  // Image module 8 is code module 7 once the border is taken off, which lies just outside the
  // 7-module finder pattern.
  EXPECT_EQ(pixel(13 * 8, 13 * 8)[0], 255);
  // A rough floor among the 441 code modules that catches a nearly blank drawing.
  EXPECT_GT(dark, 100u);
  // One IDAT of stored blocks: 299 rows of 898 bytes in five blocks.
  EXPECT_EQ(write_png(image->size, image->size, image->pixels)->size(), 268'590u);

  // Empty text is no error: it still gives a version 1 code with the same size as "A".
  const auto empty = text_to_qr_image("", 13, 1);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size, 299u);
  EXPECT_EQ(text_to_qr_image("A", 1, 0)->size, 21u);
}

TEST(QrImage, RefusesWhatCannotBeDrawn) {
  EXPECT_FALSE(text_to_qr_image(std::string(3000, 'x') + "\x01", 13, 1));  // past version 40 at level M
  // Version 40 at level M holds 2331 bytes, so 2000 fit.
  EXPECT_TRUE(text_to_qr_image(std::string(2000, 'x'), 1, 0));
  EXPECT_FALSE(text_to_qr_image("A", 0, 1));
  // The side of 23 * 2^20 passes the bound on the side alone; its pixel byte count is what gets
  // refused.
  EXPECT_FALSE(text_to_qr_image("A", 1u << 20, 1));  // the image would not fit the budget
  // The border has to be widened before doubling: in 32 bits, 21 + 2 * 0xFFFFFFFF would wrap to 19
  // and look drawable.
  EXPECT_FALSE(text_to_qr_image("A", 1, 0xFFFFFFFF));
}

TEST(WritePng, StoredBlocksInflateToTheFilteredRows) {
  struct Case {
    std::uint32_t width, height;
  };
  // The smallest image, one whose rows need several stored blocks, and one with unequal sides that
  // would expose swapped width and height.
  for (const Case& c : {Case{1, 1}, Case{299, 299}, Case{5, 3}}) {
    SCOPED_TRACE(c.width);
    Bytes pixels(std::size_t{c.width} * c.height * 3);
    // The multiplier is odd, so 256 successive bytes all differ and a shifted or dropped byte
    // shows up in the comparison.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const auto png = write_png(c.width, c.height, pixels);
    ASSERT_TRUE(png);
    const Png parsed = parse_png(*png);
    EXPECT_EQ(parsed.chunks.front(), "IHDR");
    EXPECT_EQ(parsed.chunks.back(), "IEND");
    for (std::size_t i = 1; i + 1 < parsed.chunks.size(); ++i) EXPECT_EQ(parsed.chunks[i], "IDAT");
    EXPECT_EQ(parsed.width, c.width);
    EXPECT_EQ(parsed.height, c.height);
    EXPECT_EQ(parsed.depth, 8);
    EXPECT_EQ(parsed.colour, 2);
    EXPECT_EQ(parsed.interlace, 0);
    ASSERT_GE(parsed.zlib.size(), 2u);
    EXPECT_EQ(parsed.zlib[0], 0x78);
    EXPECT_EQ(parsed.zlib[1], 0x01);
    // Bit 0 is the final-block flag and bits 1 and 2 are the block type, hence the mask of 6.
    EXPECT_EQ(parsed.zlib[2] & 6, 0);  // stored
    // The expected stream content is rebuilt independently: a 0 filter byte, then the row's
    // pixels.
    Bytes rows;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      rows.push_back(0);
      rows.insert(rows.end(), pixels.begin() + y * c.width * 3, pixels.begin() + (y + 1) * c.width * 3);
    }
    EXPECT_EQ(inflate_all(parsed.zlib, rows.size()), rows);
  }
  EXPECT_FALSE(write_png(0, 1, {}));
  EXPECT_FALSE(write_png(1, 0, {}));
  // A 2 by 2 image needs 12 bytes, so one too few and one too many are both refused.
  EXPECT_FALSE(write_png(2, 2, Bytes(11)));
  EXPECT_FALSE(write_png(2, 2, Bytes(13)));
}

TEST(QrImage, DrawnCodesReadBack) {
#ifndef ZIZ_HAVE_ZBAR
  ZIZ_SKIP_ON_WINDOWS("the test build there has no QR reader");
  GTEST_SKIP() << "no QR reader";
#else
  using namespace zbar;  // its C++ header puts the C interface there
  // The texts cover one letter, mixed characters, digits alone and a long text that needs a much
  // larger code.
  for (const std::string& text :
       std::vector<std::string>{"A", "Hello, Mojave 2281", "0123456789", std::string(900, 'q')}) {
    const auto image = text_to_qr_image(text, 13, 1);
    ASSERT_TRUE(image);
    // The PNG's rows are the image: read the code from them.
    const auto png = write_png(image->size, image->size, image->pixels);
    ASSERT_TRUE(png);
    const Bytes rows = inflate_all(parse_png(*png).zlib, (std::size_t{image->size} * 3 + 1) * image->size);
    // One channel is enough, since dark and light modules have equal R, G and B. The + 1 steps
    // over each row's filter byte.
    std::vector<std::uint8_t> grey;
    for (std::uint32_t y = 0; y < image->size; ++y)
      for (std::uint32_t x = 0; x < image->size; ++x) grey.push_back(rows[y * (image->size * 3 + 1) + 1 + x * 3]);
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE applies the setting to all symbologies, so the type check below means something.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* z = zbar_image_create();
    zbar_image_set_format(z, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(z, image->size, image->size);
    // With no cleanup handler zbar does not free the pixels; grey keeps them and must outlive the
    // image.
    zbar_image_set_data(z, grey.data(), grey.size(), nullptr);
    // The result is the number of symbols found, so exactly one code must be read.
    EXPECT_EQ(zbar_scan_image(scanner, z), 1);
    const zbar_symbol_t* symbol = zbar_image_first_symbol(z);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(zbar_symbol_get_type(symbol), ZBAR_QRCODE);
    EXPECT_EQ(std::string(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol)), text);
    zbar_image_destroy(z);
    zbar_image_scanner_destroy(scanner);
  }
#endif
}

}  // namespace
}  // namespace ziz::game
