/*
 * Checks the projectile and field readers against four small records and one clone that has a
 * parent but no record. Each test builds its own Projectiles fixture, so edits never leak between
 * tests, but within a test they pile up and the order of the steps matters.
 */
#include "ziz/game/files/projectile_records.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId BEAM = 0x7D00, CLONE = 0xFF000D00, TWO_BITS = 0x7D01, BARE = 0x7D02, ROCK = 0x7D03;

DataParts parts() {
  DataParts p;
  // Type 4 is a lone bit. The text in tracer_chance, the zero light and the absent rotation.y and
  // rotation.z exercise the fallbacks for unusable or missing values.
  p.add_record(BEAM, "PROJ",
               {{"DATA", R"({"type":4,"gravity":0.5,"speed":3000,"rotation":{"x":1.5},"explosion":"0x00007D03",
                             "light":"0x0","tracer_chance":"high"})"},
                {"VNAM", "3"}, {"NAM1", R"("muzzle\\flash.nif")"}});
  // 6 is bits 1 and 2 together, so no single type name fits.
  p.add_record(TWO_BITS, "PROJ", {{"DATA", R"({"type":6})"}, {"VNAM", "1"}});
  p.add_record(BARE, "PROJ", {});
  // Serves as the form that is not a projectile, and also as the id in BEAM's explosion field,
  // which is returned although this is a MISC record.
  p.add_record(ROCK, "MISC", {{"DATA", R"({"weight":2.5,"name":"rock","owner":"0x00000014"})"}});
  return p;
}

struct Projectiles : DataGame {
  // The base class is built first, so game already exists when the clone is tied to its parent.
  Projectiles() : DataGame(parts()) { game.instance_parents[CLONE] = BEAM; }
  void edit(FormId form, std::string key, ScriptValue v) {
    // Writes straight into the stored edits. insert_or_assign replaces an earlier value, which the
    // second "NAM1/" and "DATA/type" edits below depend on.
    game.field_edits.values.insert_or_assign(FieldKey{form, std::move(key)}, std::move(v));
  }
};

TEST(ProjectileInfo, NamesCodesAndFieldsWithEdits) {
  Projectiles g;
  const std::optional<ProjectileInfo> beam = projectile_info(g.game, BEAM);
  ASSERT_TRUE(beam.has_value());
  EXPECT_EQ(beam->form, BEAM);
  EXPECT_EQ(beam->projectile_type, 4);
  EXPECT_EQ(beam->type_name, "Beam");
  EXPECT_EQ(beam->sound_level, 3);
  // Level 3 lies just past the last of the three names.
  EXPECT_EQ(beam->sound_level_name, std::nullopt);
  EXPECT_EQ(beam->muzzle_flash_model, "muzzle\\flash.nif");
  EXPECT_EQ(beam->gravity, 0.5f);
  EXPECT_EQ(beam->speed, 3000.0f);
  EXPECT_EQ(beam->rotation, (std::array<float, 3>{1.5f, 0, 0}));
  EXPECT_EQ(beam->tracer_chance, 0.0f);
  EXPECT_EQ(beam->explosion, ROCK);
  EXPECT_EQ(beam->light, std::nullopt);

  const std::optional<ProjectileInfo> two = projectile_info(g.game, TWO_BITS);
  EXPECT_EQ(two->type_name, std::nullopt);
  EXPECT_EQ(two->sound_level_name, "Normal");
  const std::optional<ProjectileInfo> bare = projectile_info(g.game, BARE);
  EXPECT_EQ(bare->projectile_type, 0);
  EXPECT_EQ(bare->type_name, std::nullopt);
  EXPECT_EQ(bare->sound_level, std::nullopt);  // absent, not 0
  EXPECT_EQ(projectile_info(g.game, ROCK), std::nullopt);

  // A clone reads its edits, then its source's record.
  g.edit(CLONE, "DATA/type", ScriptValue::num(1e9));
  // Truncates to 2, "Silent"; rounding to 3 would leave no name.
  g.edit(CLONE, "VNAM/", ScriptValue::num(2.7));
  g.edit(CLONE, "NAM1/", ScriptValue::num(5));  // no text: the record's is read
  g.edit(CLONE, "DATA/speed", ScriptValue::num(10));
  const std::optional<ProjectileInfo> clone = projectile_info(g.game, CLONE);
  ASSERT_TRUE(clone.has_value());
  // The form reported is the source, even though the clone was asked for.
  EXPECT_EQ(clone->form, BEAM);
  EXPECT_EQ(clone->projectile_type, 65535);
  EXPECT_EQ(clone->sound_level_name, "Silent");
  EXPECT_EQ(clone->muzzle_flash_model, "muzzle\\flash.nif");
  EXPECT_EQ(clone->speed, 10.0f);
  g.edit(CLONE, "NAM1/", ScriptValue::str("\xff\xfe"));  // not UTF-8: none, the record is not asked
  EXPECT_EQ(projectile_info(g.game, CLONE)->muzzle_flash_model, std::nullopt);
  // Replaces the 1e9 set earlier and checks the lower end of the clamp.
  g.edit(CLONE, "DATA/type", ScriptValue::num(-3));
  EXPECT_EQ(projectile_info(g.game, CLONE)->projectile_type, 0);
}

TEST(RecordNumberField, NumbersIdsAndTexts) {
  Projectiles g;
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "weight"), 2.5);
  // The owner text "0x00000014" is read as a form id, and 0x14 is 20.
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "owner"), 20.0);
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "name"), 0.0);
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "missing"), 0.0);
  // The edit hides the record's 2.5, and an array counts as its id, 7.
  g.edit(ROCK, "DATA/weight", ScriptValue::array(7));
  EXPECT_EQ(record_number_field(g.game, ROCK, "DATA", "weight"), 7.0);
  ASSERT_NE(field_edit_lookup(g.game, ROCK, "DATA/weight"), nullptr);
  EXPECT_EQ(*field_edit_lookup(g.game, ROCK, "DATA/weight"), ScriptValue::array(7));
  // Differs from the stored key only in letter case, so nothing is found.
  EXPECT_EQ(field_edit_lookup(g.game, ROCK, "data/weight"), nullptr);
}

}  // namespace
}  // namespace ziz::game
