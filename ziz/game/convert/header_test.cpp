/*
 * Checks the thumbnail encoder by decoding its output with a small PNG reader built on zlib, then
 * checks the header and thumbnail that a full conversion returns. The encoder tests need no game
 * data; the conversion tests share a fixture whose save and options are altered before the run.
 * Clock rounding is tested directly at its limits.
 */
#include "ziz/game/convert/header.hpp"

#include <cmath>
#include <algorithm>
#include <limits>

#include <gtest/gtest.h>
#include <zlib.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/convert/thumbnail.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;

// PNG stores its integers most significant byte first: 00 00 01 02 reads as 258. The caller must
// leave four bytes from `at`.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The chunks of a PNG file, each checked against its CRC-32; the IDAT data
// inflated into the filtered rows.
struct PngRead {
  std::uint32_t width = 0, height = 0;
  std::uint8_t depth = 0, colour = 0;
  std::vector<std::uint8_t> rows;
  std::vector<std::string> chunks;
};

// Uses EXPECT because ASSERT needs a function that returns void; a failed check is therefore
// recorded and reading goes on.
PngRead read_png(const std::vector<std::uint8_t>& png) {
  PngRead out;
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() >= 8 && std::equal(signature, signature + 8, png.begin()));
  std::vector<std::uint8_t> idat;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
  // its data. The first follows the 8-byte signature.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t n = be32(png, at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    // The CRC covers the type and the data but not the length.
    uLong crc = crc32(0L, png.data() + at + 4, 4 + n);
    EXPECT_EQ(be32(png, at + 8 + n), crc) << type;
    if (type == "IHDR") {
      out.width = be32(png, at + 8);
      out.height = be32(png, at + 12);
      out.depth = png[at + 16];
      out.colour = png[at + 17];
    }
    // A PNG may split one zlib stream over several IDAT chunks, so they are joined before
    // inflating.
    if (type == "IDAT") idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + n);
    out.chunks.push_back(type);
    at += 12 + n;
  }
  // Room for 65536 bytes of rows; a larger image would fail to inflate. `uncompress` sets `size`
  // to the true length, and the second resize trims to it.
  uLongf size = 1 << 16;
  out.rows.resize(size);
  EXPECT_EQ(uncompress(out.rows.data(), &size, idat.data(), idat.size()), Z_OK);
  out.rows.resize(size);
  return out;
}

TEST(Thumbnail, RgbPixelsReadBackRowByRow) {
  std::vector<std::uint8_t> pixels(4 * 2 * 3);
  // Multiples of 7 up to 161 give all 24 bytes different values, so a swapped channel or row
  // shows.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  auto png = encode_png_rgb(pixels, 4, 2);
  ASSERT_TRUE(png);
  const PngRead r = read_png(*png);
  EXPECT_EQ(r.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(r.width, 4u);
  EXPECT_EQ(r.height, 2u);
  EXPECT_EQ(r.depth, 8);
  // Colour type 2 is RGB without a palette or alpha.
  EXPECT_EQ(r.colour, 2);
  std::vector<std::uint8_t> expected;
  // A row is 4 pixels of 3 bytes behind its filter byte, so the two rows come to 26 bytes.
  for (int y = 0; y < 2; ++y) {
    expected.push_back(0);  // no filter
    expected.insert(expected.end(), pixels.begin() + y * 12, pixels.begin() + (y + 1) * 12);
  }
  EXPECT_EQ(r.rows, expected);
}

TEST(Thumbnail, SizesThatDoNotMatchThePixelsGiveNone) {
  const std::vector<std::uint8_t> pixels(24);
  // 4 × 2 × 3 needs 24 bytes; this is one short.
  EXPECT_FALSE(encode_png_rgb(std::span(pixels).first(23), 4, 2));
  EXPECT_FALSE(encode_png_rgb(pixels, 0, 2));
  EXPECT_FALSE(encode_png_rgb(pixels, 4, 0));
  // width × height × 3 past 64 bits.
  EXPECT_FALSE(encode_png_rgb(pixels, 0xFFFFFFFF, 0xFFFFFFFF));
}

// `options` is a member, unlike in a fixture that makes them at each run, so a test can change
// them first and compare the result with them.
class Header : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  ConvertOptions options = testing::convert_options();
  testing::FosWriter save = testing::convert_save();

  FosConversion run() { return testing::convert(*cooked, save, options); }
};

TEST_F(Header, TheHeaderCarriesTheLoadOrderNameAndLevel) {
  save.player_name = "";
  save.location = "Goodsprings";
  // One hour, which the header must give as 3600 seconds.
  save.play_time = "1.00.00";
  const FosConversion out = run();
  EXPECT_EQ(out.header.format, "tmr.save.header/1");
  EXPECT_EQ(out.header.version, "0.8.1");
  EXPECT_EQ(out.header.slot, 3u);
  EXPECT_EQ(out.header.plugins, options.load_order);
  EXPECT_EQ(out.header.location, "Goodsprings");
  EXPECT_DOUBLE_EQ(out.header.play_time, 3600.0);
  EXPECT_GE(out.header.level, 1u);
  EXPECT_TRUE(out.thumbnail.empty());
}

TEST_F(Header, TheScreenshotBecomesAThumbnailOnlyWhenAskedAndWhole) {
  struct Case {
    std::uint32_t width, height;
    std::size_t bytes;
    bool ask;
    bool png;
    bool reported;
  };
  // In order: a whole image, a byte too few, a zero width, a whole image not asked for, and no
  // bytes at all. Only the second and third reach the encoder and are refused, so only they are
  // reported.
  const Case cases[] = {
      {4, 2, 24, true, true, false},  {4, 2, 23, true, false, true}, {0, 2, 24, true, false, true},
      {4, 2, 24, false, false, false}, {4, 2, 0, true, false, false},
  };
  // The .fos reader always gives width × height × 3 bytes; the screenshot is
  // changed after reading to reach the encoder's refusals.
  const save::FosSave read = save.read_back();
  for (const Case& k : cases) {
    save::FosSave fos = read;
    fos.screenshot_width = k.width;
    fos.screenshot_height = k.height;
    fos.screenshot.assign(k.bytes, 0x40);
    options.make_thumbnail = k.ask;
    auto converted = fos_convert(fos, nullptr, cooked->data, cooked->sim, cooked->world, options);
    ASSERT_TRUE(converted) << converted.error().message;
    const FosConversion& out = *converted;
    EXPECT_EQ(!out.thumbnail.empty(), k.png) << k.width << "x" << k.height << " " << k.bytes;
    EXPECT_EQ(out.report.converted.contains("thumbnail_encoded"), k.png);
    EXPECT_EQ(out.report.left_out.contains("thumbnail: screenshot dimensions/bytes invalid for PNG encoding"),
              k.reported);
  }
}

TEST(ClockWhole, TruncatesTowardZeroWithinTheU32Range) {
  EXPECT_EQ(clock_whole(12.9f), 12u);
  EXPECT_EQ(clock_whole(-3.0f), 0u);
  EXPECT_EQ(clock_whole(std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(clock_whole(std::numeric_limits<float>::infinity()), 0u);
  // 5e9 is past 4294967295 and saturates, while infinity above gives 0.
  EXPECT_EQ(clock_whole(5e9f), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace ziz::game
