/*
 * Checks how ammunition and ammo effect records are decoded, how edits and clones change the
 * result, and how effects alter a number. The records hold values outside their fields' ranges or
 * of the wrong kind, so most expected numbers show a conversion rule. Clones are set up by hand
 * through the parent map in the first test and made by the tempcloneform command in the playable
 * test, which also covers the copying of fields.
 */
#include "ziz/game/extender/ammo_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId AMMO = 0x7C00, CLONE = 0xFF000C00, LOOP_A = 0xFF000C01, LOOP_B = 0xFF000C02, BARE = 0x7C01;
constexpr FormId ADD_TWO = 0x7C10, TRIPLE = 0x7C11, OTHER_TYPE = 0x7C12, BY_NAME = 0x7C13, NOT_EFFECT = 0x7C14;

// Each odd value meets one rule: a fraction, a number too large for its field, text where a number
// belongs, and list entries that are no id, null or of another type.
DataParts parts() {
  DataParts p;
  p.add_record(AMMO, "AMMO",
               {{"DATA", R"({"flags":3,"value":-7.9,"clip_rounds":300,"speed":1e300})"},
                {"DAT2", R"({"projectiles_per_shot":4e12,"projectile":"0x00000000","weight":0.25,
                             "consumed_ammo":"0x00007C01","consumed_percentage":"lots"})"},
                {"RCIL", "\"0x00007C10\""}, {"RCIL", "\"oops\""}, {"RCIL", "\"0x00007C11\""},
                {"RCIL", "\"0x00007C12\""}, {"RCIL", "\"0x00007C14\""}, {"RCIL", "\"0x00000000\""},
                {"FULL", "\"Ten mm\""}, {"QNAM", "\"10mm\""}});
  p.add_record(BARE, "AMMO", {});
  p.add_record(ADD_TWO, "AMEF", {{"DATA", R"({"type":0,"operation":0,"value":2})"}});
  // Codes may be names in mixed case; the reader lowers them before comparing.
  p.add_record(TRIPLE, "AMEF", {{"DATA", R"({"type":"Damage Mod","operation":"Multiply","value":3})"}});
  p.add_record(OTHER_TYPE, "AMEF", {{"DATA", R"({"type":"DT Mod","operation":"subtract","value":100})"}});
  p.add_record(BY_NAME, "AMEF", {{"DATA", R"({"type":"Weapon Condition Mod","operation":-1,"value":"x"})"}});
  p.add_record(NOT_EFFECT, "MISC", {});
  return p;
}

// CLONE has a parent but no record. LOOP_A and LOOP_B are each other's parent, so following them
// must end without finding a record.
struct Ammo : DataGame {
  Ammo() : DataGame(parts()) {
    game.instance_parents[CLONE] = AMMO;
    game.instance_parents[LOOP_A] = LOOP_B;
    game.instance_parents[LOOP_B] = LOOP_A;
  }
};

TEST(AmmoInfo, RecordValuesEditsAndDefaults) {
  Ammo g;
  const std::optional<AmmoInfo> a = ammo_info(g.game, AMMO);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->flags, 3);
  // Truncated toward zero, not rounded down to -8.
  EXPECT_EQ(a->value, -7);
  EXPECT_EQ(a->clip_rounds, 44);  // 300's low byte
  EXPECT_EQ(a->projectiles_per_shot, 2147483647);
  EXPECT_EQ(a->speed, 0.0f);  // no finite float
  EXPECT_EQ(a->projectile, std::nullopt);
  EXPECT_EQ(a->weight, 0.25f);
  EXPECT_EQ(a->consumed_ammo, BARE);
  EXPECT_EQ(a->consumed_percentage, 0.0f);
  // "oops" and the null id are gone, but the MISC form stays, since this list is not checked for
  // type.
  EXPECT_EQ(a->effects, (std::vector<FormId>{ADD_TWO, TRIPLE, OTHER_TYPE, NOT_EFFECT}));
  EXPECT_EQ(a->full_name, "Ten mm");
  EXPECT_EQ(a->short_name, std::nullopt);
  EXPECT_EQ(a->abbreviation, "10mm");

  // The playable map decides bit value 2; a clone reads its source's record.
  g.game.playable[CLONE] = true;
  EXPECT_EQ(ammo_info(g.game, CLONE)->flags, 1);
  g.game.playable[CLONE] = false;
  EXPECT_EQ(ammo_info(g.game, CLONE)->flags, 3);
  // The entry belongs to the clone's id, so the source keeps its flags.
  EXPECT_EQ(ammo_info(g.game, AMMO)->flags, 3);
  // Written under the clone's id, these edits win over the source's record. A clip of -5 stops at
  // 0 and does not wrap to 251.
  g.game.field_edits.values.insert_or_assign(FieldKey{CLONE, "DATA/clip_rounds"}, script::ScriptValue::num(-5));
  g.game.field_edits.values.insert_or_assign(FieldKey{CLONE, "DAT2/projectile"}, script::ScriptValue::ref(0x99));
  EXPECT_EQ(ammo_info(g.game, CLONE)->clip_rounds, 0);
  EXPECT_EQ(ammo_info(g.game, CLONE)->projectile, 0x99u);

  // A record without fields gives exactly the struct's defaults, with no names and no effects.
  const std::optional<AmmoInfo> bare = ammo_info(g.game, BARE);
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(*bare, AmmoInfo{});
  EXPECT_EQ(ammo_info(g.game, ADD_TWO), std::nullopt);
  EXPECT_EQ(ammo_info(g.game, LOOP_A), std::nullopt);  // a clone cycle names no record
}

// SetName renames the ammunition for every reader: its full name is the
// new one, while the record's FULL stays as the plugin has it.
TEST(AmmoInfo, FullNameFollowsSetName) {
  Ammo g;
  const std::vector<script::ScriptValue> args{script::ScriptValue::str("Renamed"), script::ScriptValue::ref(AMMO)};
  (void)call_function_by_name(g.game, CommandContext{}, "setname", false, 0, args);
  // The abbreviation keeps its record text, so only the full name follows SetName.
  EXPECT_EQ(ammo_info(g.game, AMMO)->full_name, "Renamed");
  EXPECT_EQ(ammo_info(g.game, AMMO)->abbreviation, "10mm");
}

// A clone of ammunition answers playable as its source does, whether the
// source's record, its flags or a script's SetIsPlayable decides it; its
// flags word stays the source's.
TEST(AmmoInfo, AClonesPlayableStateIsItsSources) {
  using script::ScriptValue;
  Ammo g;
  // std::get throws if the command gives back something other than a value, which fails the test.
  const auto call = [&](std::string_view name, std::vector<ScriptValue> args) {
    return std::get<ScriptValue>(call_function_by_name(g.game, CommandContext{}, name, false, 0, args).v);
  };
  const auto playable = [&](FormId form) { return call("isplayable", {ScriptValue::ref(form)}); };
  struct Case {
    FormId source;
    std::optional<double> set;  // SetIsPlayable given to the source before the clone is made
    double answer;
  };
  // The cases share one game and playable settings persist, so BARE without a setting must come
  // before the cases that set it. AMMO answers 0 at first, its flags 3 including bit value 2, and
  // 1 once a script says so.
  for (const Case c : {Case{AMMO, std::nullopt, 0}, Case{BARE, std::nullopt, 0}, Case{BARE, 1, 1},
                       Case{BARE, 0, 0}, Case{AMMO, 1, 1}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.source << " set " << c.set.value_or(-1));
    if (c.set) (void)call("setisplayable", {ScriptValue::num(*c.set), ScriptValue::ref(c.source)});
    // The clone is made after the setting, because it takes the source's playable entry when it is
    // created.
    const FormId clone = call("tempcloneform", {ScriptValue::ref(c.source)}).as_ref()->id;
    EXPECT_EQ(playable(c.source), ScriptValue::num(c.answer));
    EXPECT_EQ(playable(clone), ScriptValue::num(c.answer));
    EXPECT_EQ(ammo_info(g.game, clone)->flags, ammo_info(g.game, c.source)->flags);
  }
}

TEST(AmmoEffectInfo, CodesByNumberOrNameAndTheirApplication) {
  Ammo g;
  // "Damage Mod" is first in its list and "Multiply" second, hence the codes 0 and 1.
  EXPECT_EQ(ammo_effect_info(g.game, TRIPLE), (AmmoEffect{TRIPLE, 0, 1, 3.0f}));
  EXPECT_EQ(ammo_effect_info(g.game, OTHER_TYPE), (AmmoEffect{OTHER_TYPE, 2, 2, 100.0f}));
  // Operation -1 stops at 0, and the text "x" gives the value 0.
  EXPECT_EQ(ammo_effect_info(g.game, BY_NAME), (AmmoEffect{BY_NAME, 4, 0, 0.0f}));
  EXPECT_EQ(ammo_effect_info(g.game, NOT_EFFECT), std::nullopt);
  // A type of 300 is capped at 255, unlike the clip size, which keeps the low byte 44.
  g.game.field_edits.values.insert_or_assign(FieldKey{ADD_TWO, "DATA/type"}, script::ScriptValue::num(300));
  EXPECT_EQ(ammo_effect_info(g.game, ADD_TWO)->type, 255);
  // Back to type 0, because the sums below count on this effect adding its 2.
  g.game.field_edits.values.insert_or_assign(FieldKey{ADD_TWO, "DATA/type"}, script::ScriptValue::num(0));

  EXPECT_EQ(ammo_effects(g.game, AMMO).size(), 3u);  // the MISC entry is left out
  // (1 + 2) * 3; the DT mod is of another type.
  EXPECT_EQ(apply_ammo_effects(g.game, AMMO, 0, 1), 9.0);
  // Only the subtraction has type 2: 150 - 100. No effect has type 5, so the 7 on the next line
  // passes unchanged.
  EXPECT_EQ(apply_ammo_effects(g.game, AMMO, 2, 150), 50.0);
  EXPECT_EQ(apply_ammo_effects(g.game, AMMO, 5, 7), 7.0);
  // The stored list takes the place of the record's, so the 2 is no longer added and 1 * 3
  // remains.
  gaps_state(g.game).ammo_effect_lists[AMMO] = {TRIPLE};
  EXPECT_EQ(apply_ammo_effects(g.game, AMMO, 0, 1), 3.0);
}

}  // namespace
}  // namespace ziz::game
