/*
 * Tests the plugin record store from the schema up to whole records, along with the cell for
 * decoded values and the JSON parser behind it. Large samples go through the test writer and back,
 * while hand-written bytes fix the stored form of single definitions, and tables of bad input fix
 * the error texts. One test measures heap use while nested definitions claim huge counts, and
 * another lets threads race to fill one cell. The full schema built near the top serves both the
 * schema and the record tests.
 */
#include "ziz/snap/gamedata/plugin_records.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/heap_in_use.hpp"
#include "testing/heap_noting_source.hpp"
#include "testing/platform.hpp"
#include "testing/snap_gamedata2_writer.hpp"
#include "ziz/snap/gamedata/json_text.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using esm::Prim;
using esm::TypeDef;
using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Lets the tests compare two schemas by their written form, which covers what the writer puts out
// without listing members.
Bytes schema_bytes(const esm::Schema& s) {
  SnapWriter w;
  testing::write_schema(w, s);
  return w.take();
}

// Gives "ok" for input that reads well, so one table can hold both passing and failing cases, such
// as 64 and 65 nested arrays.
template <class F>
std::string error_of(const Bytes& in, F&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

// A schema that uses every kind of type definition, nested.
esm::Schema full_schema() {
  esm::Schema s;
  esm::Struct pos;
  pos.fields.push_back(esm::FieldDef{"x", TypeDef(Prim::F32), false});
  pos.fields.push_back(esm::FieldDef{"y", TypeDef(Prim::F32), true});
  s.typedefs.emplace("Pos", TypeDef(std::move(pos)));
  // The values try the signed range: zigzag turns -1 into 1, 0 into 0 and INT64_MIN into
  // UINT64_MAX, the longest varint there is.
  s.typedefs.emplace("Kind", TypeDef(esm::Enum{Prim::U8, {{-1, "None"}, {0, "Ammo"}, {INT64_MIN, "Low"}}}));
  // Bit 0 is named twice on purpose: both names must survive in order, which a container keyed by
  // bit would not allow. The bit 4294967295 is the largest that fits 32 bits.
  s.typedefs.emplace("Bits", TypeDef(esm::Flags{Prim::U32, {{0, "Hidden"}, {4294967295u, "Top"}, {0, "Again"}}}));
  // The arrays here cover the four mixes of the two optional counts: "Points" has just a count
  // kind, "Fixed" has both, the one inside "Either" has neither, and a fixed count alone is left
  // out.
  s.typedefs.emplace("Points", TypeDef(esm::Array{TypeDef(esm::Named{"Pos"}), std::nullopt, Prim::U16}));
  s.typedefs.emplace("Fixed", TypeDef(esm::Array{TypeDef(Prim::U8), UINT64_MAX, Prim::U32}));
  esm::Union u;
  u.cases.push_back(esm::UnionCase{4, TypeDef(Prim::U32)});
  u.cases.push_back(esm::UnionCase{std::nullopt, TypeDef(esm::Array{TypeDef(Prim::Bytes), {}, {}})});
  s.typedefs.emplace("Either", TypeDef(std::move(u)));
  // EDID is defined here and again under WEAP with another name, so a lookup shows which of the
  // two it found.
  s.fallback_subrecords.emplace(esm::make_signature("EDID"),
                                esm::SubrecordDef{"editor_id", TypeDef(Prim::ZString), "Editor ID", std::nullopt});
  esm::RecordDef weap;
  weap.name = "Weapon";
  weap.text_2 = "WEAP";
  weap.subrecords.emplace(esm::make_signature("DATA"),
                          esm::SubrecordDef{"data", TypeDef(esm::Named{"Pos"}), "", std::string("main data")});
  weap.subrecords.emplace(esm::make_signature("EDID"),
                          esm::SubrecordDef{"weapon_id", TypeDef(Prim::ZString), "", std::nullopt});
  weap.flag_names = {{2, "Quest item"}, {10, "Unknown"}};
  weap.opt_text = "weapons";
  s.records.emplace(esm::make_signature("WEAP"), std::move(weap));
  // A record definition left at its defaults, with empty texts and no subrecords, must survive
  // too.
  s.records.emplace(esm::make_signature("NPC_"), esm::RecordDef{});
  s.text_list_4 = {"a", "", "b"};
  return s;
}

TEST(PluginSchema, RoundTripsEveryDefinition) {
  const Bytes bytes = schema_bytes(full_schema());
  auto s = read_all(bytes, read_schema);
  ASSERT_TRUE(s) << s.error().message;
  // Everything kept comes back out byte for byte.
  EXPECT_EQ(schema_bytes(*s), bytes);
  // Complements the round trip: the helper looks for trouble when the same bytes are cut short,
  // and nullopt means that it found none.
  EXPECT_EQ(testing::truncation_fault(bytes, read_schema), std::nullopt);
  // The record's own definition first, the fallback for the rest.
  const auto weap = esm::make_signature("WEAP");
  // Three outcomes of the lookup: WEAP has its own EDID, ARMO is not in the schema and gets the
  // fallback, and MODL is in neither place, which gives null.
  EXPECT_EQ(esm::lookup_field_def(*s, weap, esm::make_signature("EDID"))->name, "weapon_id");
  EXPECT_EQ(esm::lookup_field_def(*s, esm::make_signature("ARMO"), esm::make_signature("EDID"))->name,
            "editor_id");
  EXPECT_EQ(esm::lookup_field_def(*s, weap, esm::make_signature("MODL")), nullptr);
  const auto* fixed = s->typedefs.at("Fixed").as<esm::Array>();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->fixed_count, UINT64_MAX);
  EXPECT_EQ(fixed->count_prim, Prim::U32);
}

TEST(PluginSchema, WireForms) {
  // Four zero counts: an empty schema in which nothing is found.
  auto empty = read_all(Bytes{0, 0, 0, 0}, read_schema).value();
  EXPECT_TRUE(empty.typedefs.empty() && empty.records.empty() && empty.text_list_4.empty());
  EXPECT_EQ(esm::lookup_field_def(empty, esm::make_signature("WEAP"), esm::make_signature("EDID")), nullptr);

  // An array of kind 5 with neither a fixed count nor a count kind.
  auto arr = read_all(Bytes{0x03, 0x00, 0x05, 0x00, 0x00}, read_typedef).value();
  const auto* a = arr.as<esm::Array>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(*a->element->as<Prim>(), static_cast<Prim>(5));
  EXPECT_FALSE(a->fixed_count || a->count_prim);

  // Enum values are zigzag: the varint 1 is -1.
  auto en = read_all(Bytes{0x04, 0x00, 0x01, 0x01, 0x01, 'n'}, read_typedef).value();
  EXPECT_EQ(en.as<esm::Enum>()->values.at(0).value, -1);

  // Any non-zero byte makes a member optional.
  auto st = read_all(Bytes{0x02, 0x01, 0x01, 'm', 0x00, 0x03, 0x02}, read_typedef).value();
  EXPECT_TRUE(st.as<esm::Struct>()->fields.at(0).optional);

  // Union cases: a sized case and an open one; presence bytes 2 and 0.
  auto un = read_all(Bytes{0x06, 0x02, 0x02, 0x08, 0x00, 0x09, 0x00, 0x01, 0x01, 'T'}, read_typedef).value();
  const auto& cases = un.as<esm::Union>()->cases;
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].size, 8u);
  EXPECT_EQ(*cases[0].ty->as<Prim>(), Prim::F64);
  EXPECT_EQ(cases[1].size, std::nullopt);
  EXPECT_EQ(cases[1].ty->as<esm::Named>()->name, "T");

  // Subrecord definition: name "n", primitive 2, text "t", optional text
  // "o" behind presence byte 5.
  const Bytes sub{0x01, 'n', 0x00, 0x02, 0x01, 't', 0x05, 0x01, 'o'};
  auto sd = read_all(sub, read_subrecord_def).value();
  EXPECT_EQ(sd.name, "n");
  EXPECT_EQ(*sd.ty.as<Prim>(), Prim::U32);
  EXPECT_EQ(sd.text_2, "t");
  EXPECT_EQ(sd.opt_text, "o");
  // Record definition: "R", "S", one subrecord under "DATA", flag bit 3 "f",
  // no optional text.
  Bytes rec{0x01, 'R', 0x01, 'S', 0x01, 'D', 'A', 'T', 'A'};
  // The subrecord bytes checked above are reused as they are: a map entry is the four signature
  // characters followed by a plain subrecord definition.
  rec.insert(rec.end(), sub.begin(), sub.end());
  rec.insert(rec.end(), {0x01, 0x03, 0x01, 'f', 0x00});
  auto rd = read_all(rec, read_record_def).value();
  EXPECT_EQ(rd.name, "R");
  EXPECT_EQ(rd.text_2, "S");
  EXPECT_EQ(rd.subrecords.at(esm::make_signature("DATA")).name, "n");
  ASSERT_EQ(rd.flag_names.size(), 1u);
  EXPECT_EQ(rd.flag_names[0].bit, 3u);
  EXPECT_EQ(rd.flag_names[0].name, "f");
  EXPECT_EQ(rd.opt_text, std::nullopt);
  // Schema: type "A" a u8, the fallback "EDID", no records, one text "x".
  Bytes schema{0x01, 0x01, 'A', 0x00, 0x00, 0x01, 'E', 'D', 'I', 'D'};
  schema.insert(schema.end(), sub.begin(), sub.end());
  schema.insert(schema.end(), {0x00, 0x01, 0x01, 'x'});
  auto sc = read_all(schema, read_schema).value();
  EXPECT_EQ(*sc.typedefs.at("A").as<Prim>(), Prim::U8);
  EXPECT_EQ(sc.fallback_subrecords.at(esm::make_signature("EDID")).text_2, "t");
  EXPECT_TRUE(sc.records.empty());
  EXPECT_EQ(sc.text_list_4, (std::vector<std::string>{"x"}));

  // A repeated type name keeps the later definition.
  auto dup = read_all(Bytes{0x02, 0x01, 'A', 0x00, 0x02, 0x01, 'A', 0x00, 0x08, 0x00, 0x00, 0x00}, read_schema)
                 .value();
  EXPECT_EQ(*dup.typedefs.at("A").as<Prim>(), Prim::F32);
}

// `depth` arrays around a primitive.
Bytes nested_arrays(int depth) {
  SnapWriter w;
  // All the heads come first and all the counts last, because an array stores its element before
  // its own counts. Depth 2 gives two heads, the primitive's two indexes, then four absent marks,
  // two for each array.
  for (int i = 0; i < depth; ++i) w.variant(3);
  w.variant(0).variant(0);
  for (int i = 0; i < depth; ++i) w.present(false).present(false);
  return w.take();
}

TEST(PluginSchema, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;
  };
  // In the count kind case the element and the missing fixed count read well, so the fault comes
  // from the last byte, 0x10, behind its presence byte. The two nesting cases sit on either side
  // of the limit.
  const Case cases[] = {
      {"type index 7", {0x07}, "TypeDef: no variant 7"},
      {"primitive 16", {0x00, 0x10}, "Prim: no variant 16"},
      {"count kind 16", {0x03, 0x00, 0x00, 0x00, 0x01, 0x10}, "Prim: no variant 16"},
      {"flag bit past 32 bits", SnapWriter().variant(5).variant(2).count(1).varint(4294967296ull).string("x").take(),
       "out of range for u32"},
      {"name not UTF-8", {0x01, 0x01, 0xFF}, "bad UTF-8"},
      {"64 nested arrays", nested_arrays(64), "ok"},
      {"65 nested arrays", nested_arrays(65), "TypeDef nested deeper than 64"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.in, read_typedef), c.expect) << c.name;
  // A structure member counts as a level too.
  SnapWriter deep;
  // The primitive inside 65 structures is at depth 65, one past the limit. The input is otherwise
  // complete, closing flags included, so nothing but the depth can fail it.
  for (int i = 0; i < 65; ++i) deep.variant(2).count(1).string("m");
  deep.variant(0).variant(0);
  for (int i = 0; i < 65; ++i) deep.boolean(false);
  EXPECT_EQ(error_of(deep.data(), read_typedef), "TypeDef nested deeper than 64");
}

// Structures and unions nest 60 deep, each claiming far more members or
// cases than the file holds, over a megabyte the counts fit within: the open
// levels hold room for what arrived, not one table's worth each, and the
// read still ends where the data does.
TEST(PluginSchema, NestedDefinitionsHoldNoRoomForTheirClaims) {
  ZIZ_SKIP_ON_WINDOWS("the heap in use is read from the C library");
  // Real data that follows the false counts, so that a limit taken from the bytes left in the
  // input would still allow a large table at each level.
  const std::string megabyte(std::size_t{1} << 20, 'x');
  struct Case {
    const char* what;
    void (*open_level)(SnapWriter&);
    // After the innermost level's first entry (a u8): the megabyte, in the
    // next entry.
    void (*rest)(SnapWriter&, const std::string&);
  };
  const Case cases[] = {
      {"structures", [](SnapWriter& w) { w.variant(2).count(std::uint64_t{1} << 62).string("m"); },
       [](SnapWriter& w, const std::string& mb) { w.boolean(false).string(mb); }},
      {"unions", [](SnapWriter& w) { w.variant(6).count(std::uint64_t{1} << 62).present(false); },
       [](SnapWriter& w, const std::string& mb) { w.present(false).variant(1).string(mb); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapWriter w;
    // One type definition named "deep" holds the whole nest.
    w.count(1).string("deep");
    // 60 levels stay under the limit of 64, so the read must end for lack of data and not for its
    // depth.
    for (int i = 0; i < 60; ++i) c.open_level(w);
    w.variant(0).variant(0);
    // Closes the first entry of the innermost level and spends the megabyte on the second, as a
    // member's name or as the name a case refers to. The reader then asks for more and finds the
    // end.
    c.rest(w, megabyte);
    testing::HeapNotingSource src(w.data());
    // Taken once the input and its source exist, so their memory is not charged to the read.
    const std::size_t before = testing::heap_in_use();
    const auto got = [&] {
      SnapReader r(src);
      return read_schema(r);
    }();
    ASSERT_FALSE(got);
    // The position must be the full size of the input: the reader went through the megabyte and
    // stopped at the very end, not at an inflated count.
    EXPECT_TRUE(got.error().message.ends_with(fmt::format("bytes past the end at {}", w.size())))
        << got.error().message;
    // One preallocation allowance for the whole read, not one for each of the 60 open levels. The
    // further 4 MiB leave room for the megabyte name and the levels themselves.
    EXPECT_LE(src.most() - before, PREALLOC_BYTES + (std::size_t{4} << 20));
  }
}

// The signature and form id vary, the rest is fixed. The data size 6 matches none of the payloads
// used below, which have 3, 0, 1 and 1 bytes, so a reader that took the payload's length from the
// header would fail. The revision and second version are the largest their widths hold.
esm::RecordHeader header(const char* sig, std::uint32_t form_id) {
  return esm::RecordHeader{esm::make_signature(sig), 6, esm::RECORD_COMPRESSED, form_id, 0xFFFFFFFF, 15, 65535};
}

TEST(PluginRecordStore, RecordsByKey) {
  // Each row gives key, header, payload, offset and decoded list. For the last, nullopt means left
  // undecoded, while an empty vector is a decoded list without entries.
  const std::vector<testing::StoredRecord> stored{
      {0x10, header("WEAP", 0x10), {1, 2, 3}, 0, std::nullopt},
      // Kept under its key whatever its header says.
      {0x11, header("NPC_", 0x999), {}, UINT64_MAX, std::vector<std::pair<std::string, std::string>>{}},
      {0x12, header("MISC", 0x12), {9}, 7,
       std::vector<std::pair<std::string, std::string>>{{"EDID", "\"Caps\""}, {"DATA", "{\"value\": 1, \"w\": [0.5]}"}}},
      // The later record of a key replaces the earlier one.
      {0x10, header("ARMO", 0x10), {4}, 42, std::nullopt},
  };
  SnapWriter w;
  testing::write_plugin_records(w, full_schema(), stored);
  auto store = read_all(w.data(), read_plugin_records);
  ASSERT_TRUE(store) << store.error().message;
  EXPECT_EQ(testing::truncation_fault(w.data(), read_plugin_records), std::nullopt);
  EXPECT_EQ(schema_bytes(store->schema), schema_bytes(full_schema()));
  // Four records were written, but key 0x10 occurs twice.
  ASSERT_EQ(store->records.size(), 3u);

  const PluginRecord& armo = store->records.at(0x10);
  EXPECT_EQ(armo.raw.header.signature, esm::make_signature("ARMO"));
  EXPECT_EQ(*armo.raw.payload, (std::vector<std::uint8_t>{4}));
  EXPECT_EQ(armo.raw.offset, 42u);
  // Null tells a user of the record that it has yet to be decoded.
  EXPECT_EQ(armo.decoded.get(), nullptr);

  const PluginRecord& npc = store->records.at(0x11);
  EXPECT_EQ(npc.raw.header.form_id, 0x999u);
  EXPECT_EQ(npc.raw.header.flags, esm::RECORD_COMPRESSED);
  EXPECT_EQ(npc.raw.header.revision, 0xFFFFFFFFu);
  EXPECT_EQ(npc.raw.header.version, 15);
  EXPECT_EQ(npc.raw.header.version2, 65535);
  EXPECT_EQ(npc.raw.offset, UINT64_MAX);
  // An empty decoded list still counts as decoded.
  ASSERT_NE(npc.decoded.get(), nullptr);
  EXPECT_TRUE(npc.decoded.get()->empty());

  const DecodedSubrecords* misc = store->records.at(0x12).decoded.get();
  ASSERT_NE(misc, nullptr);
  ASSERT_EQ(misc->size(), 2u);
  EXPECT_EQ((*misc)[0].first, esm::make_signature("EDID"));
  EXPECT_EQ((*misc)[0].second, esm::Value("Caps"));
  // The parsed value is compared in its compact form, so the spaces in the stored text are gone.
  EXPECT_EQ((*misc)[1].second.dump(), R"({"value":1,"w":[0.5]})");

  // Copies of a record share its payload.
  const esm::RawRecord copy = armo.raw;
  // Compares the addresses: equal contents alone would also hold for two separate buffers.
  EXPECT_EQ(copy.payload.get(), armo.raw.payload.get());
}

TEST(PluginRecordStore, WireForms) {
  // An empty schema and no records.
  EXPECT_TRUE(read_all(Bytes{0, 0, 0, 0, 0}, read_plugin_records).value().records.empty());
  // Key 0xFFFFFFFF, "WEAP", sizes and ids 1 to 4 and words 5 and 6, payload
  // "ab", offset 9, decoded list behind presence byte 2 holding one pair.
  SnapWriter w;
  // The first four counts are the empty schema; the fifth says that one record follows.
  w.count(0).count(0).count(0).count(0).count(1).u32(0xFFFFFFFF).signature("WEAP");
  w.u32(1).u32(2).u32(3).u32(4).u16(5).u16(6).count(2).u8('a').u8('b').varint(9);
  w.u8(2).count(1).signature("EDID").string("null");
  auto store = read_all(w.data(), read_plugin_records).value();
  const PluginRecord& rec = store.records.at(0xFFFFFFFF);
  const esm::RecordHeader& h = rec.raw.header;
  EXPECT_EQ(h.signature, esm::make_signature("WEAP"));
  EXPECT_EQ((std::array{h.data_size, h.flags, h.form_id, h.revision}), (std::array<std::uint32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(h.version, 5);
  EXPECT_EQ(h.version2, 6);
  EXPECT_EQ(*rec.raw.payload, (std::vector<std::uint8_t>{'a', 'b'}));
  // A JSON null is a decoded value in its own right and differs from a record without a decoded
  // list, whose cell gives a null pointer.
  EXPECT_EQ(rec.decoded.get()->at(0).second, esm::Value(nullptr));
}

TEST(PluginRecordStore, Faults) {
  const Bytes empty_schema{0, 0, 0, 0};
  // Puts the four zero counts of an empty schema in front, so a case spells out just the record
  // part that it breaks.
  auto store = [&](SnapWriter w) {
    Bytes b = empty_schema;
    const Bytes rest = w.take();
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
  };
  // Writes the signature and the four 32-bit words of a header and stops before the two 16-bit
  // versions, so that a case can supply a bad version or go on with good ones.
  auto record = [](SnapWriter w) { return w.signature("WEAP").u32(0).u32(0).u32(0).u32(0); };
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;
  };
  // Faults at several layers, from the record key down to JSON text and type definitions, must
  // reach the caller with their message unchanged. In the last case the one definition "A" has
  // type index 7, so no record is ever looked at.
  const Case cases[] = {
      {"key past 32 bits", store(SnapWriter().count(1).varint(4294967296ull)), "out of range for u32"},
      {"data size past 32 bits",
       store(SnapWriter().count(1).u32(1).signature("WEAP").varint(4294967296ull)), "out of range for u32"},
      {"form version past 16 bits", store(record(SnapWriter().count(1).u32(1)).varint(65536)),
       "out of range for u16"},
      {"JSON with trailing text",
       store(record(SnapWriter().count(1).u32(1)).u16(0).u16(0).count(0).varint(0).u8(1).count(1).signature("EDID")
                 .string("[1] x")),
       "trailing characters at line 1 column 5"},
      {"schema fault", {0x01, 0x01, 'A', 0x07}, "TypeDef: no variant 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.in, read_plugin_records), c.expect) << c.name;
}

TEST(PluginRecordStore, DecodedCellIsSetOnce) {
  DecodedCell empty;
  // Atomic so that the count stays right even if the cell wrongly let several threads make a value
  // at once.
  std::atomic<int> made = 0;
  std::vector<std::thread> users;
  for (int i = 0; i < 8; ++i) {
    users.emplace_back([&] {
      empty.get_or_set([&] {
        ++made;
        return DecodedSubrecords{{esm::make_signature("EDID"), esm::Value(1)}};
      });
    });
  }
  // The results are looked at after all eight threads have ended, whichever of them filled the
  // cell.
  for (auto& t : users) t.join();
  EXPECT_EQ(made.load(), 1);
  EXPECT_EQ(empty.get()->size(), 1u);

  // A cell the snapshot set is never set again.
  DecodedCell set_by_snapshot(DecodedSubrecords{});
  // The cell was set with an empty list, and what counts is that it was set, not that it holds
  // something. Had the callback run, the list would have three entries.
  const auto& v = set_by_snapshot.get_or_set([] { return DecodedSubrecords(3); });
  EXPECT_TRUE(v.empty());
}

TEST(JsonText, Documents) {
  // 127 open brackets are the most the parser accepts; with 128 it stops at the last opening one,
  // hence column 128 in the error.
  std::string deep127(127, '[');
  deep127 += std::string(127, ']');
  std::string deep128(128, '[');
  deep128 += std::string(128, ']');
  struct Case {
    std::string in;
    std::string expect;  // the compact form, or the error
  };
  // Lines and columns count from 1. In "[1] x" the stray x is the fifth character; at the end of
  // input the column is one past the last character, so three spaces give column 4; a line break
  // starts the columns again. Among the numbers, 18446744073709551615 still fits an unsigned
  // 64-bit integer, while one more turns into a floating-point value.
  const Case cases[] = {
      {"[1] \t\r\n", "[1]"},
      {" {\"z\":1,\"a\":[true,false,null]}", R"({"z":1,"a":[true,false,null]})"},
      // A repeated key keeps its first place and its last value.
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {"[-0,-9223372036854775808,18446744073709551615,18446744073709551616,1.5e2,-2E-1]",
       "[0,-9223372036854775808,18446744073709551615,1.8446744073709552e+19,150.0,-0.2]"},
      {R"(["\u00e9\ud83d\ude00\n\"\/"])", "[\"\xC3\xA9\xF0\x9F\x98\x80\\n\\\"/\"]"},
      {deep127, deep127},
      {deep128, "recursion limit exceeded at line 1 column 128"},
      {"", "EOF while parsing a value at line 1 column 1"},
      {"   ", "EOF while parsing a value at line 1 column 4"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[1,\n  x]", "expected value at line 2 column 3"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\" 2}", "expected `:` at line 1 column 6"},
      {"[01]", "expected `,` or `]` at line 1 column 3"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"[\"a\tb\"]", "control character in string at line 1 column 4"},
      {R"(["\q"])", "invalid escape at line 1 column 3"},
      {R"(["\udc00"])", "lone trailing surrogate in hex escape at line 1 column 3"},
      {R"(["\ud800x"])", "lone leading surrogate in hex escape at line 1 column 3"},
      {"[1e999]", "number out of range at line 1 column 2"},
      {"[tru]", "expected value at line 1 column 5"},
      {"[\"abc", "EOF while parsing a string at line 1 column 6"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 7"},
      // A NUL byte after the document is a trailing character like any other.
      {std::string("[1]\0x", 5), "trailing characters at line 1 column 4"},
      // Past eight members repeated keys are found by a table: same result.
      {R"({"k1":1,"k2":2,"k3":3,"k1":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k2":10,"k1":11})",
       R"({"k1":11,"k2":10,"k3":3,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9})"},
  };
  for (const Case& c : cases) {
    auto v = parse_json_text(c.in);
    // The input names the failing case; it is cut to 40 characters because the nested ones run to
    // 256.
    EXPECT_EQ(v ? v->dump() : v.error().message, c.expect) << c.in.substr(0, 40);
  }
  // Integers keep their kind.
  EXPECT_TRUE(parse_json_text("-1").value().is_number_integer());
  // A number without a sign is unsigned, and "1.0" stays floating-point though its value is whole.
  EXPECT_TRUE(parse_json_text("1").value().is_number_unsigned());
  EXPECT_TRUE(parse_json_text("1.0").value().is_number_float());
}

}  // namespace
}  // namespace ziz::snap
