/*
 * Checks the trait commands on built records by writing through a setter and reading back through
 * the getter, the overlay or a reloaded save. trait_parts() makes the records, and the fixture's
 * call, n and s run one command of this module and unwrap its answer. The two tests that need
 * another module's command or a second game go through call_function_by_name instead. Each test
 * has its own game, but inside a test writes stay in place and later lines build on them, so the
 * order of lines matters.
 */
#include "ziz/game/extender/form_traits/form_traits.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "testing/copying_save.hpp"
#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/actors/combat_style_fields.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/jip_shared/record_paths.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;
namespace sample = testing::sample;

// The ids stop well below 0x8FFF, which the tests use as an id without a record, and the block of
// typed forms that starts at 0x9000.
constexpr FormId CELL = 0x8200, TEMPLATE = 0x8201, CLIMATE = 0x8202, WATER = 0x8203, SOUND = 0x8204,
                 GRASS = 0x8205, TEXTURES = 0x8206, FACTION = 0x8207, REPUTATION = 0x8208, CLASS = 0x8209,
                 LIGHT = 0x820A, STYLE = 0x820B, ADDON = 0x820C, QUEST = 0x820D, DELAYED = 0x820E,
                 UNDEFINED_GLOBAL = 0x820F;
constexpr FormId GLOBAL = sample::GAME_DAY;  // a global of the plugins
constexpr FormId TYPED_FIRST = 0x9000;  // one form of each record type of the extender's list
// Ids whose 32 bits read as a float NaN (signalling, quiet, negative) or infinity.
constexpr FormId NAN_IDS[] = {0x7F800001, 0x7FC00001, 0xFF800001, 0x7F800000, 0x7F400001};
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

DataParts trait_parts() {
  DataParts p;
  // The LTMP text spells out the id of TEMPLATE, so the two must change together.
  p.add_record(CELL, "CELL", {{"LTMP", R"("0x00008201")"}, {"XNAM", R"("noise.dds")"}});
  p.add_record(TEMPLATE, "LGTM", {});
  p.add_record(CLIMATE, "CLMT",
               {{"TNAM", R"({"sunrise_begin":36,"sunrise_end":48,"sunset_begin":108,"sunset_end":120,)"
                         R"("volatility":20,"moons_phase_length":197})"}});
  p.add_record(WATER, "WATR", {});
  p.add_record(SOUND, "SOUN", {});
  p.add_record(GRASS, "GRAS", {{"DATA", R"({"density":30,"wave_period":1.5})"}, {"MODL", R"({"model":"g.nif"})"}});
  p.add_record(TEXTURES, "TXST", {{"TX01", R"("normal.dds")"}});
  p.add_record(FACTION, "FACT", {});
  p.add_record(REPUTATION, "REPU", {});
  p.add_record(CLASS, "CLAS",
               {{"DATA", R"({"tag_skills":[32,33,34,35],"flags":1,"services":8})"},
                {"ATTR", R"({"strength":5,"luck":9})"}});
  p.add_record(LIGHT, "LIGH", {{"DATA", R"({"radius":256,"color":{"red":255,"green":128,"blue":0},"flags":4})"},
                               {"FNAM", "0.5"}});
  // The record text is put together from CSTY_FIELDS, so each CSTD field listed there starts at
  // 0.5 without the names being repeated. Flags of 5 set bits 0 and 2.
  std::string cstd = "{\"flags\":5";
  for (const CombatStyleField& f : CSTY_FIELDS)
    if (f.tag == "CSTD") cstd += ",\"" + std::string(f.name) + "\":0.5";
  p.add_record(STYLE, "CSTY", {{"CSTD", cstd + "}"}});
  // The style is entered twice, as record text above and as parsed data here.
  p.data.combat_styles[STYLE] = snap::CombatStyleData{};
  p.add_record(ADDON, "ARMA", {});
  // This global has a record but is not one of the plugins' globals; the test of global references
  // expects a write to it to be dropped.
  p.add_record(UNDEFINED_GLOBAL, "GLOB", {});
  snap::QuestData quest;
  quest.form_id = QUEST;
  p.data.quests[QUEST] = quest;
  // The same struct is reused, so DELAYED differs from QUEST only in its id, its delay and its
  // flags. QUEST keeps the default delay, which the test expects to be answered as 5.
  quest.form_id = DELAYED;
  quest.delay = 2.5f;
  // 0x84 sets bits 2 and 7, the two flags the clone test expects to read as 1.
  quest.flags = 0x84;
  p.data.quests[DELAYED] = quest;
  p.set_type(QUEST, "QUST");
  p.set_type(DELAYED, "QUST");
  p.set_type(sample::RAIDER, "NPC_");
  // The form at TYPED_FIRST plus i gets the type at position i, so a test can work out the
  // expected code from the id alone.
  for (std::size_t i = 0; i < script::FORM_TYPE_CODES.size(); ++i)
    p.set_type(TYPED_FIRST + static_cast<FormId>(i), script::FORM_TYPE_CODES[i]);
  // These ids need a record type: a stored reference with neither a type nor live state is read
  // back as 0, which would hide whether its bits survived.
  for (const FormId id : NAN_IDS) p.set_type(id, "LIGH");
  return p;
}

class FormTraits : public ::testing::Test {
 protected:
  FormTraits() : g(trait_parts()) {}
  // Calls the module's own entry point, so only names from its table work here. A result without a
  // ScriptValue fails the test and yields -999, which no expectation uses, so the comparison in
  // the caller fails as well.
  ScriptValue call(std::string_view name, std::vector<ScriptValue> args,
                   std::optional<FormId> receiver = std::nullopt) {
    CommandResult r = form_trait_commands(g.game, DispatchCall{{}, name, false, 0, receiver, args});
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : num(-999);
  }
  // References and numbers both come back as a double, which holds any 32-bit id exactly. The
  // price is that an expected 0 accepts the null reference and the number 0 alike; tests that care
  // compare the ScriptValue itself.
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
  DataGame g;
};

TEST_F(FormTraits, ReferenceAndTextFields) {
  // 32 trait commands and 13 game-state commands. A new entry in the table has to raise this
  // count.
  EXPECT_EQ(FORM_TRAIT_NAMES.size(), 45u);
  EXPECT_EQ(n("getcelllightingtemplate", {ref(CELL)}), TEMPLATE);
  n("setcelllightingtemplate", {ref(CELL), ref(CLIMATE)});  // no lighting template
  EXPECT_EQ(n("getcelllightingtemplate", {ref(CELL)}), TEMPLATE);
  // 0.5 names no form, so it is refused like a form of the wrong type. Leaving the value out, as
  // the next call does, is what clears the field.
  n("setcelllightingtemplate", {ref(CELL), num(0.5)});
  EXPECT_EQ(n("getcelllightingtemplate", {ref(CELL)}), TEMPLATE);
  n("setcelllightingtemplate", {ref(CELL)});
  EXPECT_EQ(n("getcelllightingtemplate", {ref(CELL)}), 0);
  n("setcellclimate", {ref(CELL), ref(CLIMATE)});
  n("setcellclimate", {ref(WATER), ref(CLIMATE)});  // no cell
  EXPECT_EQ(n("getcellclimate", {ref(CELL)}), CLIMATE);
  // The getter does not test the form's type, so 0 here shows that the setter wrote nothing to the
  // water.
  EXPECT_EQ(n("getcellclimate", {ref(WATER)}), 0);
  n("setwatersound", {ref(WATER), ref(SOUND)});
  EXPECT_EQ(n("getwatersound", {ref(WATER)}), SOUND);
  n("setfactionreputationtype", {ref(FACTION), ref(REPUTATION)});
  n("setfactionreputationtype", {ref(FACTION), ref(SOUND)});
  EXPECT_EQ(n("getfactionreputationtype", {ref(FACTION)}), REPUTATION);

  EXPECT_EQ(s("getcellnoisetexture", {ref(CELL)}), "noise.dds");
  n("setcellnoisetexture", {ref(CELL), str("other.dds")});
  EXPECT_EQ(s("getcellnoisetexture", {ref(CELL)}), "other.dds");
  n("setwaternoisetexture", {ref(WATER), num(3)});  // no text: the empty one
  // Reads the overlay directly to tell a written empty text from no entry at all, which the getter
  // would answer in the same way.
  EXPECT_EQ(get_form_field(g.game, WATER, "NNAM", ""), str(""));
  // The record holds MODL as an object with a model member, yet reading the tag with an empty path
  // still gives the file name.
  EXPECT_EQ(s("getgrassmodel", {ref(GRASS)}), "g.nif");
  n("setgrassmodel", {ref(GRASS), str("h.nif")});
  EXPECT_EQ(s("getgrassmodel", {ref(GRASS)}), "h.nif");

  // 1.9 is cut to 1 and reads TX01, while 6 is one past the last texture.
  EXPECT_EQ(s("gettexturesettexture", {ref(TEXTURES), num(1.9)}), "normal.dds");
  EXPECT_EQ(s("gettexturesettexture", {ref(TEXTURES), num(6)}), "");
  n("settexturesettexture", {ref(TEXTURES), num(6), str("x.dds")});
  EXPECT_FALSE(get_form_field(g.game, TEXTURES, "TX06", ""));
  n("settexturesettexture", {ref(TEXTURES), num(2)});
  EXPECT_EQ(get_form_field(g.game, TEXTURES, "TX02", ""), str(""));
  EXPECT_EQ(s("gettexturesettexture", {ref(TEXTURES), num(2)}), "");

  // A first argument that names no form is form 0 for getter and setter alike.
  n("setgrassmodel", {str("grass"), str("zero.nif")});
  // The text "grass" and the number -1 both name no form, so this getter reads what the setter
  // above left under form 0.
  EXPECT_EQ(s("getgrassmodel", {num(-1)}), "zero.nif");
  EXPECT_EQ(get_form_field(g.game, 0, "MODL", ""), str("zero.nif"));
}

TEST_F(FormTraits, NumericTraitsAndFlags) {
  struct Read {
    const char* name;
    FormId form;
    double index;
    double expected;
  };
  // Reads of the records before any write. Class index 2 is the third tag skill, 34; 4 and 10 are
  // strength and luck, the two attributes the record gives; 11 holds nothing. Class flag 20, light
  // flag 32 and style trait 64 are each one past the end and give 0.
  const std::vector<Read> unset = {
      {"getclasstraitnumeric", CLASS, 2, 34},
      {"getclasstraitnumeric", CLASS, 4, 5},
      {"getclasstraitnumeric", CLASS, 10, 9},
      {"getclasstraitnumeric", CLASS, 11, 0},
      {"getclassflag", CLASS, 0, 1},
      {"getclassflag", CLASS, 5, 1},  // services bit 3
      {"getclassflag", CLASS, 20, 0},
      {"getlighttraitnumeric", LIGHT, 0, 256},
      {"getlighttraitnumeric", LIGHT, 2, 128},
      {"getlighttraitnumeric", LIGHT, 6, 0.5},
      {"getlightflag", LIGHT, 2, 1},
      {"getlightflag", LIGHT, 32, 0},
      {"getgrasstraitnumeric", GRASS, 0, 30},
      {"getgrasstraitnumeric", GRASS, 8, 1.5},
      {"getclimatetraitnumeric", CLIMATE, 0, 360},
      {"getclimatetraitnumeric", CLIMATE, 3, 1200},
      {"getclimatetraitnumeric", CLIMATE, 4, 20},
      {"getclimatetraitnumeric", CLIMATE, 5, 3},  // 197 = 0b11000101
      {"getclimatetraitnumeric", CLIMATE, 6, 5},
      {"getcombatstyletraitnumeric", STYLE, -1, 0},
      {"getcombatstyletraitnumeric", STYLE, 64, 0},
      {"getcombatstyleflag", STYLE, 2, 1},
      {"getcombatstyleflag", STYLE, 1, 0},
  };
  for (const Read& r : unset) EXPECT_EQ(n(r.name, {ref(r.form), num(r.index)}), r.expected) << r.name << r.index;
  // Flag 0 of the class is set, so the 0 here shows that a missing index is not taken for index 0.
  EXPECT_EQ(n("getclassflag", {ref(CLASS)}), 0);

  // The expected value is what the getter answers afterwards, which differs from the written one
  // wherever the setter cuts, wraps, clamps or refuses.
  struct Write {
    const char* setter;
    const char* getter;
    FormId form;
    double index;
    ScriptValue value;
    double expected;
  };
  // The rows run in order on the same forms, and a refused write shows the value from before: the
  // infinite radius leaves the 12 of the row above, and the NaN time leaves the record's 1200.
  // Times drop to a multiple of ten, 367 reading as 360; both 2000 and -5 end at 1430. For
  // colours, 1e19 and 1e300 are multiples of 256, so their low bits are 0, where saturating to the
  // largest 64-bit integer first would give 255.
  const std::vector<Write> writes = {
      {"setclasstraitnumeric", "getclasstraitnumeric", CLASS, 1, num(40.9), 40},
      {"setclasstraitnumeric", "getclasstraitnumeric", CLASS, 7, num(-3.5), -3},
      {"setclassflag", "getclassflag", CLASS, 5, num(0), 0},
      {"setclassflag", "getclassflag", CLASS, 19, num(NaN), 1},  // NaN is nonzero
      {"setclassflag", "getclassflag", CLASS, 1, str("1"), 0},
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 1, num(300), 44},
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 3, num(-1), 255},
      // The low eight bits of the integer part, not of a saturated one.
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 2, num(1e300), 0},
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 1, num(1e19), 0},
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 2, num(-257.5), 255},
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 0, num(12.9), 12},
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 0, num(INF), 12},
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 5, num(90.25), 90.25},
      {"setlighttraitnumeric", "getlighttraitnumeric", LIGHT, 6, str("2"), 0},  // default 0
      {"setlightflag", "getlightflag", LIGHT, 31, num(1), 1},
      {"setgrasstraitnumeric", "getgrasstraitnumeric", GRASS, 9, num(2.5), 2.5},
      {"setclimatetraitnumeric", "getclimatetraitnumeric", CLIMATE, 0, num(367), 360},
      {"setclimatetraitnumeric", "getclimatetraitnumeric", CLIMATE, 1, num(2000), 1430},
      {"setclimatetraitnumeric", "getclimatetraitnumeric", CLIMATE, 2, num(-5), 1430},
      {"setclimatetraitnumeric", "getclimatetraitnumeric", CLIMATE, 4, num(300), 255},
      {"setclimatetraitnumeric", "getclimatetraitnumeric", CLIMATE, 5, num(7), 3},
      {"setclimatetraitnumeric", "getclimatetraitnumeric", CLIMATE, 6, num(100), 63},
      {"setclimatetraitnumeric", "getclimatetraitnumeric", CLIMATE, 3, num(NaN), 1200},
      {"setcombatstyletraitnumeric", "getcombatstyletraitnumeric", STYLE, 0, num(0.75), 0.75},
      {"setcombatstyleflag", "getcombatstyleflag", STYLE, 1, num(1), 1},
      {"setcombatstyleflag", "getcombatstyleflag", STYLE, 2, num(0), 0},
  };
  for (const Write& w : writes) {
    // The setter's own answer is not compared, because it is 0 for a refused write too.
    n(w.setter, {ref(w.form), num(w.index), w.value});
    EXPECT_EQ(n(w.getter, {ref(w.form), num(w.index)}), w.expected) << w.setter << " " << w.index;
  }
  // The climate's phase length keeps its low bits under the moons.
  EXPECT_EQ(field_number(g.game, CLIMATE, "TNAM", "moons_phase_length"), 255);
  // The combat style's edited record and the overlay agree.
  EXPECT_EQ(get_form_field(g.game, STYLE, CSTY_FIELDS[0].tag, CSTY_FIELDS[0].name), num(0.75));
  // The flags began as 5; bit 1 turned on gives 7, and bit 2 turned off gives 3.
  EXPECT_EQ(get_form_field(g.game, STYLE, "CSTD", "flags"), num(3));

  // Wrong record types change nothing.
  n("setlighttraitnumeric", {ref(GRASS), num(0), num(5)});
  n("setclimatetraitnumeric", {ref(GRASS), num(4), num(5)});
  n("setcombatstyletraitnumeric", {ref(GRASS), num(0), num(5)});
  n("setcombatstyleflag", {ref(GRASS), num(0), num(1)});
  // Asks the overlay and not the getters, since a getter's 0 would not tell an entry of 0 from
  // none.
  for (std::string_view key : {"DATA/radius", "TNAM/volatility", "CSTD/flags"})
    EXPECT_FALSE(get_form_field(g.game, GRASS, key.substr(0, 4), key.substr(5))) << key;
}

TEST_F(FormTraits, ReferenceTypes) {
  // One pair puts only the first temporary inventory id, 0xFE400000, in use, so 0xFE400001 has to
  // answer 0.
  g.game.temp_inventory_refs = {{sample::CHEST_REF, sample::STIMPAK}};
  g.game.instance_parents[0xFF000010] = ADDON;
  struct Case {
    FormId receiver;
    double expected;
  };
  // A code is the type's position in the list plus one. ARMA is the exception: it answers 24, the
  // code of ARMO at position 23.
  const std::vector<Case> cases = {
      {PLAYER_REF, 59},
      {ADDON, 24},
      {0xFF000010, 24},  // a clone answers as its source
      {0xFE400000, 58},
      {0xFE400001, 0},  // a slot not in use
      {CELL, 57},
      {sample::RAIDER_REF, 0},  // placed, with no live state yet
      {0x00FFFFFF, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(n("getreftype", {}, c.receiver), c.expected) << std::hex << c.receiver;
  EXPECT_EQ(n("getreftype", {}), 0);
  // Besides checking, this call gives the raider's reference its live state, and the answer turns
  // from the 0 in the table above to 59. Without it the next line fails.
  ASSERT_TRUE(sim::ref_mut(g.game.sim, sample::RAIDER_REF));
  EXPECT_EQ(n("getreftype", {}, sample::RAIDER_REF), 59);
  // An actor placed from a TempCloneForm of an NPC, or of a clone of one,
  // is an actor as the NPC's own would be.
  const FormId raider = g.game.sim.world_data->placed_ref(sample::RAIDER_REF)->base;
  // The second clone's parent is the first clone, so answering for it takes two steps along
  // instance_parents, not one.
  g.game.instance_parents[0xFF000020] = raider;
  g.game.instance_parents[0xFF000021] = 0xFF000020;
  for (FormId clone : {FormId{0xFF000020}, FormId{0xFF000021}}) {
    // The same live reference is replaced in each round, so only its base differs between the two
    // answers.
    g.game.sim.live_refs.insert_or_assign(0xFF000030, sim::RefState{.base = clone});
    EXPECT_EQ(n("getreftype", {}, 0xFF000030), 59) << std::hex << clone;
  }
  // Every type of the list answers its code, NONE being 0; an armour addon
  // answers as armour.
  ASSERT_EQ(script::FORM_TYPE_CODES.size(), 120u);
  EXPECT_EQ(script::FORM_TYPE_CODES[23], "ARMO");
  EXPECT_EQ(script::FORM_TYPE_CODES.back(), "SLPD");
  for (std::size_t i = 0; i < script::FORM_TYPE_CODES.size(); ++i) {
    const double expected = script::FORM_TYPE_CODES[i] == "ARMA" ? 24 : static_cast<double>(i + 1);
    EXPECT_EQ(n("getreftype", {}, TYPED_FIRST + static_cast<FormId>(i)), expected) << script::FORM_TYPE_CODES[i];
  }
}

TEST_F(FormTraits, GameStateCommands) {
  // Quest flags go through the quest's run.
  n("setquestflag", {ref(QUEST), num(0), num(1)});
  EXPECT_EQ(n("getquestflag", {ref(QUEST), num(0)}), 1);
  // Flag 0 was just set, so the 0 shows that a missing index is not read as index 0.
  EXPECT_EQ(n("getquestflag", {ref(QUEST)}), 0);

  // Globals holding a reference.
  n("setglobalref", {ref(GLOBAL), ref(LIGHT)});
  EXPECT_EQ(n("getglobalref", {ref(GLOBAL)}), LIGHT);
  // Without a second argument the receiver is the reference stored.
  n("setglobalref", {ref(GLOBAL)}, PLAYER_REF);
  EXPECT_EQ(n("getglobalref", {ref(GLOBAL)}), PLAYER_REF);
  n("setglobalref", {ref(GLOBAL), ref(sample::RAIDER_REF)});  // a reference with no record type and no live state
  EXPECT_EQ(n("getglobalref", {ref(GLOBAL)}), 0);
  n("setglobalref", {ref(GLOBAL)});
  EXPECT_EQ(n("getglobalref", {ref(GLOBAL)}), 0);
  EXPECT_EQ(n("getglobalref", {ref(0x8FFF)}), 0);
  n("setglobalref", {ref(UNDEFINED_GLOBAL), ref(LIGHT)});  // refused by the world, and dropped
  EXPECT_EQ(n("getglobalref", {ref(UNDEFINED_GLOBAL)}), 0);

  EXPECT_EQ(n("getgamedifficulty", {}), 2);
  // Both values lie outside the accepted range and leave the difficulty at its starting 2. A
  // fraction inside the range is cut, so 3.7 becomes 3.
  for (const double bad : {5.0, -1.0}) n("setgamedifficulty", {num(bad)});
  EXPECT_EQ(n("getgamedifficulty", {}), 2);
  n("setgamedifficulty", {num(3.7)});
  EXPECT_EQ(n("getgamedifficulty", {}), 3);

  // The editor position of a placed reference, in degrees.
  const ScriptValue pos = call("geteditorposition", {}, sample::ROCK_REF);
  ASSERT_NE(pos.as_array(), nullptr);
  // The expected values come from the placed record and not from literals, so the test holds if
  // the fixture moves the rock. The array has seven entries: the cell, three coordinates and three
  // angles, with the record's radians turned into degrees by 57.29578.
  const snap::PlacedRef& rock = g.game.sim.world_data->refs.at(sample::ROCK_REF);
  const script::ArrayEntry* array = script::array_get(g.game.arrays, pos.as_array()->id);
  ASSERT_NE(array, nullptr);
  std::vector<ScriptValue> values;
  for (const auto& [key, value] : array->entries) values.push_back(value);
  ASSERT_EQ(values.size(), 7u);
  EXPECT_EQ(values[0], ref(rock.cell().value_or(0u)));
  EXPECT_EQ(values[1], num(rock.pos[0]));
  EXPECT_EQ(values[6], num(rock.rot[2] * 57.29578f));
  EXPECT_EQ(n("geteditorposition", {}, 0xFF000010), 0);
  EXPECT_EQ(n("geteditorposition", {}), 0);

  // Quest delays: the run's, else the record's own, else 5.
  EXPECT_EQ(n("getdelayelapsed", {ref(DELAYED)}), 2.5);
  EXPECT_EQ(n("getdelayelapsed", {ref(QUEST)}), 5);
  EXPECT_EQ(n("getdelayelapsed", {ref(0x8FFF)}), 0);
  // The command answers the time left, not the time gone by. A run delay of 0 falls back to the 5
  // seen above, and 5 less 1.5 gives 3.5.
  g.game.quests[QUEST].delay = 0.0;
  g.game.quests[QUEST].since_run = 1.5;
  EXPECT_EQ(n("getdelayelapsed", {ref(QUEST)}), 3.5);

  // Without a receiver both of these answer 0.
  EXPECT_EQ(n("getteleportdoor", {}), 0);
  EXPECT_EQ(n("getispoisoned", {}), 0);
  g.game.time = 42.5;
  EXPECT_EQ(n("getsessiontime", {}), 42.5);
}

// A clone of a quest reads its source's record (its flags, its script
// delay) but has no run of its own: the run belongs to the quest, and what a
// script sets on the clone stays the clone's.
TEST_F(FormTraits, AQuestsCloneReadsItsSourcesRecord) {
  // Uses the dispatch over all modules, because tempcloneform is not in this module's table.
  // References and numbers come back as a double; the cast on the id keeps the lambda's return
  // type the same on each path.
  const auto by_name = [&](std::string_view name, std::vector<ScriptValue> args) {
    const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    if (v == nullptr) return -999.0;
    return v->as_ref() != nullptr ? static_cast<double>(v->as_ref()->id) : v->as_num()->value;
  };
  const auto clone = static_cast<FormId>(by_name("tempcloneform", {ref(DELAYED)}));
  // Stops the test if no clone was made, since the later calls would then ask about form 0.
  ASSERT_NE(clone, 0u);
  const auto flag = [&](FormId quest, double index) { return by_name("getquestflag", {ref(quest), num(index)}); };
  struct Case {
    double index;
    double answer;  // of the source and the clone alike
  };
  // The flags are 0x84, so indices 2 and 7 answer 1, and 3 and 4 answer 0.
  for (const Case c : {Case{2, 1}, Case{3, 0}, Case{4, 0}, Case{7, 1}}) {
    EXPECT_EQ(flag(DELAYED, c.index), c.answer) << c.index;
    EXPECT_EQ(flag(clone, c.index), c.answer) << c.index;
  }
  EXPECT_EQ(by_name("getdelayelapsed", {ref(clone)}), 2.5);

  by_name("setquestflag", {ref(DELAYED), num(0), num(1)});
  // With 1 passed since the last run, the source has 2.5 less 1, so 1.5, left. The clone has no
  // run to count from and still answers the full 2.5.
  g.game.quests[DELAYED].since_run = 1;
  EXPECT_EQ(flag(DELAYED, 0), 1);
  EXPECT_EQ(flag(clone, 0), 0);
  EXPECT_EQ(by_name("getdelayelapsed", {ref(DELAYED)}), 1.5);
  EXPECT_EQ(by_name("getdelayelapsed", {ref(clone)}), 2.5);

  // Now the other direction: clearing flag 7 on the clone must not reach the quest it was made
  // from.
  by_name("setquestflag", {ref(clone), num(7), num(0)});
  EXPECT_EQ(flag(clone, 7), 0);
  EXPECT_EQ(flag(DELAYED, 7), 1);
}

TEST_F(FormTraits, GlobalRefKeepsEveryBitOfTheId) {
  // Takes the game as a parameter because the last read is made on the loaded game, not on the
  // fixture's. An answer that is no reference becomes 0xDEAD, which is none of the ids tested.
  auto run = [](Game& game, std::string_view name, std::vector<ScriptValue> args) {
    const CommandResult r = call_function_by_name(game, CommandContext{}, name, false, 0, args);
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : 0xDEADu;
  };
  // An id that passed through float arithmetic or a conversion could come back changed: widening
  // the signalling NaN 0x7F800001 to a double usually sets its quiet bit, which returns it as
  // 0x7FC00001. Each round overwrites the global first, so no id is left over from the round
  // before.
  for (const FormId id : NAN_IDS) {
    SCOPED_TRACE(id);
    run(g.game, "setglobalref", {ref(GLOBAL), ref(id)});
    EXPECT_EQ(run(g.game, "getglobalref", {ref(GLOBAL)}), id);
    // The first read covers the live game only. Saving, building a world from the saved state and
    // loading it covers the snapshot as well, so the last read has to use the loaded game.
    const Result<GameSnapshot> saved = testing::save_game(g.game);
    ASSERT_TRUE(saved) << saved.error().message;
    auto world = testing::build_world(g.cooked->sim, g.cooked->world, saved->sim);
    ASSERT_TRUE(world) << world.error().message;
    Result<Game> loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(run(*loaded, "getglobalref", {ref(GLOBAL)}), id);
  }
}

}  // namespace
}  // namespace ziz::game
