/*
 * Checks the schema's lookups, the reading of primitive codes and the copying of recursive types.
 * Schemas are put together with the test builder, and the code reader runs on a real snapshot
 * reader over bytes in memory. The limits are tested from both sides: 33 and 34 links, codes 15
 * and 16.
 */
#include "ziz/esm/schema.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/plugin_schema.hpp"
#include "testing/snap_writer.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::esm {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

TEST(LookupFieldDef, RecordDefinitionFirstThenFallback) {
  Schema schema = SchemaBuilder()
                      .fallback("DATA", "data", Prim::Bytes)
                      .fallback("EDID", "editor_id", Prim::ZString)
                      .in_record("WEAP", "DATA", "weapon_data", Prim::U32)
                      .in_record("ARMO", "BMDT", "biped", Prim::U32)
                      .take();
  struct Case {
    const char* record;
    const char* sub;
    const char* name;  // null: no definition
  };
  // The fallback works per subrecord, not per record: ARMO has a map of its own, but as DATA is
  // not in it the fallback's DATA is used.
  const Case cases[] = {
      {"WEAP", "DATA", "weapon_data"},  // own definition beats the fallback
      {"ARMO", "DATA", "data"},         // own map without DATA falls back
      {"MISC", "DATA", "data"},         // no own map at all
      {"ARMO", "BMDT", "biped"},
      {"WEAP", "BMDT", nullptr},        // another record's own definition is not used
      {"WEAP", "FULL", nullptr},
      {"weap", "DATA", "data"},         // signatures are case-sensitive
      {"WEAP", "data", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + "/" + c.sub);
    const SubrecordDef* def = lookup_field_def(schema, make_signature(c.record), make_signature(c.sub));
    if (!c.name) {
      EXPECT_EQ(def, nullptr);
    } else {
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(def->name, c.name);
    }
  }
  EXPECT_EQ(lookup_field_def(Schema{}, make_signature("WEAP"), make_signature("DATA")), nullptr);
}

// A chain of `n` named types whose last one names a U16.
Schema chain(int n) {
  // For n = 3: t0 names t1, t1 names t2, and t2 is the U16, so three links lead from the name t0
  // to the U16.
  SchemaBuilder b;
  for (int i = 0; i < n; ++i)
    b.type("t" + std::to_string(i), i + 1 < n ? named("t" + std::to_string(i + 1)) : TypeDef(Prim::U16));
  return std::move(b).take();
}

TEST(ResolveType, FollowsAtMostThirtyThreeLinks) {
  struct Case {
    const char* what;
    Schema schema;
    bool named;  // still a named type at the end
  };
  // After 33 links the result is the definition of t32. In the chain of 33 that is the U16; in the
  // chain of 34 it still names t33.
  const Case cases[] = {
      {"one link", chain(1), false},
      {"33 links", chain(33), false},
      {"34 links", chain(34), true},
      {"names itself", SchemaBuilder().type("t0", named("t0")).take(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The argument is a temporary, but at least one link is followed, so the result points into
    // the case's schema and stays valid.
    auto t = resolve_type(c.schema, named("t0"));
    ASSERT_TRUE(t.has_value()) << t.error().message;
    EXPECT_EQ((*t)->as<Named>() != nullptr, c.named);
  }
  // A non-named type is its own resolution.
  const TypeDef plain = Prim::F32;
  // Compares addresses: with no link to follow, the very object passed in comes back.
  EXPECT_EQ(*resolve_type(Schema{}, plain), &plain);

  auto missing = resolve_type(SchemaBuilder().type("a", named("b")).take(), named("a"));
  ASSERT_FALSE(missing.has_value());
  // The error gives the name that was not found, not the one the search began with.
  EXPECT_EQ(missing.error().message, "unknown type name \"b\"");
}

TEST(PrimFromCode, AcceptsTheSixteenCodes) {
  EXPECT_EQ(prim_from_code(0).value(), Prim::U8);
  EXPECT_EQ(prim_from_code(10).value(), Prim::FormIdRef);
  EXPECT_EQ(prim_from_code(15).value(), Prim::Bytes);
  EXPECT_EQ(prim_from_code(16).error().message, "Prim: no variant 16");
  EXPECT_EQ(prim_from_code(UINT64_MAX).error().message, "Prim: no variant 18446744073709551615");
}

TEST(ReadPrim, ReadsOneVarintCode) {
  struct Case {
    const char* what;
    Bytes in;
    std::optional<Prim> prim;
    const char* error;
  };
  // In the non-minimal row, 0x8D carries 13 in its low seven bits and a continuation bit, and the
  // 0x00 adds nothing, so the code is 13, Text. The last row has ten bytes with the continuation
  // bit set, more than a 64-bit value can need.
  const Case cases[] = {
      {"first code", SnapWriter().varint(0).take(), Prim::U8, nullptr},
      {"form id", SnapWriter().varint(10).take(), Prim::FormIdRef, nullptr},
      {"last code", SnapWriter().varint(15).take(), Prim::Bytes, nullptr},
      {"non-minimal varint", {0x8D, 0x00}, Prim::Text, nullptr},
      {"past the codes", SnapWriter().varint(16).take(), std::nullopt, "Prim: no variant 16"},
      {"two-byte code", SnapWriter().varint(300).take(), std::nullopt, "Prim: no variant 300"},
      {"no data", {}, std::nullopt, "1 bytes past the end at 0"},
      {"varint too long", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, std::nullopt,
       "varint too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    snap::MemorySource src(c.in);
    snap::SnapReader r(src);
    auto p = read_prim(r);
    if (c.prim) {
      ASSERT_TRUE(p.has_value()) << p.error().message;
      EXPECT_EQ(*p, *c.prim);
      EXPECT_EQ(r.consumed(), c.in.size());
    } else {
      ASSERT_FALSE(p.has_value());
      EXPECT_EQ(p.error().message, c.error);
    }
  }
}

TEST(TypeDef, CopiesAreDeep) {
  TypeDef a = structure({field("x", array_of(Prim::U8, 2))});
  TypeDef b = a;
  // Reaches the array through the Box of the copied field. Had the copy shared that Box with the
  // original, the 9 would show up in `a` as well.
  auto& arr = std::get<Array>(std::get<Struct>(b.kind).fields[0].ty->kind);
  arr.fixed_count = 9;
  EXPECT_EQ(std::get<Array>(std::get<Struct>(a.kind).fields[0].ty->kind).fixed_count, 2u);
}

}  // namespace
}  // namespace ziz::esm
