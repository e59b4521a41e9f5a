/*
 * Calls script commands by name on a small made-up data set and compares their answers, the field
 * edits they store and the module's own side state. `parts()` builds the records, the `WorldZone`
 * fixture makes a game from them for each test, and `run` sends a call through the by-name
 * dispatch. Array answers hold just an id, so helpers fetch the entries from the game's array
 * store. Rows of a step table share one game and run from top to bottom, so a row often reads what
 * an earlier row wrote and cannot be moved freely. The last test stands apart: it walks the name
 * tables of three modules on an empty data set.
 */
#include "ziz/game/extender/jg_world_zone/jg_world_zone.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "testing/command_calls.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/jg_menu_misc/jg_menu_misc.hpp"
#include "ziz/game/extender/nvse_jg6/nvse_jg6.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;
using namespace testing::sample;

// These four build expected answers, so a table row can be compared with a command's result by
// plain equality.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }
CommandResult failed(std::string s) { return CommandResult{CommandResult::Failed{std::move(s)}}; }
// The upper-case three build bare script values, used as arguments and as expected array elements.
ScriptValue R(FormId id) { return ScriptValue::ref(id); }
ScriptValue N(double x) { return ScriptValue::num(x); }
ScriptValue S(std::string s) { return ScriptValue::str(std::move(s)); }

// IN_MEADOW and IN_ROOM are placed references; the location test calls its command on them to
// reach the cells MEADOW and ROOM.
constexpr FormId WORLD = 0x9000, OTHER_WORLD = 0x9001, REGION = 0x9010, PLAIN_REGION = 0x9011, MEADOW = 0x9020,
                 ROOM = 0x9021, IN_MEADOW = 0x9030, IN_ROOM = 0x9031;
// The two 0xFF ids get no record in `parts()`. They mean something just in the clone test, which
// links them to SUIT and GUN through `instance_parents`.
constexpr FormId SUIT = 0x9100, GUN = 0x9101, GUN_B = 0x9102, SCOPE = 0x9103, TXST_A = 0x9104, TXST_B = 0x9105,
                 TXST_C = 0x9106, BOOM = 0x9107, BOLT = 0x9108, HUM = 0x9109, BODY = 0x910A, SPELL = 0x910B,
                 SHOT = 0x910C, GLOW = 0x910D, SUIT_CLONE = 0xFF000100, GUN_CLONE = 0xFF000101;
// The numeric order of the recipe ids matters, as the recipe test expects its answer in ascending
// id order.
constexpr FormId RECIPE_A = 0x9200, RECIPE_B = 0x9201, RECIPE_C = 0x9202, CATEGORY = 0x9210, PLAIN_CATEGORY = 0x9211;

// Many expectations below are derived from these values, so a change here has to be followed
// through the step tables. Subrecord values are written as JSON text, which is why strings carry
// inner quotes.
DataParts parts() {
  DataParts p;
  p.add_record(WORLD, "WRLD", {{"FULL", R"("Mojave")"}, {"ICON", R"("map\\mojave.dds")"}});
  p.add_record(OTHER_WORLD, "WRLD", {});
  // The zone comes from the world snapshot and not from a record, so the zone test can tell a
  // stored "no zone" from falling back to this value.
  p.world.worldspace_zones.insert_or_assign(WORLD, ZONE_MIN10);
  p.set_type(REGION, "REGN");
  p.set_type(PLAIN_REGION, "REGN");
  p.data.regions[REGION] = snap::RegionData{.map = snap::RegionMap{.map_name = "Green Hills"}};
  p.data.regions[PLAIN_REGION] = snap::RegionData{};
  // The XCLR list holds the id of REGION as text, and the cell is tied to WORLD below. A location
  // lookup from MEADOW can thus find a region name or a worldspace name, while ROOM has just its
  // own FULL.
  p.add_record(MEADOW, "CELL", {{"DATA", "0"}, {"XCLR", R"(["0x00009010"])"}});
  p.add_record(ROOM, "CELL", {{"DATA", "1"}, {"FULL", R"("Cellar")"}});
  p.world.cell_worldspaces.insert_or_assign(MEADOW, WORLD);
  p.place(IN_MEADOW, ROCK, "REFR", MEADOW);
  p.place(IN_ROOM, ROCK, "REFR", ROOM);

  // MODD starts at 2, so flag 1 is set and flags 0 and 2 are clear. The texture list sits under
  // MO2S, which the armour commands reach as model type 3.
  p.add_record(SUIT, "ARMO",
               {{"MODD", "2"},
                {"MO2S", R"([{"shape_name":"body","texture_set":"0x00009104","shape_index":1}])"}});
  // The record's list: index 0, a texture set of zeros only (skipped), one
  // with a stray letter (skipped), index 2 under a doubled prefix.
  p.add_record(GUN, "WEAP",
               {{"WMI1", R"("0x00009103")"},
                {"MODS", R"([{"shape_name":"barrel","texture_set":"0x00009105","shape_index":0},
                            {"shape_name":"grip","texture_set":"0x00000000","shape_index":1},
                            {"shape_name":"grip","texture_set":"0x0000910Z","shape_index":1},
                            {"shape_name":"stock","texture_set":"0x0x+9104","shape_index":2}])"}});
  // The mod is named in WMI3 here but in WMI1 on GUN, so a search that looked at one field alone
  // would miss a weapon. With no MODS, this weapon also starts with an empty texture list.
  p.add_record(GUN_B, "WEAP", {{"WMI3", R"("0x00009103")"}});
  p.set_type(SCOPE, "IMOD");
  for (FormId t : {TXST_A, TXST_B, TXST_C}) p.set_type(t, "TXST");
  p.set_type(BOOM, "EXPL");
  p.set_type(BOLT, "PROJ");
  p.set_type(HUM, "SOUN");
  p.set_type(SPELL, "SPEL");
  p.set_type(GLOW, "IMAD");
  p.data.equip_types[SPELL] = 4;
  p.add_record(BODY, "BPTD", {{"BPTN", R"("Head")"}, {"BPND", R"({"part_type":1})"}, {"BPNT", R"("head_target")"}});
  // `actor_2` is left out on purpose of the later check that it reads A0 in the edited copy.
  // Numeric trait n from 3 up reads `numbers[n - 3]`: trait 3 gives 0.1 and trait 5 gives 0.3.
  p.data.shots[SHOT] = snap::CameraShot{.action = snap::ShotAction::A1,
                                        .actor_1 = snap::ShotActor::A2,
                                        .flags = 6,
                                        .numbers = {0.1f, 0.2f, 0.3f, 4, 5, 0.5f},
                                        .link = GLOW};
  // RECIPE_C goes in before RECIPE_A, so the ascending answer cannot be mere insertion order.
  // RECIPE_B has the stimpak in `pairs_a`, the side the recipe search must not report.
  p.data.recipes[RECIPE_C] = snap::RecipeData{.pairs_b = {{STIMPAK, 1}}};
  p.data.recipes[RECIPE_A] = snap::RecipeData{.pairs_b = {{PISTOL, 1}, {STIMPAK, 2}}};
  p.data.recipes[RECIPE_B] = snap::RecipeData{.pairs_a = {{STIMPAK, 1}}};
  p.data.recipe_categories[CATEGORY] = snap::NameFlag{"Ammo", true};
  p.data.recipe_categories[PLAIN_CATEGORY] = snap::NameFlag{"Food", false};
  return p;
}

// The game is a member, so GoogleTest builds a new one for each test and edits cannot leak from
// one test to the next.
struct WorldZone : ::testing::Test {
  DataGame g{parts()};
  // Without `on` the call goes out with no receiver and id 0, which is how the tests reach the
  // "called on no reference" failures.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Returns the values in entry order and drops the keys. An answer that is no array, or an id the
  // store does not know, fails the test but still yields an empty list, so the caller can go on
  // comparing.
  std::vector<ScriptValue> elements(const CommandResult& r) {
    const auto* v = std::get_if<ScriptValue>(&r.v);
    const auto* a = v != nullptr ? v->as_array() : nullptr;
    const script::ArrayEntry* e = a != nullptr ? script::array_get(g.game.arrays, a->id) : nullptr;
    EXPECT_NE(e, nullptr) << "no array";
    std::vector<ScriptValue> out;
    if (e != nullptr)
      for (const auto& [key, value] : e->entries) out.push_back(value);
    return out;
  }
  // Keeps the numeric keys, for answers that map a shape index to a texture set. The answer must
  // hold an array that exists in the store, and its keys must be numbers.
  std::vector<std::pair<double, ScriptValue>> map_elements(const CommandResult& r) {
    const auto* a = std::get<ScriptValue>(r.v).as_array();
    const script::ArrayEntry* e = script::array_get(g.game.arrays, a->id);
    EXPECT_EQ(e->kind, script::ArrayKind::Map);
    std::vector<std::pair<double, ScriptValue>> out;
    for (const auto& [key, value] : e->entries) out.emplace_back(*key.as_num(), value);
    return out;
  }
  // Null means that no edit is stored for the key, which tells a refused setter from one that
  // stored a default value.
  const ScriptValue* edit(FormId form, std::string_view key) { return g.game.field_edits.find(form, key); }
};

// The packed value is red * 65536 + green * 256 + blue, so 255, 128, 0 gives 16711680 + 32768 =
// 16744448. Fractions are dropped before packing (12.9 counts as 12), and 256 must not spill into
// a higher channel: as red it gives 0.
TEST_F(WorldZone, ColourPackingAndTimePlayed) {
  struct Case {
    std::vector<ScriptValue> args;
    double packed;
  };
  const Case cases[] = {
      {{N(255), N(128), N(0)}, 255 * 65536 + 128 * 256},
      {{N(256), N(0), N(0)}, 0},
      {{N(-0.5), N(0), N(0)}, 0},
      {{N(12.9), N(0), N(1)}, 12 * 65536 + 1},
      {{N(0), N(std::nan("")), N(0)}, 0},
      {{N(1)}, 65536},                // the rest default to 0
      {{S("7"), N(2), N(3)}, 2 * 256 + 3},  // a text is no number: 0
  };
  for (const Case& c : cases) EXPECT_EQ(run("getrgbcolor", c.args), num(c.packed)) << ::testing::PrintToString(c.args);

  // The clock runs on between the three calls, so seconds are read last. Only then must the
  // converted milliseconds and minutes be no greater than the seconds.
  const double ms = std::get<ScriptValue>(run("gettimeplayed").v).as_num()->value;
  const double minutes = std::get<ScriptValue>(run("gettimeplayed", {N(2)}).v).as_num()->value;
  const double seconds = std::get<ScriptValue>(run("gettimeplayed", {N(1)}).v).as_num()->value;
  EXPECT_GT(ms, 0);
  EXPECT_LE(ms / 1000, seconds);       // later calls read no earlier time
  EXPECT_LE(minutes * 60, seconds);
  EXPECT_NE(minutes, std::trunc(minutes));  // a fraction
  // Units other than the whole numbers 0 to 2 answer 0, and so does a text, even one that spells a
  // valid unit.
  for (const ScriptValue& unit : {N(3), N(0.5), N(-1), S("1")}) EXPECT_EQ(run("gettimeplayed", {unit}), num(0));
}

// Each setter is followed by a read, as an answer alone does not show what was stored. The map
// texture setter answers 0 both when it stores and when it refuses.
TEST_F(WorldZone, WorldspaceZonesAndMapTextures) {
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // The row that sets WORLD with no zone argument is the delicate one: "no zone" has to be stored
  // as an edit of its own. If the setter merely removed the earlier edit, the next read would
  // bring back ZONE_MIN10 from the snapshot.
  const Step steps[] = {
      {"getworldzone", {R(WORLD)}, ref(ZONE_MIN10)},  // the snapshot's zone
      {"getworldspaceencounterzone", {N(WORLD)}, ref(ZONE_MIN10)},
      {"getworldzone", {R(MEADOW)}, ref(0)},  // not a worldspace
      {"setworldzone", {R(WORLD), R(ROCK)}, num(0)},  // no encounter zone
      {"getworldzone", {R(WORLD)}, ref(ZONE_MIN10)},
      {"setworldspaceencounterzone", {R(WORLD), R(ZONE_MATCH)}, num(1)},
      {"getworldzone", {R(WORLD)}, ref(ZONE_MATCH)},
      {"setworldzone", {R(WORLD)}, num(1)},  // no zone at all, not the snapshot's
      {"getworldzone", {R(WORLD)}, ref(0)},
      {"setworldzone", {R(MEADOW), R(ZONE_MATCH)}, num(0)},
      {"getworldspacemaptexture", {R(WORLD)}, str("map\\mojave.dds")},
      {"getworldspacemaptexture", {R(OTHER_WORLD)}, str("")},
      {"setworldspacemaptexture", {R(OTHER_WORLD), S("map\\dlc.dds")}, num(0)},
      {"getworldspacemaptexture", {R(OTHER_WORLD)}, str("map\\dlc.dds")},
      {"setworldspacemaptexture", {R(MEADOW), S("x.dds")}, num(0)},
      {"setworldspacemaptexture", {R(WORLD), N(3)}, num(0)},
      {"getworldspacemaptexture", {R(WORLD)}, str("map\\mojave.dds")},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  // The refused texture on a cell must leave no edit behind; the answer 0 could not show that.
  EXPECT_EQ(edit(MEADOW, "ICON/"), nullptr);
}

// A location takes its name from the cell's region in MEADOW and from the cell's own FULL in ROOM.
TEST_F(WorldZone, RegionMapNamesAndLocationNames) {
  EXPECT_EQ(run("getlocationname", {}, IN_MEADOW), str("Green Hills"));
  EXPECT_EQ(run("getlocationname", {}, IN_ROOM), str("Cellar"));
  EXPECT_EQ(run("getlocationname"), failed("getlocationname called on no reference"));
  EXPECT_EQ(run("getregionmapname", {R(REGION)}), str("Green Hills"));
  // A region without map data fails just as a form that is no region does. Setting a name on it,
  // further down, makes the same read succeed.
  EXPECT_EQ(run("getregionmapname", {R(PLAIN_REGION)}), failed("getregionmapname called on no reference"));
  EXPECT_EQ(run("getregionmapname", {R(MEADOW)}), failed("getregionmapname called on no reference"));
  EXPECT_EQ(run("setregionmapname", {R(MEADOW), S("No")}), num(0));
  EXPECT_EQ(run("setregionmapname", {R(REGION), N(1)}), num(0));
  EXPECT_EQ(run("setregionmapname", {R(PLAIN_REGION), S("Dry Creek")}), num(1));
  EXPECT_EQ(run("getregionmapname", {R(PLAIN_REGION)}), str("Dry Creek"));
  // An empty name is a name: the region answers it, the location skips it.
  EXPECT_EQ(run("setregionmapname", {R(REGION), S("")}), num(1));
  EXPECT_EQ(run("getregionmapname", {R(REGION)}), str(""));
  // With the region's name empty, the lookup goes on to the FULL of the worldspace that MEADOW
  // belongs to.
  EXPECT_EQ(run("getlocationname", {}, IN_MEADOW), str("Mojave"));
}

// The answers are checked first and the stored edits after, because the two sound setters answer 0
// whether they store or refuse.
TEST_F(WorldZone, FormFieldSetters) {
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    CommandResult answer;
  };
  // Equip types are whole numbers with 13 as the highest accepted, so 14 and 2.5 are refused. For
  // sounds the middle number picks the field: 2 is the explosion's `sound_2` and 3 has none, while
  // 3 is the projectile's `sound_disable`. The number in the icon setter picks ICON for 0 and ICO2
  // for 1.
  const Step steps[] = {
      {"setequiptype", {R(HAT), N(13.0)}, {}, num(1)},
      {"setequiptype", {R(STIMPAK), N(14)}, {}, num(0)},
      {"setequiptype", {R(STIMPAK), N(2.5)}, {}, num(0)},
      {"setequiptype", {N(0), N(3)}, PISTOL_REF, num(1)},  // the receiver, as its base
      {"setexplosionsound", {R(BOOM), N(2), R(HUM)}, {}, num(0)},
      {"setexplosionsound", {R(BOOM), N(3), R(HUM)}, {}, num(0)},
      {"setexplosionsound", {R(BOLT), N(1), R(HUM)}, {}, num(0)},
      {"setprojectilesound", {R(BOLT), N(3), R(HUM)}, {}, num(0)},
      {"setprojectilesound", {R(BOLT), N(1), R(ROCK)}, {}, num(0)},
      {"setbipediconpathalt", {S("f.dds"), N(1), R(SUIT)}, {}, num(1)},
      {"setbipediconpathalt", {S("m.dds"), N(0), R(SUIT)}, {}, num(1)},
      {"setbipediconpathalt", {S("x.dds"), N(0), R(GUN)}, {}, num(0)},
      {"setbipediconpathalt", {N(1), N(0), R(SUIT)}, {}, num(0)},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args, s.on), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  struct Edit {
    FormId form;
    const char* key;
    std::optional<ScriptValue> value;
  };
  // An empty value means that no edit may exist. Refused calls are listed this way: BOOM took no
  // `sound_1` edit and BOLT, offered a rock as its sound, no `sound` edit.
  const Edit edits[] = {
      {HAT, "ETYP/", N(13)},             {STIMPAK, "ETYP/", {}},
      {PISTOL, "ETYP/", N(3)},  // the receiver stands for its base
      {BOOM, "DATA/sound_2", R(HUM)},    {BOOM, "DATA/sound_1", {}},
      {BOLT, "DATA/sound_disable", R(HUM)}, {BOLT, "DATA/sound", {}},
      {SUIT, "ICO2/", S("f.dds")},       {SUIT, "ICON/", S("m.dds")},
      {GUN, "ICON/", {}},
  };
  // Going through an optional lets a missing edit and a wrong value fail in the same comparison,
  // without reading through a null pointer.
  for (const Edit& e : edits) {
    const ScriptValue* v = edit(e.form, e.key);
    EXPECT_EQ(v != nullptr ? std::optional<ScriptValue>(*v) : std::nullopt, e.value) << std::hex << e.form << e.key;
  }
  // The edit belongs to the base form, so other references of the same pistol share it; nothing
  // may be stored under the placed reference.
  EXPECT_EQ(edit(PISTOL_REF, "ETYP/"), nullptr);
}

// Flag n is bit n of a mask, kept in MODD for 0 and in MOSD for 1 as the model argument. The
// getter takes form, flag and model, the setter also the new state. The setter answers 0 on
// success too, so the reads between the calls carry the proof.
TEST_F(WorldZone, FaceGenModelFlags) {
  const ScriptValue suit = R(SUIT);
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  const Step steps[] = {
      {"getfacegenmodelflag", {suit, N(1)}, num(1)},  // MODD holds 2
      {"getfacegenmodelflag", {suit, N(2)}, num(0)},
      {"setfacegenmodelflag", {suit, N(2), N(0), N(1)}, num(0)},
      {"getfacegenmodelflag", {suit, N(2)}, num(1)},
      {"setfacegenmodelflag", {suit, N(1), N(0), N(0)}, num(0)},
      {"getfacegenmodelflag", {suit, N(1)}, num(0)},
      {"setfacegenmodelflag", {suit, N(2), N(1), N(1)}, num(0)},  // the female MOSD, from 0
      {"getfacegenmodelflag", {suit, N(2), N(1)}, num(1)},
      {"setfacegenmodelflag", {suit, N(4), N(0), N(1)}, num(0)},  // flag out of range
      {"getfacegenmodelflag", {suit, N(4)}, num(0)},
      {"setfacegenmodelflag", {R(GUN), N(0), N(0), N(1)}, num(0)},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  // MODD went from 2 to 6 when flag 2 was set, then to 4 when flag 1 was cleared. MOSD had no
  // value, so setting flag 2 gives 0 + 4. The out-of-range flag 4 would have added 16.
  EXPECT_EQ(*edit(SUIT, "MODD/"), N(4));
  EXPECT_EQ(*edit(SUIT, "MOSD/"), N(4));
  EXPECT_EQ(edit(GUN, "MODD/"), nullptr);
}

TEST_F(WorldZone, RecipesEffectsBodyPartsAndWeaponMods) {
  std::vector<ScriptValue> recipes = elements(run("getformrecipesalt", {R(STIMPAK)}));
  EXPECT_EQ(recipes, (std::vector<ScriptValue>{R(RECIPE_A), R(RECIPE_C)}));  // outputs only, ascending
  // A missing form and a form with no recipes both answer a real, empty array, so a script can
  // loop over the result.
  EXPECT_TRUE(elements(run("getformrecipesalt")).empty());
  EXPECT_TRUE(elements(run("getformrecipesalt", {R(ROCK)})).empty());

  // The value comes from the snapshot's equip types. A form without an entry answers -1, which
  // keeps it apart from a type of 0.
  EXPECT_EQ(run("getactoreffecttype", {R(SPELL)}), num(4));
  EXPECT_EQ(run("getactoreffecttype", {R(ROCK)}), num(-1));
  EXPECT_EQ(run("getactoreffecttype"), num(-1));
  EXPECT_EQ(run("getrecipecategoryflags", {R(CATEGORY)}), num(1));
  EXPECT_EQ(run("getrecipecategoryflags", {R(PLAIN_CATEGORY)}), num(0));
  EXPECT_EQ(run("getrecipecategoryflags", {R(ROCK)}), num(0));

  // The second argument names the part by its type, 1 in the BODY record, and the third picks the
  // text: 2 is BPNT and 4 is BPTN.
  EXPECT_EQ(run("getbodyparttraitstring", {R(BODY), N(1), N(2)}), str("head_target"));
  EXPECT_EQ(run("getbodyparttraitstring", {R(BODY), N(1), N(4)}), str("Head"));
  // An unknown trait, a fraction in either number and a form that is no body data all give an
  // empty text and not a failure.
  for (const std::vector<ScriptValue>& args : std::vector<std::vector<ScriptValue>>{
           {R(BODY), N(1), N(6)}, {R(BODY), N(1), N(2.5)}, {R(BODY), N(1.5), N(2)}, {R(ROCK), N(1), N(2)}})
    EXPECT_EQ(run("getbodyparttraitstring", args), str("")) << ::testing::PrintToString(args);

  EXPECT_EQ(elements(run("getweaponsformod", {R(SCOPE)})), (std::vector<ScriptValue>{R(GUN), R(GUN_B)}));
  // A form that is no weapon mod gets array id 0, unlike the recipe search above, which makes an
  // empty list.
  EXPECT_EQ(run("getweaponsformod", {R(GUN)}), CommandResult{ScriptValue::array(0)});
}

// Setters work on a copy of the shot kept in the module's state, and getters prefer that copy once
// it exists. The rows alternate writes and reads to follow the copy as it changes.
TEST_F(WorldZone, CameraShotTraits) {
  const ScriptValue shot = R(SHOT);
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // Trait numbers are stored as floats, so 1e40 and -1e40 end at the largest float of their sign.
  // The expected value is that float widened to double.
  const double big = std::numeric_limits<float>::max();
  // Traits 0 and 1 are enumerations read as numbers and refuse a fraction such as 2.5, while the
  // float traits refuse NaN and text. Flags are clamped to 32 unsigned bits and cut to whole: -5
  // gives 0, 5e9 gives 4294967295 and 12.7 gives 12. Clearing the image space modifier takes a
  // call without a second form; a form of the wrong type leaves the old link.
  const Step steps[] = {
      {"getcamerashottraitnumeric", {shot, N(0)}, num(1)},
      {"getcamerashottraitnumeric", {shot, N(3)}, num(0.1)},  // 0.1 stored as a float reads as 0.1
      {"getcamerashottraitnumeric", {shot, N(9)}, num(0)},
      {"getcamerashottraitnumeric", {shot, N(0.5)}, num(0)},
      {"setcamerashottraitnumeric", {shot, N(0), N(7)}, num(1)},  // out of range: kept, yet remembered
      {"getcamerashottraitnumeric", {shot, N(0)}, num(7)},
      {"setcamerashottraitnumeric", {shot, N(1), N(2.5)}, num(0)},
      {"getcamerashottraitnumeric", {shot, N(1)}, num(2)},
      {"setcamerashottraitnumeric", {shot, N(1), N(1)}, num(1)},
      {"getcamerashottraitnumeric", {shot, N(1)}, num(1)},
      {"setcamerashottraitnumeric", {shot, N(3), N(1e40)}, num(1)},
      {"getcamerashottraitnumeric", {shot, N(3)}, num(big)},
      {"setcamerashottraitnumeric", {shot, N(4), N(-1e40)}, num(1)},
      {"getcamerashottraitnumeric", {shot, N(4)}, num(-big)},
      {"setcamerashottraitnumeric", {shot, N(5), N(std::nan(""))}, num(0)},
      {"setcamerashottraitnumeric", {shot, N(5), S("1")}, num(0)},
      {"getcamerashottraitnumeric", {shot, N(5)}, num(0.3)},
      {"setcamerashottraitnumeric", {shot, N(9), N(1)}, num(0)},
      {"setcamerashottraitnumeric", {R(ROCK), N(3), N(1)}, num(0)},  // no shot
      {"getcamerashotflags", {shot}, num(6)},
      {"setcamerashotflags", {shot, N(-5)}, num(0)},
      {"getcamerashotflags", {shot}, num(0)},
      {"setcamerashotflags", {shot, N(5e9)}, num(0)},
      {"getcamerashotflags", {shot}, num(4294967295.0)},
      {"setcamerashotflags", {shot, N(12.7)}, num(0)},
      {"getcamerashotflags", {shot}, num(12)},
      {"getcamerashotflags", {R(ROCK)}, num(0)},
      {"getcamerashotimagespacemodifier", {shot}, ref(GLOW)},
      {"setcamerashotimagespacemodifier", {shot, R(ROCK)}, num(0)},  // no IMAD: kept
      {"getcamerashotimagespacemodifier", {shot}, ref(GLOW)},
      {"setcamerashotimagespacemodifier", {shot}, num(0)},
      {"getcamerashotimagespacemodifier", {shot}, ref(0)},
      {"setcamerashotimagespacemodifier", {shot, R(GLOW)}, num(0)},
      {"getcamerashotimagespacemodifier", {shot}, ref(GLOW)},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  // The copy keeps the fields no command changed; the game data is untouched.
  const snap::CameraShot& copy = jg_world_menu_state(g.game).world_zone.camera_shot_edits.at(SHOT);
  EXPECT_EQ(copy.action, snap::ShotAction::A1);
  EXPECT_EQ(copy.actor_2, snap::ShotActor::A0);
  // Index 5 is trait 8, which no row above sets, so it still has the value from `parts()`.
  EXPECT_EQ(copy.numbers[5], 0.5f);
  // The flags ended at 12 in the copy, while the loaded data must still read 6.
  EXPECT_EQ(g.game.data.shots.at(SHOT).flags, 6u);
  // A setter called on a form that is no shot must not create an empty copy, as a getter would
  // then find one.
  EXPECT_FALSE(jg_world_menu_state(g.game).world_zone.camera_shot_edits.contains(ROCK));
}

// One list is followed through adding, replacing, removing and clearing. Lists are ordered by
// shape index and not by the order of the calls, so the expected elements shift as indexes come
// and go.
TEST_F(WorldZone, AlternateTexturesFromTheRecordAndEdits) {
  // The record's list reads indexes 0 and 2; the broken entries are skipped.
  EXPECT_EQ(elements(run("getweaponalttextures", {R(GUN)})), (std::vector<ScriptValue>{R(TXST_B), R(TXST_A)}));
  // Index 2 exists and is replaced, while -7 and 5 are new and go to the front and the end.
  // Negative indexes are allowed here; -1 has its special meaning in the clearing command.
  EXPECT_EQ(run("setweaponalttexture", {R(GUN), N(2), R(TXST_C)}), num(1));
  EXPECT_EQ(run("setweaponalttexture", {R(GUN), N(-7), R(TXST_B)}), num(1));
  EXPECT_EQ(run("setweaponalttexture", {R(GUN), N(5), R(TXST_A)}), num(1));
  // The four refusals are a form that is no texture set, a fractional index, an index beyond 32
  // signed bits and a form that is no weapon.
  for (const std::vector<ScriptValue>& refused : std::vector<std::vector<ScriptValue>>{
           {R(GUN), N(1), R(ROCK)}, {R(GUN), N(1.5), R(TXST_A)}, {R(GUN), N(3e9), R(TXST_A)}, {R(SUIT), N(1), R(TXST_A)}})
    EXPECT_EQ(run("setweaponalttexture", refused), num(0)) << ::testing::PrintToString(refused);
  EXPECT_EQ(elements(run("getweaponalttextures", {R(GUN)})),
            (std::vector<ScriptValue>{R(TXST_B), R(TXST_B), R(TXST_C), R(TXST_A)}));  // -7, 0, 2, 5
  // Reads the list directly to see the shape names, which the script commands do not return. An
  // entry added for a new index has an empty name.
  const std::vector<AltTexture> list = alt_textures(g.game, GUN, "MODS");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1], (AltTexture{"stock", TXST_C, 2}));  // replaced in place, name kept
  EXPECT_EQ(list[3], (AltTexture{"", TXST_A, 5}));

  // The map form keeps the shape index as the key, so a script can tell which shape a texture
  // belongs to.
  EXPECT_EQ(map_elements(run("getalttexturesex", {R(GUN)})),
            (std::vector<std::pair<double, ScriptValue>>{{-7, R(TXST_B)}, {0, R(TXST_B)}, {2, R(TXST_C)}, {5, R(TXST_A)}}));
  // Clearing an index that is not in the list answers 0; the entries at -7, 0, 2 and 5 stay as
  // they were.
  EXPECT_EQ(run("clearweaponalttexture", {R(GUN), N(7)}), num(0));
  EXPECT_EQ(run("clearweaponalttexture", {R(GUN), N(2)}), num(1));
  EXPECT_EQ(elements(run("getweaponalttextures", {R(GUN)})), (std::vector<ScriptValue>{R(TXST_B), R(TXST_B), R(TXST_A)}));
  EXPECT_EQ(run("clearweaponalttexture", {R(GUN_B), N(-1)}), num(1));  // hides a list that was empty anyway
  // Here -1 stands for the whole list. The edit that remains is an empty list, so the record's own
  // two entries do not come back in the read below.
  EXPECT_EQ(run("clearweaponalttexture", {R(GUN), N(-1)}), num(1));
  EXPECT_TRUE(elements(run("getweaponalttextures", {R(GUN)})).empty());
  EXPECT_EQ(run("clearweaponalttexture", {R(SUIT), N(-1)}), num(0));
  EXPECT_TRUE(elements(run("getweaponalttextures", {R(SUIT)})).empty());
}

// Each command walks the whole list: inside a run the walk is charged, so a
// script setting thousands of shape indexes pays for what its calls do.
TEST_F(WorldZone, AlternateTextureListsAreChargedToTheRun) {
  // Call number i finds i entries already in the list, so the whole loop walks 0 + 1 + ... + 1999
  // = 1,999,000 elements. That is large enough for the charge to stand out from rounding.
  constexpr std::uint64_t SETS = 2000;
  // A nest depth above 0 marks the game as being inside a script run; calls made outside one are
  // not charged. The limit is raised to the maximum so that the loop cannot run out of budget.
  g.game.nest_depth = 1;
  g.game.config.step_limit = std::numeric_limits<std::uint64_t>::max();
  g.game.run_steps = 0;
  for (std::uint64_t i = 0; i < SETS; ++i)
    ASSERT_EQ(run("setweaponalttexture", {R(GUN_B), N(static_cast<double>(i)), R(TXST_A)}), num(1));
  // The sum of the walks is turned into steps. Each call may lose less than one step to rounding,
  // so taking off one step per call gives a lower bound that holds.
  EXPECT_GE(g.game.run_steps, SETS * (SETS - 1) / 2 / script::ELEMENTS_PER_STEP - SETS);  // each call rounds down
  const std::uint64_t before = g.game.run_steps;
  EXPECT_EQ(elements(run("getweaponalttextures", {R(GUN_B)})).size(), SETS);
  EXPECT_GE(g.game.run_steps - before, SETS / script::ELEMENTS_PER_STEP);
  // Past the budget the command does nothing and answers as on a failure.
  g.game.config.step_limit = g.game.run_steps;
  EXPECT_EQ(run("setweaponalttexture", {R(GUN_B), N(-1), R(TXST_A)}), num(0));
  // Back outside a run, the list can be read again in spite of the used-up budget. Its size is
  // still SETS, so the refused call added nothing at index -1.
  g.game.nest_depth = 0;
  EXPECT_EQ(elements(run("getweaponalttextures", {R(GUN_B)})).size(), SETS);
}

TEST_F(WorldZone, ArmourModelTypesAndClones) {
  // These links are what makes the two ids clones; lookups follow them to find the source's type,
  // record and edits.
  g.game.instance_parents[SUIT_CLONE] = SUIT;
  g.game.instance_parents[GUN_CLONE] = GUN;
  // Array id 0 is the answer to a model type that is missing or out of range. A form of the wrong
  // kind gets an empty array instead, as the GUN row shows.
  const CommandResult no_array{ScriptValue::array(0)};
  EXPECT_EQ(run("getarmoralttextures", {R(SUIT), N(5)}), no_array);
  EXPECT_EQ(run("getarmoralttextures", {R(SUIT)}), no_array);
  EXPECT_TRUE(elements(run("getarmoralttextures", {R(GUN), N(1)})).empty());
  EXPECT_EQ(elements(run("getarmoralttextures", {R(SUIT), N(3)})), std::vector<ScriptValue>{R(TXST_A)});
  EXPECT_EQ(map_elements(run("getalttexturesex", {R(SUIT)})),  // type 3 by default: MO2S
            (std::vector<std::pair<double, ScriptValue>>{{1, R(TXST_A)}}));
  EXPECT_EQ(run("getalttexturesex", {R(SUIT), N(0)}), no_array);
  EXPECT_TRUE(map_elements(run("getalttexturesex", {R(ROCK)})).empty());
  EXPECT_TRUE(map_elements(run("getalttexturesex")).empty());

  // A clone reads its source's list until it has its own.
  EXPECT_EQ(elements(run("getarmoralttextures", {R(SUIT_CLONE), N(3)})), std::vector<ScriptValue>{R(TXST_A)});
  // The first write on a clone starts from the source's list and stores the result under the
  // clone. Index 1 changes from TXST_A to TXST_C there, and SUIT keeps TXST_A.
  EXPECT_EQ(run("setarmoralttexture", {R(SUIT_CLONE), N(3), N(1), R(TXST_C)}), num(1));
  // This edit goes to the source after the clone already has a list of its own, but for another
  // model type. Lists are kept per form and tag, so the clone still follows its source for type 2
  // and shows TXST_B.
  EXPECT_EQ(run("setarmoralttexture", {R(SUIT), N(2), N(4), R(TXST_B)}), num(1));  // MO3S
  EXPECT_EQ(run("setarmoralttexture", {R(SUIT), N(6), N(4), R(TXST_B)}), num(0));
  EXPECT_EQ(elements(run("getarmoralttextures", {R(SUIT_CLONE), N(3)})), std::vector<ScriptValue>{R(TXST_C)});
  EXPECT_EQ(elements(run("getarmoralttextures", {R(SUIT), N(3)})), std::vector<ScriptValue>{R(TXST_A)});
  EXPECT_EQ(elements(run("getarmoralttextures", {R(SUIT_CLONE), N(2)})), std::vector<ScriptValue>{R(TXST_B)});
  const auto& edits = jg_world_menu_state(g.game).world_zone.alt_texture_edits;
  // The source has no MO2S edit, which shows that writing to the clone did not touch it.
  EXPECT_TRUE(edits.contains({SUIT_CLONE, "MO2S"}));
  EXPECT_FALSE(edits.contains({SUIT, "MO2S"}));

  // A weapon clone follows its source's edits; clearing takes the weapon's own type only.
  EXPECT_EQ(run("setweaponalttexture", {R(GUN), N(0), R(TXST_C)}), num(1));
  EXPECT_EQ(elements(run("getweaponalttextures", {R(GUN_CLONE)})), (std::vector<ScriptValue>{R(TXST_C), R(TXST_A)}));
  // Reading works through the clone link but clearing does not: the call answers 0 for a clone
  // even though its list has entries.
  EXPECT_EQ(run("clearweaponalttexture", {R(GUN_CLONE), N(-1)}), num(0));
}

// Every name of the three tables is taken by its own entry, even with no
// arguments, and the tables hold what the modules answer.
TEST(JgWorldMenuNames, EveryNameLandsAtItsEntry) {
  // An empty data set is enough, as the point is who takes a call and not what it answers.
  DataGame g{DataParts{}};
  struct Table {
    std::uint8_t entry;
    CommandNames names;
    std::size_t size;
  };
  // The sizes are written out by hand, so adding or removing a command in one of the modules means
  // changing its number here.
  for (const Table& t : {Table{27, JG_WORLD_ZONE_NAMES, 34}, Table{28, NVSE_JG6_NAMES, 44},
                         Table{29, JG_MENU_MISC_NAMES, 38}}) {
    EXPECT_EQ(t.names.size(), t.size) << int(t.entry);
    for (std::string_view name : t.names) {
      // Commands are really run, with no receiver and no arguments. A failure is an acceptable
      // answer; NotMine would mean that nobody took the name.
      const CommandResult r = call_function_by_name(g.game, CommandContext{}, name, false, 0, {});
      EXPECT_FALSE(std::holds_alternative<CommandResult::NotMine>(r.v)) << name;
      // Dispatch must also report the same table entry, which catches a name that an entry other
      // than its own would answer.
      EXPECT_EQ(command_entry_of(name), t.entry) << name;
    }
  }
  // The sweep runs commands with lasting effects. This switch is set without naming a game, so it
  // would outlive `g` and reach later tests if it were not put back.
  set_combat_music_disabled(false);
}

}  // namespace
}  // namespace ziz::game
