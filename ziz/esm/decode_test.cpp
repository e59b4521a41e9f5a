/*
 * Checks decode_value and decode_subrecord against exact JSON texts and exact error messages. Most
 * tests are tables of types, bytes and expected outcomes, which a shared runner decodes against
 * one small schema of named types. Comparing dumped text makes key order and number formatting
 * part of the check. The other tests cover limits on work and size, the kind of a number, the
 * status of a whole subrecord, and the path from a compressed record to decoded values.
 */
#include "ziz/esm/decode.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "testing/bytes.hpp"
#include "testing/cpu_time.hpp"
#include "testing/plugin_writer.hpp"
#include "testing/plugin_schema.hpp"

namespace ziz::esm {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;
using std::nullopt;

Bytes f32(float x) { return ByteWriter().f32(x).data(); }
Bytes f64(double x) { return ByteWriter().f64(x).data(); }

// Named types the cases refer to.
Schema named_types() {
  // Only "u16" leads to a usable type. The others fail in three distinct ways: "self" names itself
  // directly, "broken" names a type that isn't defined here, and "loop" comes back to itself
  // through a union until the nesting limit stops it.
  return SchemaBuilder()
      .type("u16", Prim::U16)
      .type("self", named("self"))
      .type("broken", named("nowhere"))
      .type("loop", union_of({variant(nullopt, named("loop"))}))
      .take();
}

// One row of a table. Exactly one of json and error must be set: a non-null json makes the runner
// expect success, a null one makes it compare the message with error.
struct DecodeCase {
  const char* what;
  TypeDef type;
  Bytes data;
  const char* json;   // the value's JSON text, or null on failure
  const char* error;  // the failure's text
};

// Decodes the cases in order, each from the start of its data with a fresh cursor. The final
// position isn't checked, so a row with bytes left over passes if its value is right, as three
// elements out of four bytes do.
void run(const std::vector<DecodeCase>& cases) {
  const Schema schema = named_types();
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Cursor cursor{c.data, 0};
    auto v = decode_value(c.type, cursor, schema);
    // The ASSERT lines leave the whole function, so a row with the wrong outcome hides the rows
    // after it; a mere difference in text lets the run go on.
    if (c.json) {
      ASSERT_TRUE(v.has_value()) << v.error().message;
      EXPECT_EQ(v->dump(), c.json);
    } else {
      ASSERT_FALSE(v.has_value()) << v->dump();
      EXPECT_EQ(v.error().message, c.error);
    }
  }
}

TEST(DecodeValue, Primitives) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Numbers are little-endian: {0x34, 0x12} is 0x1234, or 4660. A 32-bit float is widened to
  // double, so 0.1f prints as 0.10000000149011612. Non-finite numbers dump as null, so those rows
  // can't tell a stored null from a stored NaN. A zstring needs a NUL unless there are no bytes at
  // all, while text keeps its NUL.
  run({
      {"u8", Prim::U8, {0xFF}, "255", nullptr},
      {"u16", Prim::U16, {0x34, 0x12}, "4660", nullptr},
      {"u32", Prim::U32, {0x78, 0x56, 0x34, 0x12}, "305419896", nullptr},
      {"u64", Prim::U64, Bytes(8, 0xFF), "18446744073709551615", nullptr},
      {"i8", Prim::I8, {0xFF}, "-1", nullptr},
      {"i16", Prim::I16, {0x00, 0x80}, "-32768", nullptr},
      {"i32", Prim::I32, {0xFE, 0xFF, 0xFF, 0xFF}, "-2", nullptr},
      {"i64", Prim::I64, Bytes(8, 0xFF), "-1", nullptr},
      {"f32", Prim::F32, f32(1.5f), "1.5", nullptr},
      {"f32 widened", Prim::F32, f32(0.1f), "0.10000000149011612", nullptr},
      {"f32 nan", Prim::F32, f32(nan), "null", nullptr},
      {"f32 infinity", Prim::F32, f32(-std::numeric_limits<float>::infinity()), "null", nullptr},
      {"f64", Prim::F64, f64(2.25), "2.25", nullptr},
      {"f64 infinity", Prim::F64, f64(inf), "null", nullptr},
      {"form id", Prim::FormIdRef, {0x00, 0x00, 0x01, 0x00}, "\"0x00010000\"", nullptr},
      {"form id hex digits", Prim::FormIdRef, {0xEF, 0xBE, 0xAD, 0x0B}, "\"0x0BADBEEF\"", nullptr},
      {"u32 cut short", Prim::U32, {1, 2}, nullptr, "read of 4 bytes at offset 0 exceeds length 2"},
      {"f64 cut short", Prim::F64, {}, nullptr, "read of 8 bytes at offset 0 exceeds length 0"},
      {"zstring", Prim::ZString, bytes_of(std::string_view("abc\0", 4)), "\"abc\"", nullptr},
      {"zstring stops at the first NUL", Prim::ZString, bytes_of(std::string_view("ab\0cd\0", 6)), "\"ab\"",
       nullptr},
      {"zstring empty", Prim::ZString, {}, "\"\"", nullptr},
      {"zstring windows-1252", Prim::ZString, {0x80, 0xE9, 0x00}, "\"€é\"", nullptr},
      {"zstring without NUL", Prim::ZString, bytes_of("a\"\n\x01"), nullptr,
       "zstring not NUL-terminated: \"a\\\"\\n\\u{1}\""},
      {"text", Prim::Text, {'h', 0xE9, 0x00}, "\"hé\\u0000\"", nullptr},
      {"lstring", Prim::LString, {2, 0, 0, 0, 'h', 'i'}, "\"hi\"", nullptr},
      {"lstring text cut short", Prim::LString, {5, 0, 0, 0, 'h'}, nullptr,
       "read of 5 bytes at offset 4 exceeds length 5"},
      {"lstring length cut short", Prim::LString, {1, 0}, nullptr, "read of 4 bytes at offset 0 exceeds length 2"},
      {"bytes", Prim::Bytes, {0xAB, 0x01}, "\"ab01\"", nullptr},
      {"bytes empty", Prim::Bytes, {}, "\"\"", nullptr},
  });
}

TEST(DecodeValue, ZStringLists) {
  auto list = [](std::string_view s) { return bytes_of(s); };
  // The expected lists follow one rule: drop at most two NULs from the end, then split the rest at
  // each NUL, where an empty rest gives no texts. Three NULs alone leave one, which separates two
  // empty texts; two leave nothing and give an empty list.
  run({
      {"one text, doubled NUL", Prim::ZStringList, list(std::string_view("a\0\0", 3)), "[\"a\"]", nullptr},
      {"two texts", Prim::ZStringList, list(std::string_view("a\0b\0", 4)), "[\"a\",\"b\"]", nullptr},
      {"an empty text kept", Prim::ZStringList, list(std::string_view("a\0\0\0", 4)), "[\"a\",\"\"]", nullptr},
      {"no bytes", Prim::ZStringList, {}, "[]", nullptr},
      {"one NUL", Prim::ZStringList, {0}, "[]", nullptr},
      {"two NULs", Prim::ZStringList, {0, 0}, "[]", nullptr},
      {"three NULs", Prim::ZStringList, {0, 0, 0}, "[\"\",\"\"]", nullptr},
      {"without NUL", Prim::ZStringList, list("ab"), nullptr, "zstring array not NUL-terminated: \"ab\""},
  });
}

TEST(DecodeValue, Structures) {
  // Only b is optional. With one byte, nothing is left when b is reached, so the object ends there
  // and the required c isn't missed. With two bytes b takes the second, and c fails at offset 2.
  const TypeDef abc = structure({field("a", Prim::U8), field("b", Prim::U8, true), field("c", Prim::U8)});
  run({
      {"optional field ends the object", abc, {1}, "{\"a\":1}", nullptr},
      {"all fields", abc, {1, 2, 3}, "{\"a\":1,\"b\":2,\"c\":3}", nullptr},
      {"a required field after an optional one", abc, {1, 2}, nullptr,
       "c: read of 1 bytes at offset 2 exceeds length 2"},
      {"keys keep schema order", structure({field("z", Prim::U8), field("a", Prim::U8)}), {1, 2},
       "{\"z\":1,\"a\":2}", nullptr},
      {"errors nest field, index, cause", structure({field("hashes", array_of(Prim::U32))}), Bytes(14, 0), nullptr,
       "hashes: [3]: read of 4 bytes at offset 12 exceeds length 14"},
      {"empty structure", structure({}), {}, "{}", nullptr},
      {"a repeated name keeps its first place and the later value",
       structure({field("x", Prim::U8), field("y", Prim::U8), field("x", Prim::U8)}), {1, 2, 3},
       "{\"x\":3,\"y\":2}", nullptr},
      {"the same in a long structure",
       structure({field("x", Prim::U8), field("a", Prim::U8), field("b", Prim::U8), field("c", Prim::U8),
                  field("d", Prim::U8), field("e", Prim::U8), field("f", Prim::U8), field("g", Prim::U8),
                  field("x", Prim::U8), field("y", Prim::U8)}),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       "{\"x\":9,\"a\":2,\"b\":3,\"c\":4,\"d\":5,\"e\":6,\"f\":7,\"g\":8,\"y\":10}", nullptr},
  });
}

// Structure fields may take no bytes, so the parts of a value are not
// bounded by its bytes: the schema is.
TEST(DecodeValue, PartsStayBoundedByTheBytes) {
  // Seventeen named structures, each holding the next one twice: 2^18
  // parts from no bytes at all, 2^65 with 64 of them.
  SchemaBuilder doubling;
  // The nesting stays below MAX_TYPE_DEPTH, so the count of parts is what has to stop the decoder.
  for (int i = 0; i < 17; ++i)
    doubling.type("t" + std::to_string(i),
                  structure({field("a", named("t" + std::to_string(i + 1))),
                             field("b", named("t" + std::to_string(i + 1)))}));
  // Text decodes without any bytes, so no leaf fails for lack of data and hides the limit on
  // parts.
  doubling.type("t17", Prim::Text);
  const Schema schema = doubling.take();
  Cursor empty{{}, 0};
  auto v = decode_value(named("t0"), empty, schema);
  ASSERT_FALSE(v.has_value()) << v->dump().size();
  // Matched at its end only, because the names of the fields on the way down stand before the
  // cause.
  EXPECT_TRUE(v.error().message.ends_with("value of more than 390 parts from 0 bytes")) << v.error().message;

  // A plain array takes one part per byte and one more for itself, whatever its length.
  const Bytes many(100'000, 7);
  // The allowance has to grow with the data: this array needs 100,001 parts, far above the 390
  // allowed for no bytes.
  Cursor bytes{many, 0};
  auto list = decode_value(array_of(Prim::U8), bytes, schema);
  ASSERT_TRUE(list.has_value()) << list.error().message;
  EXPECT_EQ(list->size(), many.size());
}

TEST(DecodeValue, ALongStructureTakesTimeInProportion) {
  // 40,000 fields of text, the first taking the 1,000 bytes and the others
  // none: a search over the fields already placed, for each field, is 800
  // million name comparisons.
  std::vector<FieldDef> fields;
  for (int i = 0; i < 40'000; ++i) fields.push_back(field("field_" + std::to_string(i), Prim::Text));
  const TypeDef wide = structure(std::move(fields));
  const Schema schema;
  const Bytes data(1000, 'a');
  Cursor cursor{data, 0};
  // CPU time of the process, not elapsed time, so that waiting on a busy machine doesn't count
  // against the bound.
  const auto started = ziz::testing::process_cpu_time();
  auto v = decode_value(wide, cursor, schema);
  const double seconds = std::chrono::duration<double>(ziz::testing::process_cpu_time() - started).count();
  ASSERT_TRUE(v.has_value()) << v.error().message;
  // The limit on parts must let this value through too: 40,000 texts and the object itself from
  // 1,000 bytes, or just over 40 parts a byte.
  EXPECT_EQ(v->size(), 40'000u);
  EXPECT_EQ(v->begin().key(), "field_0");
  EXPECT_LT(seconds, 10.0);
}

TEST(DecodeValue, Arrays) {
  // A count read from the data is held against the bytes left after it: the count 200 takes one of
  // ten bytes, leaving 9. A fixed count from the schema instead fails at the first element the
  // data can't fill, so 2^62 over three bytes must reach [3] without space being set aside for the
  // full count.
  run({
      {"count past the bytes left", counted_array(Prim::U8, Prim::U8), Bytes(10, 200), nullptr,
       "array count 200 with 9 bytes left"},
      {"counted", counted_array(Prim::U8, Prim::U16), {2, 1, 0, 2, 0}, "[1,2]", nullptr},
      {"negative count", counted_array(Prim::I8, Prim::U8), {0xFF}, nullptr, "array count -1 with 0 bytes left"},
      {"u64 count shown signed", counted_array(Prim::U64, Prim::U8), Bytes(8, 0xFF), nullptr,
       "array count -1 with 0 bytes left"},
      {"float count", counted_array(Prim::F32, Prim::U8), f32(1.0f), nullptr, "non-integer base"},
      {"count cut short", counted_array(Prim::U32, Prim::U8), {1}, nullptr,
       "read of 4 bytes at offset 0 exceeds length 1"},
      {"fixed count leaves the rest", array_of(Prim::U8, 3), {1, 2, 3, 4}, "[1,2,3]", nullptr},
      {"fixed count of zero", array_of(Prim::U8, 0), {}, "[]", nullptr},
      {"fixed count element cut short", array_of(Prim::U16, 2), {1, 0, 2}, nullptr,
       "[1]: read of 2 bytes at offset 2 exceeds length 3"},
      {"huge fixed count over little data", array_of(Prim::U8, std::uint64_t{1} << 62), {1, 2, 3}, nullptr,
       "[3]: read of 1 bytes at offset 3 exceeds length 3"},
      {"to the end", array_of(Prim::U16), {1, 0, 2, 0}, "[1,2]", nullptr},
      {"to the end over nothing", array_of(Prim::U16), {}, "[]", nullptr},
      {"element of no bytes", array_of(structure({field("x", Prim::U8, true)}), 2), {}, nullptr,
       "array element consumed no bytes"},
  });
}

TEST(DecodeValue, EnumerationsAndFlags) {
  const TypeDef numbers = enumeration(Prim::U8, {{1, "One"}, {1, "Uno"}, {2, "Two"}});
  // Named bits are 0 and 2. In 0x07 bit 1 is left over and comes out as unknown_bits 0x2; with no
  // bit left over the key is absent.
  const TypeDef ac = flag_set(Prim::U8, {{0, "A"}, {2, "C"}});
  // For the signed flags, 0x80 is -128 and widens to 0xffffffffffffff80. Bit 63 is set, and 71
  // modulo 64 is bit 7, also set; clearing both leaves 0x7fffffffffffff00.
  run({
      {"first matching name", numbers, {1}, "\"One\"", nullptr},
      {"no name gives the number", numbers, {3}, "3", nullptr},
      {"signed base", enumeration(Prim::I16, {{-1, "None"}}), {0xFF, 0xFF}, "\"None\"", nullptr},
      {"u32 does not wrap to -1", enumeration(Prim::U32, {{-1, "None"}}), Bytes(4, 0xFF), "4294967295", nullptr},
      {"enumeration of floats", enumeration(Prim::F64, {}), f64(1), nullptr, "non-integer base"},
      {"flags with unknown bits", ac, {0x07}, "{\"value\":7,\"set\":[\"A\",\"C\"],\"unknown_bits\":\"0x2\"}",
       nullptr},
      {"flags all known", ac, {0x05}, "{\"value\":5,\"set\":[\"A\",\"C\"]}", nullptr},
      {"no flags", ac, {0x00}, "{\"value\":0,\"set\":[]}", nullptr},
      {"signed base is sign-extended, bit numbers modulo 64",
       flag_set(Prim::I8, {{63, "Top"}, {71, "Seven"}}), {0x80},
       "{\"value\":18446744073709551488,\"set\":[\"Top\",\"Seven\"],\"unknown_bits\":\"0x7fffffffffffff00\"}",
       nullptr},
      {"two names of one bit", flag_set(Prim::U8, {{0, "A"}, {0, "B"}}), {0x01},
       "{\"value\":1,\"set\":[\"A\",\"B\"]}", nullptr},
      {"flags cut short", flag_set(Prim::U32, {}), {1}, nullptr, "read of 4 bytes at offset 0 exceeds length 1"},
      {"flags of text", flag_set(Prim::ZString, {}), {0}, nullptr, "non-integer base"},
  });
}

TEST(DecodeValue, UnionsAndNamedTypes) {
  // A variant's first argument is the size it needs; nullopt takes any size. The size compared is
  // what is left at the cursor: in the structure below, a takes one of three bytes, two remain,
  // and the 16-bit variant reads 2.
  const TypeDef num_or_text = union_of({variant(4, Prim::U32), variant(nullopt, Prim::ZString)});
  run({
      {"sized variant", num_or_text, {1, 0, 0, 0}, "1", nullptr},
      {"unsized variant", num_or_text, bytes_of(std::string_view("hello\0", 6)), "\"hello\"", nullptr},
      {"no variant fits", union_of({variant(2, Prim::U16)}), {1, 2, 3}, nullptr, "no union variant for 3 bytes"},
      {"a sized match wins over an earlier unsized one",
       union_of({variant(nullopt, Prim::Bytes), variant(1, Prim::U8)}), {5}, "5", nullptr},
      {"bytes left, not the subrecord's size",
       structure({field("a", Prim::U8), field("u", union_of({variant(2, Prim::U16), variant(nullopt, Prim::U8)}))}),
       {1, 2, 0}, "{\"a\":1,\"u\":2}", nullptr},
      {"union of a named union", union_of({variant(nullopt, named("u16"))}), {7, 0}, "7", nullptr},
      {"named", named("u16"), {1, 0}, "1", nullptr},
      {"names itself", named("self"), {1}, nullptr, "unresolved type"},
      {"inside a field", structure({field("x", named("self"))}), {1}, nullptr, "x: unresolved type"},
      {"missing typedef", named("broken"), {1}, nullptr, "unknown type name \"nowhere\""},
      {"union that names itself", named("loop"), {1}, nullptr, "types nested deeper than 64 levels"},
  });
}

TEST(DecodeValue, NumberKinds) {
  const Schema schema;
  // Returns the value itself rather than its text, since a signed and an unsigned 1 both dump as
  // "1" and the tables can't tell them apart.
  auto decode = [&](TypeDef t, Bytes data) {
    Cursor c{data, 0};
    return decode_value(t, c, schema).value();
  };
  EXPECT_TRUE(decode(Prim::U8, {1}).is_number_unsigned());
  EXPECT_TRUE(decode(Prim::U64, Bytes(8, 0xFF)).is_number_unsigned());
  const Value i = decode(Prim::I8, {1});
  // is_number_integer is true for unsigned numbers too, so both checks are needed to show a signed
  // one.
  EXPECT_TRUE(i.is_number_integer() && !i.is_number_unsigned());
  EXPECT_TRUE(decode(Prim::F32, f32(1.0f)).is_number_float());
  // An enumeration's unnamed number comes out signed even over an unsigned base, while the value
  // of flags is unsigned.
  const Value e = decode(enumeration(Prim::U8, {}), {3});
  EXPECT_TRUE(e.is_number_integer() && !e.is_number_unsigned());
  EXPECT_TRUE(decode(flag_set(Prim::U8, {}), {3})["value"].is_number_unsigned());
}

TEST(DecodeSubrecord, ReportsStatus) {
  // DATA is defined for WEAP itself, the rest as fallbacks. MODB reaches Bytes only through the
  // name "blob", which shows that is_bytes follows named types. FULL has no definition, so its row
  // expects no name, value or error.
  const Schema schema = SchemaBuilder()
                            .type("blob", Prim::Bytes)
                            .in_record("WEAP", "DATA", "data", Prim::U16)
                            .fallback("EDID", "editor_id", Prim::ZString)
                            .fallback("ICON", "icon", Prim::Bytes)
                            .fallback("MODB", "model_bound", named("blob"))
                            .fallback("BAD_", "bad", Prim::U32)
                            .take();
  struct Case {
    const char* sub;
    Bytes data;
    DecodeStatus status;
    const char* name;
    const char* json;
    const char* error;
    bool is_bytes;
  };
  const Case cases[] = {
      {"DATA", {1, 0}, DecodeStatus::decoded, "data", "1", nullptr, false},
      {"DATA", {1, 0, 0xFF}, DecodeStatus::trailing_bytes, "data", "1", "1 trailing bytes: ff", false},
      {"DATA", {1, 0, 0xAB, 0xCD, 0xEF}, DecodeStatus::trailing_bytes, "data", "1", "3 trailing bytes: abcdef", false},
      {"FULL", {1}, DecodeStatus::no_definition, nullptr, nullptr, nullptr, false},
      {"BAD_", {1}, DecodeStatus::failed, "bad", nullptr, "read of 4 bytes at offset 0 exceeds length 1", false},
      {"EDID", {'G', 0}, DecodeStatus::decoded, "editor_id", "\"G\"", nullptr, false},
      {"ICON", {0x0A, 0x0B}, DecodeStatus::decoded, "icon", "\"0a0b\"", nullptr, true},
      {"MODB", {0xFF}, DecodeStatus::decoded, "model_bound", "\"ff\"", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sub) + " over " + std::to_string(c.data.size()) + " bytes");
    Subrecord sub{make_signature(c.sub), c.data, false};
    const DecodedSubrecord d = decode_subrecord(make_signature("WEAP"), sub, schema);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.name, c.name ? std::optional<std::string>(c.name) : nullopt);
    EXPECT_EQ(d.value ? std::optional<std::string>(d.value->dump()) : nullopt,
              c.json ? std::optional<std::string>(c.json) : nullopt);
    EXPECT_EQ(d.error, c.error ? std::optional<std::string>(c.error) : nullopt);
    EXPECT_EQ(d.is_bytes, c.is_bytes);
  }
}

TEST(DecodeSubrecord, DecodesARecordReadFromItsCompressedPayload) {
  const Schema schema =
      SchemaBuilder()
          .type("weapon_flags", flag_set(Prim::U8, {{0, "IgnoresNormalResistance"}, {1, "Automatic"}}))
          .fallback("EDID", "editor_id", Prim::ZString)
          .in_record("WEAP", "DATA", "data",
                     structure({field("value", Prim::I32), field("health", Prim::I32), field("weight", Prim::F32),
                                field("flags", named("weapon_flags"), true)}))
          .in_record("WEAP", "NVVX", "mesh", counted_array(Prim::U32, Prim::U16))
          .take();
  // Four bytes of count and 40,000 two-byte numbers make 80,004 bytes, too many for a subrecord's
  // 16-bit size field, so the length has to travel in an XXXX entry before it.
  ByteWriter mesh;
  mesh.u32(40000);
  for (int i = 0; i < 40000; ++i) mesh.u16(static_cast<std::uint16_t>(i));
  const Bytes plain = PayloadWriter()
                          .zstring("EDID", "Weap9mmPistol")
                          .sub("DATA", ByteWriter().i32(150).i32(-1).f32(3.5f).u8(2).data())
                          .sub("NVVX", mesh.data())
                          .sub("ZZZZ", Bytes{1})
                          .data();
  // The record is a temporary; the subrecords stay usable because the splitter copies their data
  // out of the payload.
  auto subs = record_subrecords(raw_compressed("WEAP", {.form_id = 0x000E3778}, plain));
  ASSERT_TRUE(subs.has_value()) << subs.error().message;
  ASSERT_EQ(subs->size(), 4u);

  std::vector<DecodedSubrecord> decoded;
  for (const Subrecord& s : *subs) decoded.push_back(decode_subrecord(make_signature("WEAP"), s, schema));
  EXPECT_EQ(decoded[0].value->dump(), "\"Weap9mmPistol\"");
  EXPECT_EQ(decoded[1].value->dump(),
            "{\"value\":150,\"health\":-1,\"weight\":3.5,\"flags\":{\"value\":2,\"set\":[\"Automatic\"]}}");
  EXPECT_TRUE((*subs)[2].after_xxxx);
  EXPECT_EQ(decoded[2].status, DecodeStatus::decoded);
  EXPECT_EQ(decoded[2].value->size(), 40000u);
  EXPECT_EQ((*decoded[2].value)[39999], 39999);
  // Finding the last subrecord intact also shows that the splitter took up again at the right
  // place after the long one.
  EXPECT_EQ(decoded[3].status, DecodeStatus::no_definition);
}

}  // namespace
}  // namespace ziz::esm
