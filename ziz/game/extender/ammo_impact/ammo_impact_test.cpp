/*
 * Runs the module's commands against a small made-up data set and checks both their answers and
 * what they leave in the game. The fixture sends a name and arguments straight to
 * ammo_impact_commands and unwraps the result; other helpers read fields back, while climate
 * lists, ammunition lists and game-wide overrides are looked at directly. Each test starts with a
 * fresh game, but inside a test the steps build on each other: a check that a refused call changed
 * nothing relies on the value an earlier call stored.
 */
#include "ziz/game/extender/ammo_impact/ammo_impact.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/climate_records.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/jip_record_edits.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;
namespace sample = testing::sample;

constexpr FormId WEATHER = 0x8100, CLIMATE = 0x8101, WEATHER_2 = 0x8102, GLOBAL = 0x8103;
constexpr FormId AMMO = 0x8110, EFFECT = 0x8111, EFFECT_2 = 0x8112, PROJECTILE = 0x8113, LIGHT = 0x8114,
                 EXPLOSION = 0x8115;
// Decal values can come from three places: IMPACT has no decal data but names a texture set,
// DECAL_IMPACT has decal data of its own, and BARE_IMPACT has neither and shows the defaults.
constexpr FormId IMPACT = 0x8120, DECAL_IMPACT = 0x8121, TEXTURE_SET = 0x8122, SOUND = 0x8123,
                 IMPACT_SET = 0x8124, WEAPON = 0x8125, BARE_IMPACT = 0x8126;
constexpr FormId ARMOR = sample::HAT;  // covers the upper body
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

// The fields left out matter as much as those given: several tests read them to see the defaults,
// so adding one here can change an expected value.
DataParts impact_parts() {
  DataParts p;
  p.add_record(WEATHER, "WTHR", {{"DNAM", R"("sky\\layer0.dds")"}, {"MODL", R"({"model":"rain.nif"})"}});
  p.add_record(WEATHER_2, "WTHR", {});
  p.add_record(GLOBAL, "GLOB", {});
  // The third entry has a chance but no weather, and the list read from this record has only the
  // first two.
  p.add_record(CLIMATE, "CLMT",
               {{"WLST", R"([{"weather":"0x00008100","chance":40,"global":"0x00008103"},)"
                         R"({"weather":"0x00008102","chance":60},{"chance":5}])"}});
  p.add_record(AMMO, "AMMO", {{"DATA", R"({"speed":1.5,"clip_rounds":8})"}, {"RCIL", R"("0x00008111")"}});
  p.add_record(EFFECT, "AMEF", {{"DATA", R"({"type":0,"operation":0,"value":1})"}});
  p.add_record(EFFECT_2, "AMEF", {});
  p.add_record(PROJECTILE, "PROJ", {{"DATA", R"({"speed":1000})"}});
  p.add_record(LIGHT, "LIGH", {});
  p.add_record(EXPLOSION, "EXPL", {{"DATA", R"({"force":3})"}});
  p.add_record(IMPACT, "IPCT", {{"DATA", R"({"effect_duration":2.5,"sound_level":1,"flags":1})"},
                                {"DNAM", R"("0x00008122")"}});
  // Of the sizes only min_width is given, so trait code 8 reads 10 while code 9 falls back to 32.
  p.add_record(DECAL_IMPACT, "IPCT",
               {{"DATA", R"({"flags":0})"},
                {"DODT", R"({"min_width":10,"flags":5,"color":{"red":1,"green":2,"blue":3,"unused":4}})"}});
  p.add_record(BARE_IMPACT, "IPCT", {});
  p.add_record(TEXTURE_SET, "TXST", {{"DODT", R"({"color":{"red":200,"green":100,"blue":50,"unused":0}})"}});
  p.add_record(SOUND, "SOUN", {});
  p.add_record(IMPACT_SET, "IPDS", {});
  p.add_record(WEAPON, "WEAP", {});
  p.add_record(sample::RAIDER, "NPC_", {{"NAM4", "3"}});
  p.set_type(ARMOR, "ARMO");
  p.set_type(sample::PIP_BOY, "ARMO");
  return p;
}

class AmmoImpact : public ::testing::Test {
 protected:
  AmmoImpact() : g(impact_parts()) {}
  // Calls the module's own function instead of the general lookup by name. A result that holds no
  // value fails the test and gives -999, so the checks after it still run.
  ScriptValue call(std::string_view name, std::vector<ScriptValue> args,
                   std::optional<FormId> receiver = std::nullopt) {
    CommandResult r = ammo_impact_commands(g.game, DispatchCall{{}, name, false, 0, receiver, args});
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : num(-999);
  }
  // A reference comes back as its form id, so one table can expect numbers and forms alike.
  double n(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = std::nullopt) {
    const ScriptValue v = call(name, std::move(args), receiver);
    if (const auto* r = v.as_ref()) return r->id;
    EXPECT_NE(v.as_num(), nullptr) << name;
    return v.as_num() != nullptr ? v.as_num()->value : -999;
  }
  std::string s(std::string_view name, std::vector<ScriptValue> args) {
    const ScriptValue v = call(name, std::move(args));
    EXPECT_NE(v.as_str(), nullptr) << name;
    return v.as_str() != nullptr ? v.as_str()->text : "?";
  }
  // A key is a four-letter tag, a slash and a path: "DATA/speed" splits into DATA and speed. A
  // field without a path still needs its slash, because substr(5) throws on a key of only four
  // letters.
  std::optional<ScriptValue> edit(FormId form, std::string_view key) {
    return get_form_field(g.game, form, key.substr(0, 4), key.substr(5));
  }
  double field(FormId form, std::string_view key) {
    return form_field_as_number(g.game, form, key.substr(0, 4), key.substr(5));
  }
  // Gives the store inside the game, not a copy, so a reference kept by a test sees what later
  // commands write.
  JipRecordEdits& edits() { return jip_record_edits(g.game); }
  DataGame g;
};

TEST_F(AmmoImpact, TheNamesAreTheModulesOwn) {
  EXPECT_EQ(AMMO_IMPACT_NAMES.size(), 29u);
  const ScriptValue none[] = {num(0)};
  // A name one letter longer than a real command must not match; the module hands such a call back
  // as not its own.
  EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
      ammo_impact_commands(g.game, DispatchCall{{}, "getweathertextures", false, 0, std::nullopt, none}).v));
  // The general lookup reaches the module too. With neither an armour nor a receiver the answer is
  // 0.
  EXPECT_EQ(std::get<ScriptValue>(call_function_by_name(g.game, {}, "getac", false, 0, std::span<const ScriptValue>{}).v), num(0));
}

TEST_F(AmmoImpact, WeatherTexturesAndModels) {
  EXPECT_EQ(s("getweathertexture", {ref(WEATHER), num(0)}), "sky\\layer0.dds");
  EXPECT_EQ(s("getweathertexture", {ref(WEATHER), num(1)}), "");
  EXPECT_EQ(s("getweatherprecipitationmodel", {ref(WEATHER)}), "rain.nif");
  // Layer 3.7 truncates to 3. Layer 4 must not be clamped onto 3, which still reads b.dds below,
  // and a number in place of the path leaves layer 1 unset.
  n("setweathertexture", {ref(WEATHER), num(3.7), str("b.dds")});
  n("setweathertexture", {ref(WEATHER), num(4), str("none.dds")});
  n("setweathertexture", {ref(WEATHER), num(1), num(5)});
  n("setweathertexture", {ref(CLIMATE), num(1), str("c.dds")});  // no weather
  EXPECT_EQ(s("getweathertexture", {ref(WEATHER), num(3)}), "b.dds");
  EXPECT_EQ(s("getweathertexture", {ref(WEATHER), num(1)}), "");
  EXPECT_EQ(s("getweathertexture", {ref(CLIMATE), num(1)}), "");
  EXPECT_FALSE(edit(CLIMATE, "CNAM/"));
  n("setweatherprecipitationmodel", {ref(WEATHER), str("snow.nif")});
  EXPECT_EQ(s("getweatherprecipitationmodel", {ref(WEATHER)}), "snow.nif");

  // Bound once to the stored override, so the checks below see each command's effect without
  // fetching it again.
  std::optional<double>& over = edits().weather_transition_override;
  n("setweathertransitiontimeoverride", {num(5)});
  EXPECT_EQ(over, 5.0);
  // NaN is ignored and the 5 stays, unlike a negative number, which clears the override.
  n("setweathertransitiontimeoverride", {num(NaN)});
  EXPECT_EQ(over, 5.0);
  n("setweathertransitiontimeoverride", {num(-3)});  // clamped to 0: clears
  EXPECT_EQ(over, std::nullopt);
  // Sets a value again first; otherwise the call without arguments would have nothing to clear.
  n("setweathertransitiontimeoverride", {num(2)});
  n("setweathertransitiontimeoverride", {});
  EXPECT_EQ(over, std::nullopt);
}

TEST_F(AmmoImpact, ClimateWeatherLists) {
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE),
            (std::vector<ClimateWeather>{{WEATHER, 40, GLOBAL}, {WEATHER_2, 60, std::nullopt}}));
  // A present weather keeps its place; a new one goes first.
  EXPECT_EQ(n("climateaddweathertype", {ref(CLIMATE), ref(WEATHER_2), num(150), ref(GLOBAL)}), 1);
  // The 150 given to WEATHER_2 was capped at 100. Here 12.9 truncates to 12, and a weather passed
  // where the global belongs is dropped, which also removes the global the entry had from the
  // record.
  EXPECT_EQ(n("climateaddweathertype", {ref(CLIMATE), ref(WEATHER), num(12.9), ref(WEATHER)}), 1);
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE),
            (std::vector<ClimateWeather>{{WEATHER, 12, std::nullopt}, {WEATHER_2, 100, GLOBAL}}));
  // The first removal answers 1, the second finds nothing and answers 0. Adding the weather again
  // then puts it in front, with the chance -5 raised to 0.
  EXPECT_EQ(n("climateremoveweathertype", {ref(CLIMATE), ref(WEATHER)}), 1);
  EXPECT_EQ(n("climateremoveweathertype", {ref(CLIMATE), ref(WEATHER)}), 0);
  EXPECT_EQ(n("climateaddweathertype", {ref(CLIMATE), ref(WEATHER), num(-5)}), 1);
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE),
            (std::vector<ClimateWeather>{{WEATHER, 0, std::nullopt}, {WEATHER_2, 100, GLOBAL}}));
  struct Refused {
    std::vector<ScriptValue> args;
  };
  // Refused are a chance that is NaN, infinite or text, a form that is no weather, and a target
  // that is no climate.
  for (const Refused& r : {Refused{{ref(CLIMATE), ref(WEATHER_2), num(NaN)}},
                           Refused{{ref(CLIMATE), ref(WEATHER_2), num(INF)}},
                           Refused{{ref(CLIMATE), ref(WEATHER_2), str("50")}},
                           Refused{{ref(CLIMATE), ref(GLOBAL), num(50)}}, Refused{{ref(WEATHER), ref(WEATHER), num(5)}}})
    EXPECT_EQ(n("climateaddweathertype", r.args), 0);
  // The refused calls named this weather too, so its unchanged chance and global show that none of
  // them was carried out in part.
  EXPECT_EQ(climate_weather_list(g.game, CLIMATE)[1], (ClimateWeather{WEATHER_2, 100, GLOBAL}));
  // Lists are kept under the climate's id; the call with a weather as its target must not open
  // one.
  EXPECT_FALSE(gaps_state(g.game).weather_lists.contains(WEATHER));
}

TEST_F(AmmoImpact, AmmunitionEffectsAndTraits) {
  EXPECT_EQ(ammo_effect_list(g.game, AMMO), std::vector<FormId>{EFFECT});
  // A new effect goes to the end of the list. One already present, or a form that is no ammo
  // effect, answers 0 and leaves the list as it was.
  EXPECT_EQ(n("addammoeffect", {ref(AMMO), ref(EFFECT_2)}), 1);
  EXPECT_EQ(n("addammoeffect", {ref(AMMO), ref(EFFECT_2)}), 0);
  EXPECT_EQ(n("addammoeffect", {ref(AMMO), ref(PROJECTILE)}), 0);
  EXPECT_EQ(ammo_effect_list(g.game, AMMO), (std::vector<FormId>{EFFECT, EFFECT_2}));
  EXPECT_EQ(n("removeammoeffect", {ref(AMMO), ref(EFFECT)}), 1);
  EXPECT_EQ(n("removeammoeffect", {ref(AMMO), ref(EFFECT)}), 0);
  EXPECT_EQ(ammo_effect_list(g.game, AMMO), std::vector<FormId>{EFFECT_2});

  // One setter call and the field it should reach. Rows share the game and run in order, so a
  // refused row must find the value left by the row before it.
  struct Trait {
    const char* name;
    FormId form;
    double code;
    ScriptValue value;
    const char* key;
    std::optional<double> stored;  // none: the record's value stays
  };
  // Bytes keep their low eight bits: 300 gives 44, -1 gives 255, 258 gives 2. A speed of 1e300
  // stops at the largest float. Effect types must be whole, so 2.5 is refused, while operation 7.5
  // is capped at 2. Ammunition codes truncate, 2.9 meaning 2, but projectile code 2.5 does not
  // reach the speed of code 2.
  const std::vector<Trait> traits = {
      {"setammotraitnumeric", AMMO, 0, num(2.25), "DATA/speed", 2.25},
      {"setammotraitnumeric", AMMO, 1, num(3.9), "DAT2/projectiles_per_shot", 3},
      {"setammotraitnumeric", AMMO, 2.9, num(0.5), "DAT2/consumed_percentage", 0.5},
      {"setammotraitnumeric", AMMO, 3, num(300), "DATA/clip_rounds", 44},
      {"setammotraitnumeric", AMMO, 3, num(-1), "DATA/clip_rounds", 255},
      {"setammotraitnumeric", AMMO, 0, num(1e300), "DATA/speed", 3.4028234663852886e38},
      {"setammotraitnumeric", AMMO, 0, num(NaN), "DATA/speed", std::nullopt},
      {"setammotraitnumeric", AMMO, 0, str("9"), "DATA/speed", std::nullopt},
      {"setammotraitnumeric", AMMO, 4, num(1), "DATA/speed", std::nullopt},
      {"setammotraitnumeric", EFFECT, 0, num(1), "DATA/speed", std::nullopt},  // no ammunition
      {"setammoeffecttraitnumeric", EFFECT, 0, num(5), "DATA/type", 5},
      {"setammoeffecttraitnumeric", EFFECT, 0, num(2.5), "DATA/type", std::nullopt},
      {"setammoeffecttraitnumeric", EFFECT, 1, num(7.5), "DATA/operation", 2},
      {"setammoeffecttraitnumeric", EFFECT, 2, num(0.75), "DATA/value", 0.75},
      {"setammoeffecttraitnumeric", EFFECT, 2, num(-0.5), "DATA/value", std::nullopt},
      {"setprojectiletraitnumeric", PROJECTILE, 0, num(16), "DATA/type", 16},
      {"setprojectiletraitnumeric", PROJECTILE, 0, num(3), "DATA/type", std::nullopt},
      {"setprojectiletraitnumeric", PROJECTILE, 2, num(1234.5), "DATA/speed", 1234.5},
      {"setprojectiletraitnumeric", PROJECTILE, 2.5, num(7), "DATA/speed", std::nullopt},
      {"setprojectiletraitnumeric", PROJECTILE, -1, num(7), "DATA/speed", std::nullopt},
      {"setprojectiletraitnumeric", PROJECTILE, 12, num(0.25), "DATA/rotation.z", 0.25},
      {"setprojectiletraitnumeric", PROJECTILE, 13, num(-2), "DATA/bouncy_mult", -2},
      {"setprojectiletraitnumeric", PROJECTILE, 14, num(2), "VNAM/", 2},
      {"setprojectiletraitnumeric", PROJECTILE, 14, num(0), "VNAM/", std::nullopt},
      {"setexplosiontraitnumeric", EXPLOSION, 6, num(9.5), "DATA/radiation_radius", 9.5},
      {"setexplosiontraitnumeric", EXPLOSION, 7, num(258), "DATA/sound_level", 2},
      {"setexplosiontraitnumeric", EXPLOSION, 8, num(1), "DATA/force", std::nullopt},
      {"setexplosiontraitnumeric", PROJECTILE, 0, num(1), "DATA/force", std::nullopt},
  };
  for (const Trait& t : traits) {
    // Taken before the call, because a refused value must leave whatever an earlier row stored,
    // not the record's first value.
    const std::optional<ScriptValue> before = edit(t.form, t.key);
    // The setters answer 0 whether they store or refuse, so only the field read afterwards tells
    // the two apart.
    EXPECT_EQ(n(t.name, {ref(t.form), num(t.code), t.value}), 0);
    if (t.stored) EXPECT_EQ(edit(t.form, t.key), num(*t.stored)) << t.name << " " << t.code;
    else EXPECT_EQ(edit(t.form, t.key), before) << t.name << " " << t.code;
  }
  EXPECT_EQ(field(EXPLOSION, "DATA/force"), 3);  // the record's, never changed

  // The optional forms: missing stores the null reference, a wrong one nothing.
  n("setammoprojectile", {ref(AMMO), ref(PROJECTILE)});
  EXPECT_EQ(edit(AMMO, "DAT2/projectile"), ref(PROJECTILE));
  n("setammoprojectile", {ref(AMMO), ref(LIGHT)});
  EXPECT_EQ(edit(AMMO, "DAT2/projectile"), ref(PROJECTILE));
  n("setammoprojectile", {ref(AMMO)});
  EXPECT_EQ(edit(AMMO, "DAT2/projectile"), ref(0));
  // The form may be given as a plain number, here the id 0x8114, and it lands in the consumed_ammo
  // field.
  n("setammocasing", {ref(AMMO), num(LIGHT)});  // any type
  EXPECT_EQ(edit(AMMO, "DAT2/consumed_ammo"), ref(LIGHT));
  // None of these names a form: the null reference, a fraction, 5e9, which is above the largest
  // 32-bit id 4294967295, and text. The light stored before stays.
  for (const ScriptValue& bad : {ref(0), num(1.5), num(5e9), str("x")}) {
    n("setammocasing", {ref(AMMO), bad});
    EXPECT_EQ(edit(AMMO, "DAT2/consumed_ammo"), ref(LIGHT));
  }
  n("setprojectilelight", {ref(PROJECTILE), ref(LIGHT)});
  EXPECT_EQ(edit(PROJECTILE, "DATA/light"), ref(LIGHT));
  // Ammunition is no light, so the earlier light stays.
  n("setprojectilelight", {ref(PROJECTILE), ref(AMMO)});
  EXPECT_EQ(edit(PROJECTILE, "DATA/light"), ref(LIGHT));
  n("setprojectilemuzzleflash", {ref(PROJECTILE), str("flash.nif")});
  EXPECT_EQ(edit(PROJECTILE, "NAM1/"), str("flash.nif"));
}

TEST_F(AmmoImpact, ImpactDataTraits) {
  struct Read {
    FormId form;
    double code;
    double expected;
  };
  // Read before any setter runs. Code 16 joins both flag fields: DATA/flags is the lowest bit and
  // DODT/flags sits above it, so 0 and 5 give 5 << 1 = 10. Code 17 packs a colour in decimal, red
  // * 1000000 + green * 1000 + blue, so 200, 100, 50 reads 200100050. The bare record gives white,
  // its blue term being 255 + 255 * 256 = 65535.
  const std::vector<Read> unset = {
      {IMPACT, 0, 2.5},
      {IMPACT, 4, 1},
      {IMPACT, 5, TEXTURE_SET},
      {IMPACT, 6, 0},
      {IMPACT, 8, 8},  // the decal defaults of a record without them
      {IMPACT, 9, 32},
      {IMPACT, 13, 4},
      {IMPACT, 14, 1},
      {IMPACT, 15, 4},
      {DECAL_IMPACT, 8, 10},
      {DECAL_IMPACT, 9, 32},  // decal data without this field
      {IMPACT, 16, 1},
      {DECAL_IMPACT, 16, 10},  // DODT flags 5 shifted one place up
      {IMPACT, 17, 200100050},  // through its texture set
      {DECAL_IMPACT, 17, 1000000 + 2000 + 3 + 4 * 256},  // its own colour; the blue term keeps the fourth byte
      {BARE_IMPACT, 17, 255255000 + 65535},
      {IMPACT, 18, 0},
      {TEXTURE_SET, 0, 0},
  };
  for (const Read& r : unset) EXPECT_EQ(n("getimpactdatatrait", {ref(r.form), num(r.code)}), r.expected) << r.code;
  // A missing code is not taken as code 0, which would have read 2.5.
  EXPECT_EQ(n("getimpactdatatrait", {ref(IMPACT)}), 0);

  // Setter and getter number the traits differently: from 5 on the setter's code is 3 lower,
  // because the getter has the form traits there. A value written with 12 is read with 15.
  struct Set {
    double code;
    double value;
    double read_code;
    double expected;
  };
  // Values are clamped: 5.5 becomes 2, -3 becomes 0 and 300.7 becomes 255. NaN and infinity change
  // nothing, so the NaN row has to follow the one that stored 255, and code 11 keeps its default
  // 1.
  const std::vector<Set> sets = {
      {0, 0.125, 0, 0.125},  {1, 5.5, 1, 2},  {4, -3, 4, 0},         {5, 12.5, 8, 12.5},
      {12, 300.7, 15, 255},  {12, NaN, 15, 255},                     {11, INF, 14, 1},
  };
  for (const Set& s : sets) {
    n("setimpactdatatraitnumeric", {ref(IMPACT), num(s.code), num(s.value)});
    EXPECT_EQ(n("getimpactdatatrait", {ref(IMPACT), num(s.read_code)}), s.expected) << s.code;
  }
  // Flags: the nine bits kept whole, and spread over the two flag fields.
  n("setimpactdatatraitnumeric", {ref(DECAL_IMPACT), num(13), num(0x1F3)});
  // The two fields hold only 1 each, which would join to 1 + (1 << 1) = 3. Reading 0x1F3 back
  // therefore needs the whole value kept apart from them.
  EXPECT_EQ(n("getimpactdatatrait", {ref(DECAL_IMPACT), num(16)}), 0x1F3);
  EXPECT_EQ(field(DECAL_IMPACT, "DATA/flags"), 1);
  EXPECT_EQ(field(DECAL_IMPACT, "DODT/flags"), 1);
  // Colours carry into the byte above.
  struct Color {
    double packed;
    double red, green, blue, fourth;
  };
  // Three decimal digits can exceed a byte, and the surplus moves on: 300 is blue 300, stored as
  // 44 with 1 in the fourth byte; 300000 is green 300, stored as 44 with 1 added to blue.
  for (const Color c : {Color{255000128, 255, 0, 128, 0}, Color{300, 0, 0, 44, 1}, Color{300000, 0, 44, 1, 0}}) {
    n("setimpactdatatraitnumeric", {ref(BARE_IMPACT), num(14), num(c.packed)});
    EXPECT_EQ(field(BARE_IMPACT, "DODT/color.red"), c.red) << c.packed;
    EXPECT_EQ(field(BARE_IMPACT, "DODT/color.green"), c.green) << c.packed;
    EXPECT_EQ(field(BARE_IMPACT, "DODT/color.blue"), c.blue) << c.packed;
    EXPECT_EQ(field(BARE_IMPACT, "DODT/color.unused"), c.fourth) << c.packed;
  }
  // One more than 255255255 is refused, not carried over. The fields still hold the colour 300000,
  // green 44 and blue 1, which reads back as 44001.
  n("setimpactdatatraitnumeric", {ref(BARE_IMPACT), num(14), num(255255256)});
  EXPECT_EQ(field(BARE_IMPACT, "DODT/color.unused"), 0);
  EXPECT_EQ(n("getimpactdatatrait", {ref(BARE_IMPACT), num(17)}), 44 * 1000 + 1);

  // Forms: the wrong type stores the null reference.
  n("setimpactdatatraitform", {ref(BARE_IMPACT), num(1), ref(SOUND)});
  EXPECT_EQ(n("getimpactdatatrait", {ref(BARE_IMPACT), num(6)}), SOUND);
  n("setimpactdatatraitform", {ref(BARE_IMPACT), num(2), ref(TEXTURE_SET)});
  EXPECT_EQ(edit(BARE_IMPACT, "NAM1/"), ref(0));
  // The record names a texture set, so 0 here shows that the stored null reference hides the
  // record's value.
  n("setimpactdatatraitform", {ref(IMPACT), num(0)});
  EXPECT_EQ(n("getimpactdatatrait", {ref(IMPACT), num(5)}), 0);
  // Code 3 lies past the three form traits, so nothing is written, not even a null reference.
  n("setimpactdatatraitform", {ref(IMPACT), num(3), ref(SOUND)});
  EXPECT_FALSE(edit(IMPACT, "NAM1/"));
  n("setimpactdataset", {ref(WEAPON), ref(IMPACT_SET)});
  EXPECT_EQ(edit(WEAPON, "INAM/"), ref(IMPACT_SET));
  // The wrong type overwrites the impact set just stored with null, where setammoprojectile would
  // have kept the old form.
  n("setimpactdataset", {ref(WEAPON), ref(IMPACT)});
  EXPECT_EQ(edit(WEAPON, "INAM/"), ref(0));
}

TEST_F(AmmoImpact, MaterialTypesFollowTheReceiversBase) {
  EXPECT_EQ(n("getimpactmaterialtype", {ref(sample::RAIDER)}), 3);
  // Without a form the receiver's base is asked. A form that is given wins, so the weapon answers
  // 0 on the next line although the raider calls.
  EXPECT_EQ(n("getimpactmaterialtype", {}, sample::RAIDER_REF), 3);
  EXPECT_EQ(n("getimpactmaterialtype", {ref(WEAPON)}, sample::RAIDER_REF), 0);
  EXPECT_EQ(n("getimpactmaterialtype", {}), 0);
  // 7.5 truncates to 7. The value goes to the base, so asking for the base form finds it.
  n("setimpactmaterialtype", {num(7.5)}, sample::RAIDER_REF);
  EXPECT_EQ(n("getimpactmaterialtype", {ref(sample::RAIDER)}), 7);
  // Type 12 is refused and the 7 stays; the weapon gets no edit at all.
  n("setimpactmaterialtype", {num(12), ref(sample::RAIDER)});
  n("setimpactmaterialtype", {num(2), ref(WEAPON)});
  EXPECT_EQ(n("getimpactmaterialtype", {ref(sample::RAIDER)}), 7);
  EXPECT_FALSE(edit(WEAPON, "NAM4/"));
}

TEST_F(AmmoImpact, ArmourClassesAndOverrides) {
  EXPECT_EQ(n("getarmorclass", {ref(ARMOR)}), 1);
  EXPECT_EQ(n("getarmorclass", {ref(WEAPON)}), 0);
  // Only 3 is accepted, and it comes first so that a stored 0 or 4 would show. The armour answered
  // 1 while no class was set.
  for (const double cls : {3.0, 0.0, 4.0}) n("setarmorclass", {ref(ARMOR), num(cls)});
  EXPECT_EQ(n("getarmorclass", {ref(ARMOR)}), 3);
  n("setarmorclass", {ref(ARMOR), num(2.5)});
  EXPECT_EQ(n("getac", {ref(ARMOR)}), 2);
  n("setarmorclass", {ref(WEAPON), num(2)});
  EXPECT_FALSE(edit(WEAPON, "BMDT/general_flags"));

  // Without an armour: what the receiver wears on its upper body.
  EXPECT_EQ(n("getac", {}), 0);
  EXPECT_EQ(n("getac", {}, sample::RAIDER_REF), 0);
  auto live = sim::ref_mut(g.game.sim, sample::RAIDER_REF);
  // Stops the test here if the reference is gone, since the next lines go through the pointer.
  ASSERT_TRUE(live);
  (*live)->inventory = sim::Inventory{};
  (*live)->inventory->equipped_index = {sample::PISTOL, ARMOR};
  // The pistol is first in the worn list and must be passed over. The commands above left the
  // class at 2, so the answer 3 comes from this override in the world.
  g.game.sim.base_overrides[ARMOR].armour_class = snap::ArmorClass::Heavy;
  EXPECT_EQ(n("getac", {}, sample::RAIDER_REF), 3);

  n("setarmorrct", {ref(ARMOR), str("rct.nif")});
  EXPECT_EQ(edit(ARMOR, "BMCT/"), str("rct.nif"));

  // The setter answers the value before the call, 0 while none is set. Text and infinity leave 0.5
  // in place; a reference counts as its id, so the last call stores 7 and still answers 0.5.
  EXPECT_EQ(n("setarmorconditionpenalty", {num(0.5)}), 0);
  EXPECT_EQ(n("setarmorconditionpenalty", {str("1")}), 0.5);
  EXPECT_EQ(n("setarmorconditionpenalty", {num(INF)}), 0.5);
  EXPECT_EQ(n("setarmorconditionpenalty", {ref(7)}), 0.5);
  EXPECT_EQ(edits().armor_condition_penalty_override, 7.0);
  // This setter also answers the value before the call, 1 at the start. The second 1 shows that
  // 1.5 was not stored as given, and a call without a number only reads.
  EXPECT_EQ(n("setdamagetoarmormaxpercent", {num(1.5)}), 1);
  EXPECT_EQ(n("setdamagetoarmormaxpercent", {num(0.25)}), 1);
  EXPECT_EQ(n("setdamagetoarmormaxpercent", {}), 0.25);
}

}  // namespace
}  // namespace ziz::game
