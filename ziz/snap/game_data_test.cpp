#include "ziz/snap/game_data.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "testing/snap_game_data_fixtures.hpp"
#include "testing/snap_game_data_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;
using testing::truncation_fault;

Bytes encode(const GameData& g) {
  SnapWriter w;
  testing::write_snap_part3(w, g, testing::full_record_store());
  return w.take();
}

TEST(SnapPart3, WholeRecordRoundTrips) {
  const Bytes bytes = encode(testing::full_game_data());
  auto g = read_all(bytes, read_snap_part3);
  ASSERT_TRUE(g) << g.error().message;
  // Written again, the record gives the same bytes: nothing was lost.
  EXPECT_EQ(encode(*g), bytes);

  // Spot checks that each value landed in its own field.
  EXPECT_EQ(g->plugin_names, (std::vector<std::string>{"FalloutNV.esm", "DeadMoney.esm"}));
  EXPECT_EQ(g->plugin_versions, (std::vector<std::uint32_t>{0x3F800000, 0xFFFFFFFF}));
  ASSERT_EQ(g->scripts.size(), 2u);
  EXPECT_EQ(g->scripts[0].header.unit_name, "VMS01Script");
  EXPECT_EQ(indexed_script(g->scripts, g->script_index, 0x1000)->number, 7u);
  EXPECT_EQ(g->quests.begin()->first, 0x20u);
  EXPECT_EQ(g->quests.at(0x104C0C).stages.at(10)[0].text, "Done");
  EXPECT_EQ(g->u64_value_13, 1ull << 63);
  EXPECT_EQ(g->fallback_topic_infos.at(12), (IdList{1200}));
  EXPECT_EQ(g->topic_infos.at(14), (IdList{1400, 1401}));
  EXPECT_EQ(g->optional_u32_19, 19u);
  EXPECT_EQ(g->optional_u32_20, std::nullopt);
  EXPECT_EQ(g->optional_u32_21, 0xFFFFFFFFu);
  EXPECT_EQ(g->dialogue_records.at(0x600).first_ids, (IdList{0x500}));
  EXPECT_EQ(g->base_scripts.at(34), 340u);
  EXPECT_EQ(g->record_types.at(31), NPC_SIGNATURE);
  EXPECT_EQ(g->sorted_list_cache.find(-43), (std::vector<std::uint32_t>{430}));
  ASSERT_EQ(g->plugin_records.records.size(), 2u);
  EXPECT_EQ(*g->plugin_records.records.at(0x10).raw.payload, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(g->cell_listed_refs.begin()->first, 4u);
  EXPECT_EQ(g->scripted_challenges.at(50), 500u);
  EXPECT_EQ(g->u32_by_u32_51.at(51), 510u);
  EXPECT_EQ(g->u32_by_u32_62.at(62), 620u);
  EXPECT_TRUE(g->child_races.contains(63));
  EXPECT_EQ(g->older_races.at(64), 640u);
  EXPECT_EQ(g->younger_races.at(65), 650u);
  EXPECT_TRUE(g->use_regions_by_cell);
  EXPECT_EQ(g->weapon_skills.at(75), 38);
  EXPECT_EQ(g->weapon_anim_types.at(76), 3);
  EXPECT_EQ(g->voice_types.at(83), 830u);
  EXPECT_EQ(g->shots.at(89).numbers[5], 89.0f);
  EXPECT_EQ(g->water_effects.at(95), 950u);
  EXPECT_EQ(g->water_objects.at(96), 960u);
  EXPECT_EQ(hit_effect_form(g->default_objects), DEFAULT_HIT_EFFECT);
  EXPECT_EQ(g->dangerous_waters.at(99), 9.5);
  EXPECT_EQ(g->u32_by_u32_101.at(101), 1010u);
  EXPECT_EQ(g->text_maps_103.lists.at("b"), (std::vector<std::string>{"103"}));
  EXPECT_EQ(g->records_104.at(0).first_list, (std::vector<std::string>{"x"}));
}

TEST(SnapPart3, EveryCutEndsInTheEndOfData) {
  EXPECT_EQ(truncation_fault(encode(testing::full_game_data()), read_snap_part3), std::nullopt);
}

TEST(SnapPart3, AllZeroStreamIsEmpty) {
  // Field 1 takes six zero bytes, field 44 five, fields 102 and 103 two
  // each, every other field one.
  Bytes in(115, 0);
  in.push_back(0x2A);
  MemorySource src(in);
  SnapReader r(src);
  auto g = read_snap_part3(r);
  ASSERT_TRUE(g) << g.error().message;
  EXPECT_EQ(r.consumed(), 115u);
  EXPECT_EQ(r.expect_end().error().message, "bytes left over after 115");
  EXPECT_TRUE(g->scripts.empty());
  EXPECT_TRUE(g->quests.empty());
  EXPECT_TRUE(g->plugin_records.records.empty());
  EXPECT_EQ(g->u64_value_13, 0u);
  EXPECT_FALSE(g->use_regions_by_cell);
  EXPECT_EQ(g->optional_u32_21, std::nullopt);
  EXPECT_TRUE(g->records_104.empty());
  // The empty record is what the writer writes for a default one.
  EXPECT_EQ(Bytes(115, 0), [] {
    SnapWriter w;
    testing::write_snap_part3(w, GameData{});
    return w.take();
  }());
}

// The bytes of an empty third part with field `field` (counted from 1) replaced.
Bytes with_field(int field, const Bytes& value) {
  // Offsets of the one-byte fields: field n > 1 starts at n + 4 up to field
  // 44, which is five bytes; fields 45 on start four bytes further.
  const std::size_t at = field <= 44 ? static_cast<std::size_t>(field) + 4 : field + 8;
  Bytes out(115, 0);
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), value.begin(), value.end());
  return out;
}

TEST(SnapPart3, InlineFields) {
  {
    // A byte-list key read twice keeps the second list.
    const Bytes f4 = SnapWriter().count(2).u32(1).count(1).u8(7).u32(1).count(2).u8(8).u8(9).take();
    auto g = read_all(with_field(4, f4), read_snap_part3);
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(g->plugin_overrides, (FormTable<std::vector<std::uint8_t>>{{1, {8, 9}}}));
  }
  {
    // Any nonzero presence byte is present.
    const Bytes f6 = SnapWriter().count(1).u8(2).string("a").u8(0).take();
    auto g = read_all(with_field(6, f6), read_snap_part3);
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(g->plugin_header_texts, (std::vector<OptionalTextPair>{{"a", std::nullopt}}));
  }
  {
    auto g = read_all(with_field(19, SnapWriter().u8(2).u32(5).take()), read_snap_part3);
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(g->optional_u32_19, 5u);
  }
  {
    auto g = read_all(with_field(13, SnapWriter().varint(UINT64_MAX).take()), read_snap_part3);
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(g->u64_value_13, UINT64_MAX);
  }
  {
    auto g = read_all(with_field(71, {0xFF}), read_snap_part3);
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_TRUE(g->use_regions_by_cell);
  }
  {
    auto g = read_all(with_field(5, SnapWriter().count(1).fixed32(0xDEADBEEF).take()), read_snap_part3);
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(g->plugin_versions, (std::vector<std::uint32_t>{0xDEADBEEF}));
  }
}

TEST(SnapPart3, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;
  };
  const Case cases[] = {
      {"byte-list key past 32 bits", with_field(4, SnapWriter().count(1).varint(1ull << 32).take()),
       "out of range for u32"},
      {"field 20 past 32 bits", with_field(20, SnapWriter().u8(1).varint(1ull << 32).take()),
       "out of range for u32"},
      // Two million scripts announced, none there: the data ends at the
      // first script (the count varint takes three bytes from offset 11).
      {"huge script count", [] {
         Bytes b(11, 0);
         const Bytes count = SnapWriter().count(2'000'000).take();
         b.insert(b.end(), count.begin(), count.end());
         return b;
       }(),
       "1 bytes past the end at 14"},
  };
  for (const Case& c : cases) {
    auto res = read_all(c.in, read_snap_part3);
    ASSERT_FALSE(res) << c.name;
    EXPECT_EQ(res.error().message, c.expect) << c.name;
  }
}

}  // namespace
}  // namespace ziz::snap
