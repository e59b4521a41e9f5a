/*
 * Runs the commands by name, as a script would, against a small data set and checks both their
 * answers and what they leave in the game state. Most cases are lists of steps run in order on one
 * game, so a later step sees what earlier ones wrote. The edits and zone overrides are then
 * examined directly, since an answer of 0 does not tell a refused write from a successful one. The
 * two exported helpers are also tested on their own, without a game.
 */
#include "ziz/game/extender/zone_acoustic/zone_acoustic_commands.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

// SPACE and OTHER_SPACE get no record of their own in parts(); the acoustic commands pass the
// reference on without looking it up.
constexpr FormId HALL = 0x9C00, SPACE = 0x9C01, OTHER_SPACE = 0x9C02, RIFLE = 0x9C10, RIFLE_REF = 0x9C11,
                 SUIT = 0x9C20, BLUR = 0x9C30;

// The one-letter builders make arguments, and num, ref and str below make the matching answers.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

testing::DataParts parts() {
  testing::DataParts p;
  // XCAS holds the id of SPACE as text. fog_near is 5.5 so that a read of code 12 has a value no
  // edit put there.
  p.add_record(HALL, "CELL", {{"XCAS", R"("0x00009C01")"}, {"XCLL", R"({"fog_near":5.5,"fog_color":{"red":7}})"}});
  // "True" is text with a capital, which exercises the case folding in field_as_number. There is
  // no MIC2, so a female flag on the rifle has to end at MICO.
  p.add_record(RIFLE, "WEAP", {{"VATS", R"({"ap":12,"silent":"True"})"}, {"MICO", R"("icons\\rifle.dds")"}});
  // A placed rifle, to show that a reference is not resolved to its base weapon.
  p.place(RIFLE_REF, RIFLE, "REFR", CELL);
  p.add_record(SUIT, "ARMO", {{"MICO", R"("icons\\suit_m.dds")"}, {"MIC2", R"("icons\\suit_f.dds")"}});
  // The sample's CELL needs its record type set, as the cell commands check for it.
  p.set_type(CELL, "CELL");
  p.add_record(BLUR, "IMAD", {{"DNAM", R"({"animatable":1})"}});
  return p;
}

// One call and its expected answer; an empty `on` means a call without a receiver.
struct Step {
  std::string_view name;
  std::vector<ScriptValue> args;
  std::optional<FormId> on;
  CommandResult answer;
};

class ZoneAcoustic : public ::testing::Test {
 protected:
  // Built anew for each test, so edits and overrides do not carry over from one to the next.
  testing::DataGame g{parts()};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Order matters within a list. A mismatch is reported with the command's name and arguments, and
  // the remaining steps still run.
  void steps(const std::vector<Step>& list) {
    for (const Step& st : list)
      EXPECT_EQ(run(st.name, st.args, st.on), st.answer) << st.name << ::testing::PrintToString(st.args);
  }
  // Null when no edit was stored under that exact key, which is how the tests prove that a refused
  // set wrote nothing.
  const ScriptValue* edit(FormId form, std::string_view key) { return g.game.field_edits.find(form, key); }
};

TEST_F(ZoneAcoustic, ReferenceZonesHideWhatThePluginGives) {
  steps({
      {"getrefencounterzone", {}, RAIDER_REF, ref(ZONE_MIN10)},
      {"getrefzone", {}, ROCK_REF, ref(0)},  // the cell's zone is not asked
      {"getrefzone", {}, {}, ref(0)},
      {"setrefzone", {r(ZONE_MATCH)}, {}, num(0)},  // no receiver
      {"setrefzone", {r(ROCK)}, RAIDER_REF, num(0)},  // no encounter zone: the plugin's stays
      {"getrefzone", {}, RAIDER_REF, ref(ZONE_MIN10)},
      {"setrefencounterzone", {r(ZONE_MATCH)}, RAIDER_REF, num(1)},
      {"getrefzone", {}, RAIDER_REF, ref(ZONE_MATCH)},
      {"setrefencounterzone", {}, RAIDER_REF, num(1)},
      {"getrefzone", {}, RAIDER_REF, ref(0)},
  });
  EXPECT_EQ(sim::ref_zone(g.game.sim, RAIDER_REF), ZONE_MATCH);  // zoneless: the cell's zone applies again
  // The entry must stay in the map with an empty value; were it erased, getrefzone would answer
  // the plugin's ZONE_MIN10 again.
  ASSERT_TRUE(g.game.sim.ref_zone_overrides.contains(RAIDER_REF));
  EXPECT_EQ(g.game.sim.ref_zone_overrides.at(RAIDER_REF), std::nullopt);
}

TEST_F(ZoneAcoustic, CellZonesDecideEveryZoneTest) {
  // Fixes the starting zone, so that the changes seen below must come from the commands.
  ASSERT_EQ(sim::zone_of(g.game.sim, CELL), ZONE_MATCH);
  steps({
      {"setcellzone", {r(CELL), r(ZONE_MIN10)}, {}, num(1)},
      {"setcellzone", {r(CELL), r(ROCK)}, {}, num(0)},  // the earlier zone stays
  });
  EXPECT_EQ(sim::zone_of(g.game.sim, CELL), ZONE_MIN10);
  // Leaving out the zone succeeds and takes the cell's zone away, while a form that is no cell is
  // refused even with a valid zone.
  steps({{"setcellencounterzone", {r(CELL)}, {}, num(1)}, {"setcellzone", {r(ROCK), r(ZONE_MIN10)}, {}, num(0)}});
  EXPECT_EQ(sim::zone_of(g.game.sim, CELL), std::nullopt);
  EXPECT_FALSE(g.game.sim.cell_zone_overrides.contains(ROCK));
}

TEST_F(ZoneAcoustic, AcousticSpacesVatsTraitsAndImageModifiers) {
  constexpr FormId RIFLE_CLONE = 0xFF000020;
  // The clone is tied to RIFLE as its parent, yet its trait still reads 0: these commands do not
  // go from a clone to its parent.
  g.game.instance_parents[RIFLE_CLONE] = RIFLE;
  steps({
      {"getacousticspace", {r(HALL)}, {}, ref(SPACE)},
      {"setacousticspace", {r(HALL), r(OTHER_SPACE)}, {}, num(0)},
      {"getacousticspace", {n(HALL)}, {}, ref(OTHER_SPACE)},
      {"setacousticspace", {r(HALL)}, {}, num(0)},  // the null reference, over the plugin's
      {"getacousticspace", {r(HALL)}, {}, ref(0)},
      {"setacousticspace", {r(RIFLE), r(SPACE)}, {}, num(0)},
      {"getweaponvatstraitnumeric", {r(RIFLE), n(3)}, {}, num(12)},
      {"getweaponvatstraitnumeric", {r(RIFLE), n(4)}, {}, num(1)},  // "True" counts as 1
      {"getweaponvatstraitnumeric", {r(RIFLE), n(0)}, {}, num(0)},
      {"getweaponvatstraitnumeric", {r(RIFLE), n(6)}, {}, num(0)},
      {"getweaponvatstraitnumeric", {r(RIFLE_REF), n(3)}, {}, num(0)},  // a reference is no weapon
      {"getweaponvatstraitnumeric", {r(RIFLE_CLONE), n(3)}, {}, num(0)},
      {"setweaponvatstraitnumeric", {r(RIFLE), n(2.9), n(1.5)}, {}, num(0)},
      {"getweaponvatstraitnumeric", {r(RIFLE), n(2)}, {}, num(1.5)},
      {"setweaponvatstraitnumeric", {r(RIFLE), n(1), s("x")}, {}, num(0)},
      {"getweaponvatstraitnumeric", {r(RIFLE), n(1)}, {}, num(0)},
      {"getimodanimatable", {r(BLUR)}, {}, num(1)},
      {"setimodanimatable", {r(BLUR), s("1")}, {}, num(0)},
      {"getimodanimatable", {r(BLUR)}, {}, num(0)},
      {"setimodanimatable", {r(BLUR), n(-3)}, {}, num(0)},
      {"getimodanimatable", {r(BLUR)}, {}, num(1)},
      {"getimodanimatable", {r(RIFLE)}, {}, num(0)},
  });
  // The last set had no second argument, so a null reference is stored where OTHER_SPACE was.
  EXPECT_EQ(*edit(HALL, "XCAS/"), r(0));
  // Code 2.9 was cut to 2, the second trait, while the value 1.5 kept its fraction.
  EXPECT_EQ(*edit(RIFLE, "VATS/dam_mult"), n(1.5));
  EXPECT_EQ(*edit(BLUR, "DNAM/animatable"), n(1));
  // Setting an acoustic space on a weapon also answered 0, so only the missing edit shows it was
  // refused.
  EXPECT_EQ(edit(RIFLE, "XCAS/"), nullptr);
}

// Covers the differing argument orders too: the getter takes form and flag, the setter path, form
// and flag. Writing the female icon must leave the male one alone.
TEST_F(ZoneAcoustic, MessageIconsTakeTheFemaleIconOfArmourOnly) {
  steps({
      {"getmessageiconpath", {r(SUIT)}, {}, str("icons\\suit_m.dds")},
      {"getmessageiconpath", {r(SUIT), n(1)}, {}, str("icons\\suit_f.dds")},
      {"getmessageiconpath", {r(SUIT), n(std::numeric_limits<double>::quiet_NaN())}, {}, str("icons\\suit_f.dds")},
      {"getmessageiconpath", {r(RIFLE), n(1)}, {}, str("icons\\rifle.dds")},
      {"getmessageiconpath", {}, {}, str("")},
      {"setmessageiconpath", {s("f2.dds"), r(SUIT), n(1)}, {}, num(0)},
      {"getmessageiconpath", {r(SUIT), n(1)}, {}, str("f2.dds")},
      {"getmessageiconpath", {r(SUIT)}, {}, str("icons\\suit_m.dds")},
      {"setmessageiconpath", {s("r2.dds"), r(RIFLE), n(1)}, {}, num(0)},
      {"getmessageiconpath", {r(RIFLE)}, {}, str("r2.dds")},
      {"setmessageiconpath", {n(1), r(ROCK)}, {}, num(0)},  // no text: the empty text
      {"setmessageiconpath", {s("x.dds")}, {}, str("")},     // no form
  });
  // The number given as path was stored as empty text under the MICO key; it was not skipped.
  EXPECT_EQ(*edit(ROCK, "MICO/"), s(""));
}

// Each case is checked twice, in the stored edit and through the getter, so a mistake in the key
// cannot hide behind a matching read.
TEST_F(ZoneAcoustic, InteriorLightingColoursKeepTheirLowEightBits) {
  struct Case {
    double code, value, stored;
    std::string_view key;
  };
  // 300 is 256 + 44, so 44 remains; -1 has all its bits set and gives 255; 256 leaves 0. Codes 13
  // and 15 are no colours and keep fraction and sign.
  const Case cases[] = {
      {9, 300, 44, "XCLL/fog_color.red"},      {0, -1, 255, "XCLL/ambient_color.red"},
      {5, 12.7, 12, "XCLL/directional_color.blue"}, {2, 256, 0, "XCLL/ambient_color.blue"},
      {13, 300.5, 300.5, "XCLL/fog_far"},      {15, -2.5, -2.5, "XCLL/fog_clip_dist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("setinteriorlightingtraitnumeric", {r(HALL), n(c.code), n(c.value)}), num(0));
    const ScriptValue* stored = edit(HALL, c.key);
    // Stops the test here if the edit is missing, as the next line dereferences it.
    ASSERT_NE(stored, nullptr) << c.key;
    EXPECT_EQ(*stored, n(c.stored)) << c.key;
    EXPECT_EQ(run("getinteriorlightingtraitnumeric", {r(HALL), n(c.code)}), num(c.stored)) << c.key;
  }
  // No case above writes code 12, so 5.5 still comes from the cell's record.
  EXPECT_EQ(run("getinteriorlightingtraitnumeric", {r(HALL), n(12)}), num(5.5));
  // 16 is the first code past the table, which ends at 15.
  EXPECT_EQ(run("setinteriorlightingtraitnumeric", {r(HALL), n(16), n(1)}), num(0));
  EXPECT_EQ(run("getinteriorlightingtraitnumeric", {r(HALL), n(16)}), num(0));
  EXPECT_EQ(run("setinteriorlightingtraitnumeric", {r(RIFLE), n(12), n(1)}), num(0));
  EXPECT_EQ(edit(RIFLE, "XCLL/fog_near"), nullptr);
}

TEST(ZoneAcousticHelpers, FieldAsNumberAndTheSecondForm) {
  EXPECT_EQ(field_as_number(std::nullopt), 0);
  EXPECT_EQ(field_as_number(ScriptValue::num(-2.5)), -2.5);
  EXPECT_EQ(field_as_number(ScriptValue::str("tRuE")), 1);
  // The trailing space makes five characters, so the length check refuses it. The text "1" below
  // fails as well, for text is never parsed as a number.
  EXPECT_EQ(field_as_number(ScriptValue::str("true ")), 0);
  EXPECT_EQ(field_as_number(ScriptValue::str("1")), 0);
  EXPECT_EQ(field_as_number(ScriptValue::ref(5)), 0);
  const ScriptValue one[] = {ScriptValue::ref(4)};
  const ScriptValue two[] = {ScriptValue::ref(4), ScriptValue::num(7)};
  const ScriptValue bad[] = {ScriptValue::ref(4), ScriptValue::num(7.5)};
  EXPECT_EQ(arg1_form_id(one), std::nullopt);
  // A whole number serves as a form id, but 7.5 does not.
  EXPECT_EQ(arg1_form_id(two), 7u);
  EXPECT_EQ(arg1_form_id(bad), std::nullopt);
}

// Every command the module takes is listed, so the dispatcher finds it.
TEST_F(ZoneAcoustic, EveryListedNameIsAnswered) {
  EXPECT_EQ(ZONE_ACOUSTIC_NAMES.size(), 16u);
  // The calls carry neither arguments nor receiver, so this also shows that the handlers cope with
  // empty input.
  for (std::string_view name : ZONE_ACOUSTIC_NAMES)
    EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(run(name).v)) << name;
}

}  // namespace
}  // namespace ziz::game
