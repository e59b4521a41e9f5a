#include "ziz/game/runs/record_ops.hpp"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(RecordOps, WeaponAnimTypes) {
  // Weapon 0x5000 + v has the record's type v.
  auto cooked = testing::cooked_game_with_scripts({}, [](snap::GameData& data) {
    for (std::int64_t v = -1; v <= 14; ++v) data.weapon_anim_types.emplace(static_cast<FormId>(0x5000 + v), v);
  });
  Game g = cooked->new_game();
  const std::uint64_t expected[] = {0, 1, 2, 3, 4, 4, 5, 6, 5, 7, 8, 9, 10, 11, 9, 0};  // for -1 .. 14
  for (std::int64_t v = -1; v <= 14; ++v)
    EXPECT_EQ(weapon_anim_type_of(g, static_cast<FormId>(0x5000 + v)), expected[v + 1]) << v;
  EXPECT_EQ(weapon_anim_type_of(g, std::nullopt), 1u);
  EXPECT_EQ(weapon_anim_type_of(g, 0x6000), 1u);  // no type recorded
}

TEST(RecordOps, WeaponAnimTypesAsTheRunningGameHasThem) {
  // The record's type 3 (GetWeaponAnimType 4); a script's SetWeaponType
  // writes the field, and a clone has its source's type until its own edit.
  static constexpr FormId GUN = 0x5003, CLONE = 0xFF000A01, CLONE_OF_CLONE = 0xFF000A02;
  auto cooked = testing::cooked_game_with_scripts({}, [](snap::GameData& data) { data.weapon_anim_types.emplace(GUN, 3); });
  Game g = cooked->new_game();
  g.instance_parents.insert_or_assign(CLONE, GUN);
  g.instance_parents.insert_or_assign(CLONE_OF_CLONE, CLONE);
  for (FormId w : {GUN, CLONE, CLONE_OF_CLONE}) EXPECT_EQ(weapon_anim_type_of(g, w), 4u) << w;
  const auto edit = [&](FormId w, ScriptValue v) { g.field_edits.values[FieldKey{w, "DNAM/animation_type"}] = v; };
  edit(GUN, ScriptValue::num(13));
  EXPECT_EQ(weapon_anim_type_of(g, GUN), 9u);
  EXPECT_EQ(weapon_anim_type_of(g, CLONE), 9u);  // the source's edit reaches its clones
  edit(CLONE, ScriptValue::num(7.9));
  EXPECT_EQ(weapon_anim_type_of(g, CLONE), 5u);
  EXPECT_EQ(weapon_anim_type_of(g, GUN), 9u);
  // An edit that is no finite number leaves the record's type.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    edit(GUN, ScriptValue::num(bad));
    EXPECT_EQ(weapon_anim_type_of(g, GUN), 4u) << bad;
  }
  edit(GUN, ScriptValue::num(1e39));
  EXPECT_EQ(weapon_anim_type_of(g, GUN), 0u);
}

TEST(RecordOps, FaceMorphBlends) {
  struct Case {
    float percent;
    std::vector<float> from, to, out;
  };
  const Case cases[] = {
      {50, {0, 1}, {1, 3}, {0.5f, 2}},
      {150, {0, 1}, {1, 3}, {1, 3}},   // clamped
      {-10, {0, 1}, {1, 3}, {0, 1}},
      {std::nanf(""), {0, 1}, {1, 3}, {0, 1}},  // no percent: no change
      {25, {4}, {0, 8}, {3, 2}},       // a missing value counts 0
      {10, {}, {}, {}},
      // Worked in double, stored as float.
      {33.3f, {0.1f}, {0.7f},
       {static_cast<float>(double(0.1f) + (double(0.7f) - double(0.1f)) * (double(33.3f) / 100))}},
  };
  for (const Case& c : cases) EXPECT_EQ(blend_face_morphs(c.percent, c.from, c.to), c.out) << c.percent;
}

TEST(RecordOps, TheWeaponWhoseAnimationTypeCounts) {
  static constexpr FormId DRAWN = 0x5001, OVERRIDE = 0x5003;  // types 1 and 3
  auto cooked = testing::cooked_game_with_scripts({}, [](snap::GameData& data) {
    data.weapon_anim_types.emplace(DRAWN, 1);
    data.weapon_anim_types.emplace(OVERRIDE, 3);
  });
  Game g = cooked->new_game();
  const FormId rock = testing::sample::ROCK_REF;  // no inventory, so nothing equipped
  EXPECT_EQ(weapon_anim_type(g, rock), 1u);
  actor_entry_mut(g, rock).drawn_weapon = DRAWN;
  EXPECT_EQ(weapon_anim_type(g, rock), 2u);
  g.player_weapon_override = OVERRIDE;
  EXPECT_EQ(weapon_anim_type(g, rock), 2u);  // the override is the player's alone
  g.player_weapon_override.reset();
  const std::uint64_t plain = weapon_anim_type(g, PLAYER_REF);
  g.player_weapon_override = 0;  // an override of 0 is none
  EXPECT_EQ(weapon_anim_type(g, PLAYER_REF), plain);
  g.player_weapon_override = OVERRIDE;
  EXPECT_EQ(weapon_anim_type(g, PLAYER_REF), 4u);
}

TEST(RecordOps, TextFieldsThroughTheirEdits) {
  static constexpr FormId NAMED = 0x5101;
  auto cooked = testing::cooked_game_with_scripts({}, [](snap::GameData& data) { data.display_names[NAMED] = "Authored"; });
  Game g = cooked->new_game();
  EXPECT_EQ(esm_field_path(g, NAMED, "FULL"), "Authored");
  EXPECT_EQ(esm_field_path(g, NAMED, "DESC"), std::nullopt);
  g.name_edits[NAMED] = "Renamed";
  g.field_edits.values[FieldKey{NAMED, "FULL/"}] = ScriptValue::num(3);  // not a text: passed over
  EXPECT_EQ(esm_field_path(g, NAMED, "FULL"), "Renamed");
  g.field_edits.values[FieldKey{NAMED, "FULL/"}] = ScriptValue::str("Edited");
  EXPECT_EQ(esm_field_path(g, NAMED, "FULL"), "Edited");
}

}  // namespace
}  // namespace ziz::game
