/*
 * Builds small co-save chunks byte by byte and checks what the mod list and script array readers
 * make of them. Array bodies start from a shared 17-byte head, are wrapped into a co-save by a
 * helper and go through the whole-file reader, so chunk selection is tested along with decoding.
 * Failures are compared by full message text, offsets included, which pins down the exact read
 * that gave up. A change to the field order or to the length of the head therefore moves the
 * expected offsets.
 */
#include "ziz/save/nvse/extender_chunks.hpp"


#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/nvse_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::ByteWriter;

using testing::cosave_chunk;

// An RVRA body up to and including its element count.
ByteWriter rvra_head(std::uint8_t key_type, std::uint8_t packed, std::uint32_t count) {
  ByteWriter w;
  // The head is 1 + 4 + 1 + 1 + 4 + 2 + 4 = 17 bytes: head byte, id, key type, packed flag, byte
  // list length, the two list bytes and the count. Elements appended by a test thus begin at
  // offset 17, and the truncation messages count from there.
  w.u8(0x11).u32(77).u8(key_type).u8(packed).u32(2).u8(0xA).u8(0xB).u32(count);
  return w;
}

NvseCosave arrays_of(std::vector<Bytes> bodies) {
  NvseCosave c;
  c.plugins.push_back({NVSE_OPCODE_BASE, {}});
  // Version 2 under the extender's own opcode base is what the reader selects, so each body gives
  // one result, in the order passed.
  for (auto& b : bodies) c.plugins[0].chunks.push_back(cosave_chunk("RVRA", 2, std::move(b)));
  return c;
}

// A missing list and an empty list are different answers: no chunk of version 0 gives nullopt,
// while a chunk with count 0 gives an empty vector. Selection runs across plugin records and skips
// other versions, but once a chunk is chosen its error is final. The body {2} promises two names
// and fails at offset 1, although a later chunk is well formed.
TEST(ModList, WhichChunkIsRead) {
  const Bytes two_names = testing::write_sdom({"FalloutNV.esm", "Dead\xE9.esp"});
  struct Case {
    const char* name;
    std::vector<CosavePlugin> plugins;
    std::optional<std::vector<std::string>> names;
    std::string error;
  };
  const std::vector<Case> cases{
      {"no extender record", {{JIP_OPCODE_BASE, {cosave_chunk("SDOM", 0, two_names)}}}, std::nullopt, ""},
      {"another version", {{NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 1, two_names)}}}, std::nullopt, ""},
      {"empty list", {{NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 0, {0})}}}, std::vector<std::string>{}, ""},
      {"names", {{NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 0, two_names)}}},
       std::vector<std::string>{"FalloutNV.esm", "Dead\xC3\xA9.esp"}, ""},
      {"first of two",
       {{NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 1, {9}), cosave_chunk("SDOM", 0, testing::write_sdom({"A.esm"}))}},
        {NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 0, two_names)}}},
       std::vector<std::string>{"A.esm"}, ""},
      {"only the first is decoded",
       {{NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 0, {2})}}, {NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 0, two_names)}}},
       std::nullopt, "truncated: need 2 byte(s) at offset 1, only 0 remaining"},
      {"byte left over", {{NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 0, {0, 0})}}}, std::nullopt,
       "SDOM: 1 unexpected trailing byte(s)"},
      {"empty chunk", {{NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 0, {})}}}, std::nullopt,
       "truncated: need 1 byte(s) at offset 0, only 0 remaining"},
  };
  for (const auto& c : cases) {
    NvseCosave cosave;
    cosave.plugins = c.plugins;
    const auto r = read_cosave_mod_list(cosave);
    // An empty error text marks a row that must succeed, and only then are the names compared;
    // nullopt there means that no list was found.
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.name << ": " << r.error().message;
      EXPECT_EQ(*r, c.names) << c.name;
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().message, c.error) << c.name;
    }
  }
}

// Each row is a number key, a type byte and a value. The key -1.0 comes last and stays last, since
// elements keep file order and are not sorted by key.
TEST(CosaveArrays, ValueTypesAreOneToFour) {
  ByteWriter w = rvra_head(1, 0, 4);
  w.f64(0.5).u8(1).f64(3.0);
  w.f64(1.5).u8(2).u32(0x0100ABCD);
  // The length 2 counts stored bytes. The single byte E9 becomes the two UTF-8 bytes C3 A9, so the
  // decoded text is longer than the stored one.
  w.f64(2.5).u8(3).u16(2).text("s\xE9");
  w.f64(-1.0).u8(4).u32(12);
  const auto arrays = read_cosave_arrays(arrays_of({w.data()}));
  ASSERT_EQ(arrays.size(), 1u);
  ASSERT_TRUE(arrays[0]) << arrays[0].error().message;
  const CosaveArray expected{
      .head_byte = 0x11,
      .id = 77,
      .kind = CosaveArrayKind::Map,
      .byte_list = {0xA, 0xB},
      .elements = {{0.5, CosaveValue{3.0}},
                   {1.5, CosaveValue{CosaveForm{0x0100ABCD}}},
                   {2.5, CosaveValue{std::string("s\xC3\xA9")}},
                   {-1.0, CosaveValue{CosaveArrayRef{12}}}},
  };
  EXPECT_EQ(*arrays[0], expected);
}

TEST(CosaveArrays, KindFromPackedFlagAndKeyType) {
  struct Case {
    std::uint8_t packed, key_type;
    std::optional<CosaveArrayKind> kind;
  };
  // The flag must be exactly 0 or 1, so 2 is refused even with number keys, and text keys are
  // refused in a packed array.
  const Case cases[] = {
      {1, 1, CosaveArrayKind::Array}, {0, 1, CosaveArrayKind::Map}, {0, 3, CosaveArrayKind::StringMap},
      {1, 3, std::nullopt},           {2, 1, std::nullopt},         {0, 2, std::nullopt},
      {0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    // With a count of 0 no element follows, so the head alone decides the outcome.
    const auto arrays = read_cosave_arrays(arrays_of({rvra_head(c.key_type, c.packed, 0).data()}));
    ASSERT_EQ(arrays.size(), 1u);
    if (c.kind) {
      ASSERT_TRUE(arrays[0]) << arrays[0].error().message;
      EXPECT_EQ(arrays[0]->kind, *c.kind);
    } else {
      EXPECT_EQ(arrays[0].error().message,
                fmt::format("RVRA unsupported array kind (packed={}, key_type={})", c.packed, c.key_type));
    }
  }
}

TEST(CosaveArrays, PackedArraysStoreNoKeysAndStringMapsStoreTexts) {
  ByteWriter packed = rvra_head(1, 1, 2);
  // No keys are written here: the reader takes them from the loop position, giving 0.0 and 1.0.
  packed.u8(1).f64(7.0).u8(3).u16(1).text("x");
  ByteWriter strings = rvra_head(3, 0, 1);
  // Byte 81 has no character in this encoding and comes out as the replacement character EF BF BD
  // instead of failing the chunk.
  strings.u16(3).text("K\x81y").u8(2).u32(5);
  const auto arrays = read_cosave_arrays(arrays_of({packed.data(), strings.data()}));
  ASSERT_EQ(arrays.size(), 2u);
  ASSERT_TRUE(arrays[0]) << arrays[0].error().message;
  EXPECT_EQ(arrays[0]->elements, (std::vector<CosaveArrayElement>{{0.0, CosaveValue{7.0}},
                                                                   {1.0, CosaveValue{std::string("x")}}}));
  ASSERT_TRUE(arrays[1]) << arrays[1].error().message;
  EXPECT_EQ(arrays[1]->elements,
            (std::vector<CosaveArrayElement>{{std::string("K\xEF\xBF\xBDy"), CosaveValue{CosaveForm{5}}}}));
}

TEST(CosaveArrays, EachChunkFailsByItself) {
  ByteWriter good = rvra_head(1, 1, 1);
  good.u8(1).f64(1.0);
  ByteWriter bad = rvra_head(1, 1, 1);
  bad.u8(5).f64(1.0);
  ByteWriter trailing = rvra_head(1, 1, 0);
  // With count 0 this byte is never read as an element and is left for the end check to report.
  trailing.u8(0);
  ByteWriter zero = rvra_head(1, 1, 1);
  zero.u8(0);

  // A good body follows the bad one, so the third result shows that reading goes on after an
  // error.
  NvseCosave c = arrays_of({good.data(), bad.data(), good.data(), trailing.data(), zero.data()});
  // Not arrays: another version, another plugin.
  c.plugins[0].chunks.push_back(cosave_chunk("RVRA", 1, {}));
  c.plugins.push_back({JIP_OPCODE_BASE, {cosave_chunk("RVRA", 2, {})}});

  const auto arrays = read_cosave_arrays(c);
  ASSERT_EQ(arrays.size(), 5u);
  EXPECT_TRUE(arrays[0]);
  EXPECT_EQ(arrays[1].error().message, "RVRA unknown value type 5");
  EXPECT_TRUE(arrays[2]);
  EXPECT_EQ(arrays[3].error().message, "RVRA: 1 unexpected trailing byte(s)");
  EXPECT_EQ(arrays[4].error().message, "RVRA unknown value type 0");
}

// Counts and lengths larger than the chunk must end in a truncation error at the first read the
// bytes cannot serve.
TEST(CosaveArrays, ForgedCountsFailOnTheBytes) {
  struct Case {
    const char* name;
    Bytes body;
    std::string message;
  };
  ByteWriter huge_count = rvra_head(1, 1, 4000000000u);
  // After the head, the first element takes 9 bytes and ends at offset 26. The next byte, 1, is
  // read as a number type, which leaves 3 bytes for an 8-byte double at offset 27.
  huge_count.u8(1).f64(1.0).fill(4, 1);
  ByteWriter huge_bytes;
  huge_bytes.u8(0).u32(1).u8(1).u8(1).u32(0xFFFFFFFF).fill(4);
  ByteWriter no_count;
  // Packed flag 2 is unsupported, yet the error is about the absent count, because the count is
  // read before the kind is judged.
  no_count.u8(0).u32(1).u8(1).u8(2).u32(0);
  const Case cases[] = {
      // 30 bytes: one element fits, the second runs out.
      {"element count 4000000000", huge_count.data(), "truncated: need 8 byte(s) at offset 27, only 3 remaining"},
      {"byte list 2^32-1", huge_bytes.data(), "truncated: need 4294967295 byte(s) at offset 11, only 4 remaining"},
      {"unsupported kind without its count", no_count.data(),
       "truncated: need 4 byte(s) at offset 11, only 0 remaining"},
      {"string key past the chunk", (rvra_head(3, 0, 3).u16(1000).u8('a')).data(),
       "truncated: need 1000 byte(s) at offset 19, only 1 remaining"},
  };
  ASSERT_EQ(cases[0].body.size(), 30u);
  for (const auto& c : cases) {
    const auto arrays = read_cosave_arrays(arrays_of({c.body}));
    ASSERT_EQ(arrays.size(), 1u);
    ASSERT_FALSE(arrays[0]) << c.name;
    EXPECT_EQ(arrays[0].error().message, c.message) << c.name;
  }
}

}  // namespace
}  // namespace ziz::save
