// The first two parts cut short at every byte.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::SnapWriter;

// One placed reference, read as the world data's reader reads each.
Result<PlacedRef> read_one_ref(SnapReader& r) {
  PlacedRef p;
  ZIZ_TRY(read_placed_ref_into(r, p));
  return p;
}

// Hands out at most `chunk` bytes a call, so refills land inside records.
class ChunkSource final : public ByteSource {
 public:
  ChunkSource(std::span<const std::uint8_t> bytes, std::size_t chunk)
      : bytes_(bytes), chunk_(chunk) {}
  Result<std::size_t> read(std::span<std::uint8_t> out) override {
    const std::size_t n = std::min({out.size(), chunk_, bytes_.size() - pos_});
    if (n > 0) std::memcpy(out.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

Result<void> read_parts(ByteSource& src) {
  SnapReader r(src);
  ZIZ_TRY(read_snap_part1(r));
  ZIZ_TRY(read_snap_part2(r));
  return r.expect_end();
}

Bytes full_stream() {
  SnapWriter w;
  testing::write_snap_part1(w, testing::full_sim_data());
  testing::write_snap_part2(w, testing::full_world_data());
  return w.take();
}

TEST(SnapPartsCut, EveryCutNamesTheRequestItFallsIn) {
  const Bytes full = full_stream();
  {
    // Whole, the two parts read back as written, one after the other.
    MemorySource src(full);
    SnapReader r(src);
    auto sim = read_snap_part1(r);
    ASSERT_TRUE(sim) << sim.error().message;
    EXPECT_EQ(*sim, testing::full_sim_data());
    auto world = read_snap_part2(r);
    ASSERT_TRUE(world) << world.error().message;
    EXPECT_EQ(*world, testing::full_world_data());
    EXPECT_TRUE(r.expect_end());
  }
  const std::regex shape(R"((\d+) bytes past the end at (\d+))");
  for (std::size_t chunk : {std::size_t{SnapReader::BLOCK}, std::size_t{3}}) {
    // Each failing request (offset, width); together they must tile the stream.
    std::map<std::uint64_t, std::uint64_t> requests;
    for (std::size_t k = 0; k < full.size(); ++k) {
      ChunkSource src{ByteView(full).first(k), chunk};
      auto got = read_parts(src);
      ASSERT_FALSE(got) << "cut at " << k;
      std::smatch m;
      ASSERT_TRUE(std::regex_match(got.error().message, m, shape))
          << "cut at " << k << ": " << got.error().message;
      const std::uint64_t width = std::stoull(m[1]), at = std::stoull(m[2]);
      ASSERT_LE(at, k) << got.error().message;
      ASSERT_GT(at + width, k) << got.error().message;
      auto [it, fresh] = requests.emplace(at, width);
      ASSERT_EQ(it->second, width) << "two widths at " << at;
    }
    std::uint64_t next = 0;
    for (const auto& [at, width] : requests) {
      ASSERT_EQ(at, next) << "gap or overlap before " << at;
      next = at + width;
    }
    EXPECT_EQ(next, full.size());
  }
}

TEST(SnapPartsCut, OneByteMoreIsLeftOver) {
  Bytes full = full_stream();
  full.push_back(0);
  MemorySource src(full);
  EXPECT_EQ(read_parts(src).error().message,
            fmt::format("bytes left over after {}", full.size() - 1));
}

// Widths of single fields reasoned by hand: a float reports all four bytes at
// its first, a signature one byte at the first missing one.
TEST(SnapPartsCut, FieldWidths) {
  SnapWriter w;
  testing::write_placed_ref(w, testing::bare_placed_ref());
  const Bytes ref = w.take();
  // u32_1 (1 byte), signature at 1..4, editor id presence at 5, base at 6..7
  // (0x2004 takes two varint bytes), cell 8, field 6 at 9, byte 10, flags
  // 11..12, persistent 13, position from 14.
  struct Case {
    std::size_t cut;
    std::string error;
  };
  const Case cases[] = {
      {0, "1 bytes past the end at 0"},   {3, "1 bytes past the end at 3"},
      {7, "1 bytes past the end at 7"},   {14, "4 bytes past the end at 14"},
      {17, "4 bytes past the end at 14"}, {18, "4 bytes past the end at 18"},
  };
  for (const Case& c : cases) {
    MemorySource src{ByteView(ref).first(c.cut)};
    SnapReader r(src);
    EXPECT_EQ(read_one_ref(r).error().message, c.error) << c.cut;
  }
}

}  // namespace
}  // namespace ziz::snap
