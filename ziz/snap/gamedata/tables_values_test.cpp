/*
 * Checks the snapshot table readers against bytes that a SnapWriter lays down in the same field
 * order, with the decoded table or the exact error message as the result. The round-trip test
 * writes an in-memory list through the shared testing writers, reads it back and then cuts the
 * bytes short. The scalar, presence-byte and position tests spell out the encoding by hand, so
 * they still notice a change made alike to writer and reader. The fault test feeds values just
 * past a range, or a count with too little data behind it. The last tests cover key order and the
 * two lookups that run on tables already read.
 */
#include "ziz/snap/gamedata/tables_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/snap_game_data_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;
using testing::truncation_fault;

// Gives a failed read's message, or "(read)" when the read succeeds. An input that is wrongly
// accepted thus shows up as a text mismatch in the caller's comparison, and no error is asked of a
// result that holds none.
template <class F>
std::string error_of(const Bytes& in, F&& read) {
  auto res = read_all(in, read);
  return res ? std::string("(read)") : res.error().message;
}

// Each table written with repeated keys reads back as the last entry of each
// key, and every cut of its bytes ends in the end-of-data error.
TEST(ValueTables, RoundTripAndTruncation) {
  // The reader is passed by value because it is run many times: once here and again inside
  // `truncation_fault`, where `std::nullopt` means that no cut misbehaved. A failed ASSERT_TRUE
  // returns from this lambda only, so the tables after it are still checked.
  const auto check = [](const char* name, const Bytes& bytes, auto read, const auto& expect) {
    auto got = read_all(bytes, read);
    ASSERT_TRUE(got) << name << ": " << got.error().message;
    EXPECT_EQ(*got, expect) << name;
    EXPECT_EQ(truncation_fault(bytes, read), std::nullopt) << name;
  };
  {
    SnapWriter w;
    // Key 0x14 comes twice, so three written entries leave two rows, and 0x14 ends with the raw
    // bytes 00 FF 20 7F instead of REFR. Those bytes also show that a record type need not be
    // printable letters.
    const std::vector<std::pair<FormId, Signature>> e{
        {0x14, esm::make_signature("REFR")}, {7, esm::make_signature("ACTI")},
        {0x14, Signature{0x00, 0xFF, 0x20, 0x7F}}};
    testing::write_form_table(w, e, [](SnapWriter& ww, const Signature& s) { ww.bytes(s); });
    check("form types", w.data(), read_form_type_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    // The empty text is a key like any other and must keep its row.
    const std::vector<std::pair<std::string, FormId>> e{{"goodsprings", 0x104C0C}, {"", 1}};
    testing::write_table(w, e, [](SnapWriter& ww, const std::string& k) { ww.string(k); },
                         [](SnapWriter& ww, FormId v) { ww.u32(v); });
    check("editor ids", w.data(), read_editor_id_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    const std::vector<std::pair<std::string, std::uint64_t>> e{{"a", UINT64_MAX}, {"b", 0}};
    testing::write_table(w, e, [](SnapWriter& ww, const std::string& k) { ww.string(k); },
                         [](SnapWriter& ww, std::uint64_t v) { ww.u64(v); });
    check("text u64", w.data(), read_text_u64_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    // Covers both ends of the signed 64-bit value, the largest id as key and as member, and a form
    // whose list is empty: key 4 must still be in the table.
    const std::vector<std::pair<FormId, std::vector<Relation>>> e{
        {1, {{2, -25}, {3, INT64_MIN}}}, {4, {}}, {0xFFFFFFFF, {{0xFFFFFFFF, INT64_MAX}}}};
    testing::write_form_table(w, e, testing::write_relation_list);
    check("relations", w.data(), read_relation_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    // A present 0 in the second entry must stay distinct from the absent values in the first.
    const std::vector<std::pair<FormId, OptU32Triple>> e{
        {1, {std::nullopt, 5u, std::nullopt}}, {2, {0u, 0xFFFFFFFFu, 1u}}};
    testing::write_form_table(w, e, testing::write_opt_u32_triple);
    check("optional triples", w.data(), read_opt_u32_triple_map, testing::table_of(e));
  }
  {
    SnapWriter w;
    // The first and last bounds are the limits of a signed 16-bit number; the fault test takes the
    // first value beyond them.
    const std::vector<std::pair<FormId, ShortSextet>> e{{9, {-32768, -1, 0, 1, 2, 32767}}};
    testing::write_form_table(w, e, testing::write_short_sextet);
    check("bounds", w.data(), read_short_sextet_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    // Both entries have key 3, so the expected table is the single row {1, 2}.
    const std::vector<std::pair<FormId, ByteU32>> e{{3, {0xFF, 0xFFFFFFFF}}, {3, {1, 2}}};
    testing::write_form_table(w, e, testing::write_byte_u32);
    check("sort keys", w.data(), read_id_byte_u32_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    const std::vector<std::pair<FormId, NameFlag>> e{{5, {"Workbench", true}}, {6, {"", false}}};
    testing::write_form_table(w, e, testing::write_name_flag);
    check("name flags", w.data(), read_id_name_flag_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    const std::vector<std::pair<std::uint16_t, std::vector<U32Triple>>> e{
        {54, {{0x1000, 200, 1}, {0x1001, 400, 0xFFFFFFFF}}}, {65535, {}}};
    testing::write_table(w, e, [](SnapWriter& ww, std::uint16_t k) { ww.u16(k); },
                         testing::write_u32_triple_list);
    check("need stages", w.data(), read_code_triples_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    const std::vector<std::pair<std::uint16_t, std::vector<std::string>>> e{
        {0x48, {"ObjectReference", "Integer"}}, {0, {}}};
    testing::write_table(w, e, [](SnapWriter& ww, std::uint16_t k) { ww.u16(k); },
                         testing::write_string_vec);
    check("parameter kinds", w.data(), read_code_texts_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    const std::vector<std::pair<FormId, CaravanDeck>> e{{0x20, {"Starter", {1, 2, 3}}},
                                                        {0x21, {"Empty", {}}}};
    testing::write_form_table(w, e, testing::write_caravan_deck);
    check("decks", w.data(), read_deck_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    // Both floats are exact in binary, so plain equality is enough after the round trip.
    const std::vector<std::pair<FormId, ImageSpaceEntry>> e{{0x30, {true, 1.0f}},
                                                            {0x31, {false, -0.25f}}};
    testing::write_form_table(w, e, testing::write_image_space_entry);
    check("image spaces", w.data(), read_image_space_table, testing::table_of(e));
  }
  {
    SnapWriter w;
    // This list has no keys, so nothing is merged: the slots are expected back as they are, empty
    // ones included, since a slot is known by its position.
    const std::vector<std::optional<FormId>> slots{std::nullopt, 5u, 0xFFFFFFFFu};
    testing::write_optional_id_list(w, slots);
    check("default objects", w.data(), read_optional_id_list, slots);
  }
  {
    SnapWriter w;
    const std::vector<std::uint8_t> bytes{0, 0xFF, 0x80};
    testing::write_byte_vec(w, bytes);
    check("byte list", w.data(), read_byte_vec, bytes);
  }
}

TEST(ValueTables, ScalarValueTables) {
  // 0: the i32 limits; 1: the i64 extremes from their varints; 2: raw bytes.
  SnapWriter w;
  w.count(2).u32(1).i32(INT32_MIN).u32(2).i32(INT32_MAX);
  // The expected table stands in parentheses because the macro would otherwise split its arguments
  // at the commas inside the braces.
  EXPECT_EQ(read_all(w.data(), read_id_i32_table).value(),
            (FormTable<std::int32_t>{{1, INT32_MIN}, {2, INT32_MAX}}));

  // Signed values are zigzag varints: an odd n stands for -(n + 1) / 2. So 1 reads as -1, and
  // UINT64_MAX as INT64_MIN.
  const Bytes i64s = SnapWriter().count(2).u32(1).varint(1).u32(2).varint(UINT64_MAX).take();
  EXPECT_EQ(read_all(i64s, read_id_i64_table).value(),
            (FormTable<std::int64_t>{{1, -1}, {2, INT64_MIN}}));

  // The value is one raw byte. Taken as a varint, 0xFF would ask for a further byte, and the input
  // ends here.
  const Bytes bytes = SnapWriter().count(1).u32(9).u8(0xFF).take();
  EXPECT_EQ(read_all(bytes, read_id_byte_table).value(), (FormTable<std::uint8_t>{{9, 255}}));

  const Bytes u16s = SnapWriter().count(1).u32(3).varint(65535).take();
  EXPECT_EQ(read_all(u16s, read_id_u16_table).value(), (FormTable<std::uint16_t>{{3, 65535}}));

  // Little-endian 00 00 80 3F is 0x3F800000, which is 1.0f.
  const Bytes f32s = SnapWriter().count(1).u32(4).u8(0).u8(0).u8(0x80).u8(0x3F).take();
  EXPECT_EQ(read_all(f32s, read_id_f32_table).value(), (FormTable<float>{{4, 1.0f}}));

  const Bytes f64s = SnapWriter().count(1).u32(5).fixed64(0xBFF0000000000000ull).take();
  EXPECT_EQ(read_all(f64s, read_id_f64_table).value(), (FormTable<double>{{5, -1.0}}));

  const Bytes u64s = SnapWriter().count(1).u32(6).varint(UINT64_MAX).take();
  EXPECT_EQ(read_all(u64s, read_id_u64_table).value(), (FormTable<std::uint64_t>{{6, UINT64_MAX}}));

  // The count is of written members, not distinct ones: three are read and the set holds two.
  const Bytes set = SnapWriter().count(3).u32(7).u32(7).u32(9).take();
  EXPECT_EQ(read_all(set, read_id_set).value(), (IdSet{7, 9}));

  // A flag byte of 0xFF is true; the text comes before it.
  const Bytes flags = SnapWriter().count(1).u32(1).string("x").u8(0xFF).take();
  EXPECT_EQ(read_all(flags, read_id_name_flag_table).value().at(1), (NameFlag{"x", true}));

  // The image-space flag takes any nonzero byte.
  const Bytes image = SnapWriter().count(1).u32(1).u8(7).f32(2.0f).take();
  EXPECT_EQ(read_all(image, read_image_space_table).value().at(1), (ImageSpaceEntry{true, 2.0f}));
}

TEST(ValueTables, TriplePresenceBytes) {
  // Tags 0, 5, 0: only the middle value has a varint after its tag.
  const Bytes in = SnapWriter().count(1).u32(1).u8(0).u8(5).u32(300).u8(0).take();
  EXPECT_EQ(read_all(in, read_opt_u32_triple_map).value().at(1),
            (OptU32Triple{std::nullopt, 300u, std::nullopt}));
}

// The first position, 2^32, tells saturation from truncation: cut to 32 bits it would be 0, but
// UINT32_MAX is expected. This differs from the other 32-bit fields, which the fault test expects
// to be refused.
TEST(ValueTables, EventScriptPositionsTakeAnyVarint) {
  // Positions past 32 bits are read whole and name no script; the next
  // entry's key follows them.
  const Bytes in = SnapWriter()
                       .count(2)
                       .u32(1)
                       .u8(1)
                       .varint(1ull << 32)
                       .u8(1)
                       .varint(~0ull)
                       .u8(1)
                       .varint(4294967295ull)
                       .u32(2)
                       .u8(0)
                       .u8(0)
                       .u8(1)
                       .varint(7)
                       .take();
  const auto table = read_all(in, read_opt_u32_triple_map);
  ASSERT_TRUE(table.has_value()) << table.error().message;
  EXPECT_EQ(table->at(1), (OptU32Triple{UINT32_MAX, UINT32_MAX, UINT32_MAX}));
  // Reading this entry correctly proves that the long varints before it were consumed to their
  // last byte.
  EXPECT_EQ(table->at(2), (OptU32Triple{std::nullopt, std::nullopt, 7u}));
}

TEST(ValueTables, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    // A plain function pointer, so the lambdas below can capture nothing; each one names its own
    // reader.
    std::string (*read)(const Bytes&);
    std::string expect;
  };
  // Signed inputs are zigzag too: 65536 decodes to 32768 and 0x100000000 to 2^31, each one above
  // its type's maximum. In the last case the count 10,000,000 takes four varint bytes and two
  // items follow, so the data runs out at offset 6.
  const Case cases[] = {
      {"bound 32768", SnapWriter().count(1).u32(1).varint(0).varint(0).varint(0).varint(0).varint(0).varint(65536).take(),
       [](const Bytes& b) { return error_of(b, read_short_sextet_table); }, "out of range for i16"},
      {"i32 value 2^31", SnapWriter().count(1).u32(1).varint(0x100000000ull).take(),
       [](const Bytes& b) { return error_of(b, read_id_i32_table); }, "out of range for i32"},
      {"u16 value 65536", SnapWriter().count(1).u32(1).varint(65536).take(),
       [](const Bytes& b) { return error_of(b, read_id_u16_table); }, "out of range for u16"},
      // The code is refused before its list: nothing follows it here.
      {"need code 70000", SnapWriter().count(1).varint(70000).take(),
       [](const Bytes& b) { return error_of(b, read_code_triples_table); }, "out of range for u16"},
      {"triple value past 32 bits", SnapWriter().count(1).u16(1).count(1).u32(1).varint(1ull << 32).take(),
       [](const Bytes& b) { return error_of(b, read_code_triples_table); }, "out of range for u32"},
      {"set member past 32 bits", SnapWriter().count(1).varint(1ull << 32).take(),
       [](const Bytes& b) { return error_of(b, read_id_set); }, "out of range for u32"},
      {"relation id past 32 bits", SnapWriter().count(1).u32(1).count(1).varint(1ull << 32).take(),
       [](const Bytes& b) { return error_of(b, read_relation_table); }, "out of range for u32"},
      {"slot id past 32 bits", SnapWriter().count(1).u8(1).varint(1ull << 32).take(),
       [](const Bytes& b) { return error_of(b, read_optional_id_list); }, "out of range for u32"},
      {"huge byte list", SnapWriter().count(10'000'000).u8(1).u8(2).take(),
       [](const Bytes& b) { return error_of(b, read_byte_vec); }, "1 bytes past the end at 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.in), c.expect) << c.name;
}

TEST(OrderedIdListTable, SortsByKeyAndKeepsTheLastOfEqualKeys) {
  SnapWriter w;
  // Four entries are written for three distinct keys, with 5 on both sides of 3.
  w.count(4);
  w.u32(5);
  testing::write_u32_list(w, {50});
  w.u32(3);
  testing::write_u32_list(w, {30});
  w.u32(5);
  testing::write_u32_list(w, {51, 52});
  w.u32(9);
  testing::write_u32_list(w, {});
  auto t = read_all(w.data(), read_ordered_id_list_table);
  ASSERT_TRUE(t) << t.error().message;
  std::vector<FormId> keys;
  for (const auto& [k, v] : *t) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<FormId>{3, 5, 9}));
  // The later list replaces the earlier one; the 50 is not kept in front.
  EXPECT_EQ(t->at(5), (IdList{51, 52}));
  EXPECT_EQ(truncation_fault(w.data(), read_ordered_id_list_table), std::nullopt);
}

TEST(DefaultObjects, SlotsAndTheHitEffectFallback) {
  // Three slots: tag 0 is empty, tag 1 is followed by id 5, and tag 0 is empty again.
  const Bytes in{0x03, 0x00, 0x01, 0x05, 0x00};
  const auto slots = read_all(in, read_optional_id_list).value();
  EXPECT_EQ(slots, (std::vector<std::optional<FormId>>{std::nullopt, 5u, std::nullopt}));

  std::vector<std::optional<FormId>> six(6);
  EXPECT_EQ(hit_effect_form(six), DEFAULT_HIT_EFFECT);  // slot 5 empty
  // Five filled slots end at index 4, so slot 5 is past the end and no neighbour's form may stand
  // in for it.
  EXPECT_EQ(hit_effect_form(std::vector<std::optional<FormId>>(5, 1u)), DEFAULT_HIT_EFFECT);
  six[5] = 0x1234;
  EXPECT_EQ(hit_effect_form(six), 0x1234u);
  EXPECT_EQ(default_object(six, 20), std::nullopt);
}

TEST(EditorIds, LookupLowersOnlyAsciiLetters) {
  const TextTable<FormId> table{{"docmitchell", 0x104C0C}, {"caf\xc3\xa9", 2}, {"", 3}};
  EXPECT_EQ(form_by_editor_id(table, "DocMitchell"), 0x104C0Cu);
  EXPECT_EQ(form_by_editor_id(table, "docmitchell"), 0x104C0Cu);
  // Only C, A and F are lowered; the two UTF-8 bytes of the accented letter pass through unchanged
  // and match the stored key.
  EXPECT_EQ(form_by_editor_id(table, "CAF\xc3\xa9"), 2u);
  // An accented capital is not folded.
  EXPECT_EQ(form_by_editor_id(table, "caf\xc3\x89"), std::nullopt);
  EXPECT_EQ(form_by_editor_id(table, ""), 3u);
  // The name is not trimmed, so a trailing space makes it a different key.
  EXPECT_EQ(form_by_editor_id(table, "docmitchell "), std::nullopt);
}

}  // namespace
}  // namespace ziz::snap
