#include "ziz/snap/reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "testing/snap_writer.hpp"
#include "ziz/base/path.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::SnapWriter;

// A source that hands out at most `chunk` bytes a call, to cross refills.
class TrickleSource final : public ByteSource {
 public:
  TrickleSource(Bytes bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  Result<std::size_t> read(std::span<std::uint8_t> out) override {
    std::size_t n = std::min({out.size(), chunk_, bytes_.size() - pos_});
    std::memcpy(out.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::size_t largest_request = 0;

 private:
  Bytes bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

class FailingSource final : public ByteSource {
 public:
  Result<std::size_t> read(std::span<std::uint8_t>) override { return fail("disk on fire"); }
};

template <class F>
auto read_from(const Bytes& bytes, F&& f) {
  MemorySource src(bytes);
  SnapReader r(src);
  return f(r);
}

std::string error_of(const Bytes& bytes, auto&& f) {
  auto res = read_from(bytes, f);
  return res ? std::string("ok") : res.error().message;
}

TEST(SnapPrimitives, Varints) {
  struct Case {
    Bytes in;
    std::string expect;  // value or error
  };
  const Case cases[] = {
      {{0x00}, "0"},
      {{0x7F}, "127"},
      {{0x80, 0x01}, "128"},
      {{0x80, 0x80, 0x00}, "0"},  // non-minimal forms are accepted
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, "18446744073709551615"},
      // The tenth byte lands at bit 63; its bits 1..6 drop silently.
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, "9223372036854775808"},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, "varint too long"},
      // The eleventh byte is missing: the end of data wins.
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, "1 bytes past the end at 10"},
      {{}, "1 bytes past the end at 0"},
      {{0x80}, "1 bytes past the end at 1"},
  };
  for (const Case& c : cases) {
    auto res = read_from(c.in, read_varint);
    EXPECT_EQ(res ? std::to_string(*res) : res.error().message, c.expect);
  }
}

// With eleven or more bytes buffered a varint is decoded in place; it must
// agree with the byte-at-a-time path, in value, error and bytes taken.
TEST(SnapPrimitives, VarintsDecodedInPlaceAgree) {
  const Bytes cases[] = {
      {0x00},
      {0x80, 0x01},
      {0x80, 0x80, 0x00},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F},
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
  };
  auto run = [](const Bytes& in, std::size_t chunk) {
    TrickleSource src(in, chunk);
    SnapReader r(src);
    EXPECT_TRUE(read_u8(r));  // fills the buffer as far as the source allows
    auto v = read_varint(r);
    return std::pair(v ? std::to_string(*v) : v.error().message, r.consumed());
  };
  for (const Bytes& c : cases) {
    Bytes padded{0x00};
    padded.insert(padded.end(), c.begin(), c.end());
    padded.resize(padded.size() + 12, 0xEE);
    // A one-byte trickle keeps the buffer short of eleven bytes.
    EXPECT_EQ(run(padded, padded.size()), run(padded, 1)) << c.size();
  }
}

// Form-id lists are decoded straight from the buffer while it holds five
// bytes; what that path leaves (longer or out-of-range varints, the buffer
// running short) must end as the field-by-field read ends.
TEST(SnapPrimitives, U32ListsDecodedInPlaceAgree) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Bytes too_long{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
  // `count` ids of one to five bytes, then `tail` in place of the rest.
  const auto long_list = [](std::uint64_t count, std::size_t ids, const Bytes& tail) {
    SnapWriter w;
    w.count(count);
    for (std::size_t i = 0; i < ids; ++i) w.u32(static_cast<std::uint32_t>(i * 0x01234567u >> (i % 29)));
    return w.bytes(tail).take();
  };
  const Case cases[] = {
      {"one to five bytes", SnapWriter().count(4).u32(1).u32(0x200000).u32(0xFFFFFFFF).u32(0x80).take()},
      {"hundreds of ids", long_list(700, 700, {})},
      {"past u32 at the 256th id", long_list(300, 255, SnapWriter().varint(1ull << 32).u32(1).take())},
      {"past u32 at the 257th id", long_list(300, 256, SnapWriter().varint(1ull << 32).u32(1).take())},
      {"runs out after hundreds", long_list(800, 513, {})},
      {"a six-byte zero", SnapWriter().count(2).bytes(Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}).u32(7).take()},
      {"past u32", SnapWriter().count(3).u32(1).varint(1ull << 32).u32(2).take()},
      {"too long", SnapWriter().count(2).u32(1).bytes(too_long).take()},
      {"runs out", SnapWriter().count(5).u32(0x200000).u32(0x200001).take()},
      {"runs out inside a varint", SnapWriter().count(2).u32(1).bytes(Bytes{0x80, 0x80}).take()},
  };
  auto run = [](const Bytes& in, std::size_t chunk) {
    TrickleSource src(in, chunk);
    SnapReader r(src);
    auto v = read_u32_list(r);
    std::string got = v ? "" : v.error().message;
    if (v)
      for (std::uint32_t id : *v) got += std::to_string(id) + " ";
    return std::pair(got, r.consumed());
  };
  for (const Case& c : cases) {
    for (const std::size_t pad : {0, 16}) {
      Bytes in = c.bytes;
      in.resize(in.size() + pad, 0x01);
      EXPECT_EQ(run(in, in.size()), run(in, 1)) << c.name << " " << pad;
    }
  }
  EXPECT_EQ(run(cases[0].bytes, 64).first, "1 2097152 4294967295 128 ");
}

TEST(SnapPrimitives, RangeTestedIntegers) {
  auto enc = [](std::uint64_t v) { return SnapWriter().varint(v).take(); };
  EXPECT_EQ(read_from(enc(65535), read_u16).value(), 65535);
  EXPECT_EQ(error_of(enc(65536), read_u16), "out of range for u16");
  EXPECT_EQ(read_from(enc(4294967295u), read_u32).value(), 4294967295u);
  EXPECT_EQ(error_of(enc(4294967296ull), read_u32), "out of range for u32");
  EXPECT_EQ(read_from(enc(4294967295u), read_i32).value(),
            std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(error_of(enc(4294967296ull), read_i32), "out of range for i32");
  EXPECT_EQ(read_from(enc(65535), read_i16).value(), -32768);
  EXPECT_EQ(error_of(enc(65536), read_i16), "out of range for i16");
  EXPECT_EQ(read_from(SnapWriter().i64(INT64_MIN).take(), read_i64).value(), INT64_MIN);
  EXPECT_EQ(read_from(SnapWriter().i64(-3).take(), read_i64).value(), -3);
  EXPECT_EQ(read_from(SnapWriter().i32(123456).take(), read_i32).value(), 123456);
}

TEST(SnapPrimitives, FixedRunsReportTheirShortfall) {
  // Two bytes of a signature: one missing byte at offset 2.
  EXPECT_EQ(error_of({'A', 'B'}, read_signature), "1 bytes past the end at 2");
  // A float reports its whole width at its first byte.
  EXPECT_EQ(error_of({0x00, 0x00}, read_f32), "4 bytes past the end at 0");
  EXPECT_EQ(error_of({0x01, 1, 2, 3},
                     [](SnapReader& r) -> Result<int> {
                       ZIZ_TRY(read_u8(r));
                       ZIZ_TRY(read_fixed64(r));
                       return 0;
                     }),
            "8 bytes past the end at 1");
  auto sig = read_from({'N', 'P', 'C', '_'}, read_signature).value();
  EXPECT_EQ(std::string(sig.begin(), sig.end()), "NPC_");
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(read_from(SnapWriter().f32(nan).take(), read_f32).value()));
}

TEST(SnapPrimitives, PresenceAndTruthBytes) {
  EXPECT_EQ(read_from({0x05}, read_bool).value(), true);
  EXPECT_EQ(read_from({0x00}, read_bool).value(), false);
  EXPECT_EQ(read_from({0x02, 0x07}, read_opt_u8).value(), std::optional<std::uint8_t>(7));
  EXPECT_EQ(read_from({0xFF, 0x00}, read_opt_bool).value(), std::optional<bool>(false));
  EXPECT_EQ(read_from({0x00}, read_opt_u32).value(), std::nullopt);
  EXPECT_EQ(read_from(SnapWriter().present(true).i64(-9).take(), read_opt_i64).value(), -9);
  EXPECT_EQ(error_of({0x01}, read_opt_bytes7), "1 bytes past the end at 1");
}

TEST(SnapPrimitives, Texts) {
  EXPECT_EQ(read_from({0x00}, read_string).value(), "");
  EXPECT_EQ(read_from(SnapWriter().string("Caf\xC3\xA9").take(), read_string).value(),
            "Caf\xC3\xA9");
  EXPECT_EQ(error_of({0x02, 0xC3, 0x28}, read_string), "bad UTF-8");
  // Broken in its last byte, after a word of plain ASCII.
  EXPECT_EQ(error_of({0x09, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xC3}, read_string), "bad UTF-8");
  EXPECT_EQ(error_of({0x05, 'a', 'b'}, read_string), "5 bytes past the end at 1");
  EXPECT_EQ(*read_from(SnapWriter().string("Doc").take(), read_shared_text).value(), "Doc");
}

TEST(SnapPrimitives, HugeLengthCostsOnlyWhatTheFileBacks) {
  // A length of 2^40 over a three-byte tail ends in the end-of-data error
  // without asking for a terabyte.
  Bytes in = SnapWriter().varint(1ull << 40).take();
  in.insert(in.end(), {'a', 'b', 'c'});
  EXPECT_EQ(error_of(in, read_string), fmt::format("{} bytes past the end at 6", 1ull << 40));
}

TEST(SnapPrimitives, ListsCapTheirReservation) {
  SnapWriter w;
  w.count(5'000'000).u8(1).u8(2).u8(3);
  EXPECT_EQ(error_of(w.data(), [](SnapReader& r) { return read_list(r, read_u8); }),
            "1 bytes past the end at 7");
}

TEST(SnapPrimitives, MapsKeepTheLaterOfEqualKeys) {
  SnapWriter w;
  w.count(3).u32(7).string("first").u32(2).string("two").u32(7).string("second");
  auto ordered = read_from(w.data(), [](SnapReader& r) {
    return read_ordered_map<std::uint32_t, std::string>(r, read_u32, read_string);
  });
  ASSERT_TRUE(ordered);
  EXPECT_EQ(ordered->size(), 2u);
  EXPECT_EQ(ordered->at(7), "second");
  auto hashed = read_from(w.data(), [](SnapReader& r) {
    return read_hash_map<std::unordered_map<std::uint32_t, std::string>>(r, read_u32, read_string);
  });
  ASSERT_TRUE(hashed);
  EXPECT_EQ(hashed->at(7), "second");
}

TEST(SnapPrimitives, OrderedSetsSortAndDeduplicate) {
  SnapWriter w;
  w.count(4).u32(9).u32(3).u32(9).u32(1);
  auto set = read_from(w.data(), [](SnapReader& r) { return read_ordered_set(r, read_u32); });
  EXPECT_EQ(set.value(), (std::vector<std::uint32_t>{1, 3, 9}));
}

TEST(SnapPrimitives, VariantIndexes) {
  EXPECT_EQ(error_of({0x03}, [](SnapReader& r) { return read_variant(r, "ArmorClass", 3); }),
            "ArmorClass: no variant 3");
  EXPECT_EQ(
      read_from({0x02}, [](SnapReader& r) { return read_variant(r, "ArmorClass", 3); }).value(),
      2u);
}

TEST(SnapPrimitives, TextMapPairOrdersKeysBytewise) {
  SnapWriter w;
  w.count(3).string("b").varint(2).string("a").varint(1).string("ab").varint(3);
  w.count(1).string("k").count(2).string("x").string("y");
  auto pair = read_from(w.data(), read_text_map_pair).value();
  std::vector<std::string> keys;
  for (auto& [k, v] : pair.values) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "ab", "b"}));
  EXPECT_EQ(pair.lists.at("k"), (std::vector<std::string>{"x", "y"}));
}

TEST(SnapReader, RefillsAcrossBlocksAndCountsConsumed) {
  // Values straddling the 64 KiB block edge, from a source that trickles.
  SnapWriter w;
  for (int i = 0; i < 30000; ++i) w.u32(static_cast<std::uint32_t>(i) * 977u).string("xy");
  const std::size_t total = w.size();
  TrickleSource src(std::move(w).take(), 1000);
  SnapReader r(src);
  for (int i = 0; i < 30000; ++i) {
    ASSERT_EQ(read_u32(r).value(), static_cast<std::uint32_t>(i) * 977u);
    ASSERT_EQ(read_string(r).value(), "xy");
  }
  EXPECT_EQ(r.consumed(), total);
  EXPECT_TRUE(r.expect_end());
}

TEST(SnapReader, FillBuffersWithoutConsuming) {
  Bytes in(1000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 31);
  TrickleSource src(in, 7);
  SnapReader r(src);
  ASSERT_TRUE(r.read_bytes(3));
  ASSERT_TRUE(r.fill(500));
  ASSERT_GE(r.buffered().size(), 500u);
  EXPECT_EQ(r.consumed(), 3u);
  EXPECT_TRUE(std::equal(r.buffered().begin(), r.buffered().end(), in.begin() + 3));
  // Past the end: what there is, and no error; a read past it still fails
  // as its own request.
  ASSERT_TRUE(r.fill(5000));
  EXPECT_EQ(r.buffered().size(), 997u);
  EXPECT_EQ(r.read_bytes(998).error().message, "998 bytes past the end at 3");
  EXPECT_EQ(r.read_bytes(997)->back(), in.back());
  FailingSource failing;
  SnapReader broken(failing);
  EXPECT_EQ(broken.fill(1).error().message, "disk on fire");
}

TEST(SnapReader, EndTest) {
  {
    Bytes in{1, 2};
    MemorySource src(in);
    SnapReader r(src);
    ASSERT_TRUE(read_u8(r));
    EXPECT_EQ(r.expect_end().error().message, "bytes left over after 1");
  }
  {
    // The extra byte still sits in the source, not the buffer.
    Bytes in{1};
    in.resize(SnapReader::BLOCK + 1);
    TrickleSource src(in, SnapReader::BLOCK);
    SnapReader r(src);
    ASSERT_TRUE(r.read_bytes(SnapReader::BLOCK));
    EXPECT_EQ(r.expect_end().error().message,
              fmt::format("bytes left over after {}", SnapReader::BLOCK));
  }
  {
    FailingSource src;
    SnapReader r(src);
    EXPECT_EQ(read_u8(r).error().message, "disk on fire");
  }
}

}  // namespace
}  // namespace ziz::snap

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

// Reservations are sized by what the source can still deliver; measuring a
// file must leave it where it stood.
TEST(SnapReader, ReservationsFollowWhatRemains) {
  const std::string path = ::testing::TempDir() + "snap_remaining.bin";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const Bytes body = SnapWriter().count(5'000'000).u8(1).u8(2).u8(3).take();
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
  }
  auto file = FileSource::open(path);
  ASSERT_TRUE(file);
  SnapReader r(std::move(*file));
  EXPECT_EQ(r.max_remaining(), 7u);
  EXPECT_EQ(read_varint(r).value(), 5'000'000u);
  EXPECT_EQ(r.max_remaining(), 3u);
  EXPECT_EQ(capped(r, 5'000'000), 3u);
  EXPECT_EQ(read_u8(r).value(), 1);  // the first byte after the count, not past the end
  std::remove(path.c_str());

  Bytes in(10, 0);
  TrickleSource unknown(in, 4);  // knows nothing of its length
  SnapReader u(unknown);
  EXPECT_EQ(capped(u, 5'000'000), PREALLOC_CAP);
}

// A count of a few bytes may claim a million elements of kilobytes each: the
// reservation stays within its byte budget, and the list still reads what is
// stored past it.
TEST(SnapReader, ReservationsStayWithinTheirBytes) {
  struct Big {
    std::array<std::uint8_t, 4096> bytes{};
  };
  Bytes in(10, 0);
  TrickleSource unknown(in, 4);
  SnapReader u(unknown);
  std::vector<Big> big;
  reserve_capped(big, u, 5'000'000);
  EXPECT_LE(big.capacity() * sizeof(Big), PREALLOC_BYTES);
  EXPECT_GT(big.capacity(), 0u);

  std::vector<std::uint8_t> small;
  reserve_capped(small, u, 1000);
  EXPECT_GE(small.capacity(), 1000u);

  // A list larger than the budget grows past it as its elements are read.
  using Wide = std::array<std::uint64_t, 16>;
  const std::uint64_t n = PREALLOC_BYTES / sizeof(Wide) + 3;
  SnapWriter w;
  w.count(n);
  for (std::uint64_t i = 0; i < n; ++i) w.u8(static_cast<std::uint8_t>(i));
  const Bytes body = w.take();
  TrickleSource src(body, 1 << 16);
  SnapReader r(src);
  auto list = read_list(r, [](SnapReader& rr) -> Result<Wide> { return Wide{ZIZ_TRY(read_u8(rr))}; });
  ASSERT_TRUE(list) << list.error().message;
  EXPECT_EQ(list->size(), n);
  EXPECT_EQ(list->back()[0], static_cast<std::uint8_t>(n - 1));
}

// The file is named by a path, so a folder name outside the ANSI code page
// reaches the file on Windows too.
TEST(SnapReader, FileIsOpenedByItsPath) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ziz::path_of("snap \xC3\x9C \xE2\x82\xAC \xF0\x9F\x98\x80");
  std::filesystem::create_directories(dir);
  const Bytes body = SnapWriter().u8(7).take();
  std::ofstream(dir / "game.snap", std::ios::binary).write(reinterpret_cast<const char*>(body.data()), 1);
  {
    auto file = FileSource::open(dir / "game.snap");
    ASSERT_TRUE(file) << file.error().message;
    SnapReader r(std::move(*file));
    EXPECT_EQ(read_u8(r).value(), 7);
    EXPECT_FALSE(FileSource::open(dir / "other.snap"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ziz::snap
