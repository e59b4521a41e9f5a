/*
 * Runs script commands by name against a small game built in memory and compares both their
 * answers and the state they leave behind. plugin_parts makes the records, the PluginGame fixture
 * wraps them in a game, and most checks are tables of Step rows. The rows of one table share one
 * game and run from top to bottom, so a getter row checks the setter row above it, and moving a
 * row can change the answers below it. Checks after a table look at edited fields, form lists and
 * maps directly, where an answer alone would not show the effect.
 */
#include "ziz/game/extender/nvse_plugins/nvse_plugins_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/data_fixture.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// num and ref build the answers a table expects, while n, r and s build arguments. A command that
// answers a bare 0 and one that answers the null form are different results, num(0) and ref(0).
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

constexpr FormId W1 = 0x00E00001, W2 = 0x00E00002, MISC = 0x00E00003, LIST = 0x00E00004, STATIC = 0x00E00005,
                 ARMOR = 0x00E00006, RACE = 0x00E00007, NPC = 0x00E00008;

// The two categories get no record type in plugin_parts, yet the category setter and getter below
// work with their ids.
constexpr FormId RECIPE = 0x00E00010, CATEGORY = 0x00E00011, CATEGORY_B = 0x00E00012, IDLE = 0x00E00013,
                 SOUND = 0x00E00014, DRINK = 0x00E00015;

// The records that the tests start from. The test with a templated actor copies them and adds its
// own actors before it builds a game.
testing::DataParts plugin_parts() {
  testing::DataParts p;
  p.set_type(RECIPE, "RCPE");
  p.set_type(IDLE, "IDLE");
  p.set_type(SOUND, "SOUN");
  p.set_type(DRINK, "ALCH");
  snap::RecipeData recipe;
  recipe.form_a = CATEGORY;
  // Pairs of form and count. The input-forms command answers the forms in this order and leaves
  // the counts 3 and 1 out.
  recipe.pairs_a = {{MISC, 3}, {W1, 1}};
  p.data.recipes[RECIPE] = recipe;
  snap::IdleData idle;
  idle.animation_file = "idles\\wave.kf";
  p.data.idles[IDLE] = idle;
  p.data.weapon_skills[W1] = 38;  // melee weapons
  // The tables expect W2 to count as ranged and W1 not to, so the two values must stay on
  // different sides of that question.
  p.data.weapon_skills[W2] = 41;
  snap::IngestibleData drink;
  drink.flags = 4;
  p.data.ingestibles[DRINK] = drink;
  p.data.plugin_names = {"A.esm", "b.esp", "C.esp"};
  // Positions in plugin_names: W2 is changed by b.esp (1) and C.esp (2). The override questions
  // rest on this, with 2 as the last plugin to change it.
  p.data.plugin_overrides[W2] = {1, 2};
  p.set_type(W1, "WEAP");
  p.set_type(W2, "WEAP");
  p.set_type(MISC, "MISC");
  p.set_type(LIST, "FLST");
  p.set_type(STATIC, "STAT");
  p.set_type(ARMOR, "ARMO");
  p.set_type(RACE, "RACE");
  p.set_type(NPC, "NPC_");
  return p;
}

// The test framework builds a new fixture for each test, so edits, lists and flags from one test
// do not reach the next.
struct PluginGame : ::testing::Test {
  testing::DataGame g{plugin_parts()};
  // Goes through the dispatcher shared by the command modules, so commands of other modules can be
  // called too. Without a form in the last argument the call has no receiver, and forms must come
  // in as arguments.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Makes a list array in the game's own array store, with the keys 0, 1, 2 and so on, and returns
  // a handle to it. The handle means something only together with this game.
  ScriptValue array(std::vector<ScriptValue> values) {
    std::vector<script::ArrayElement> elements;
    for (std::size_t i = 0; i < values.size(); ++i)
      elements.emplace_back(script::ArrayKey(static_cast<double>(i)), std::move(values[i]));
    return ScriptValue::array(script::new_array(g.game.arrays, script::ArrayKind::List, std::move(elements)));
  }
  // Copies out the array's values in key order. A result that is no array gives an empty vector,
  // so a comparison with expected elements fails instead of reading a wrong variant.
  std::vector<ScriptValue> elements(const CommandResult& result) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&result.v);
    if (v == nullptr || !v->is_array()) return out;
    for (const auto& [key, value] : script::array_get(g.game.arrays, v->as_array()->id)->entries) out.push_back(value);
    return out;
  }
};

// One call and the exact answer it must give. The receiver is not part of a step, so every table
// row passes its forms as arguments.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  CommandResult answer;
};

TEST_F(PluginGame, PluginQuestionsArithmeticAndRecordFields) {
  // Flags 9 set bits 0 and 3. Asking for bit 3 therefore gives 8, and asking for bit 1 gives 0.
  set_form_field(g.game.field_edits, RACE, "DATA/flags", ScriptValue::num(8 + 1));
  // In the remap rows, 5 in 0..10 maps to 50 in 0..100, and an empty source range 3..3 gives the
  // low target 7. In the distance row the text counts as 0, so the differences are 3, 4 and 1 and
  // the sum is 26. The height setter answers the height before the change: first 1, then 1.25 once
  // that has been written. Model slot 3 is written and read back, while slot 8 is out of range.
  const Step steps[] = {
      {"isdllloaded", {s("JIP_NVSE")}, num(1)},
      {"isdllloaded", {s("jip_nvse.dll")}, num(0)},
      {"isdllloaded", {s("johnnyguitar")}, num(1)},
      {"isdllloaded", {n(1)}, num(0)},
      {"remap", {n(5), n(0), n(10), n(0), n(100)}, num(50)},
      {"remap", {n(5), n(3), n(3), n(7), n(9)}, num(7)},
      {"remap", {n(0.25)}, num(0.25)},
      {"getvector3ddistance", {n(1), n(1), n(1), n(4), n(5), s("x")}, num(std::sqrt(9 + 16 + 1))},
      {"applyeasing", {n(0.5)}, num(-1)},
      {"applyeasing", {n(0.5), s("nosuchcurve")}, num(-1)},
      {"applyeasing", {n(2), s("quad")}, num(1)},
      {"applyeasing", {n(std::nan("")), s("quad")}, num(0)},  // as t = 0
      {"applyeasing", {n(-INFINITY), s("quad")}, num(0)},
      {"getnthperkentryvalue2", {n(1)}, num(-1)},
      {"getraceflag", {r(RACE), n(3)}, num(8)},  // the bit's value, not 1
      {"getraceflag", {r(RACE), n(1)}, num(0)},
      {"getraceflag", {r(RACE), n(32)}, num(0)},
      {"getweapon1stpersonmodel", {r(W1)}, ref(0)},
      {"setweapon1stpersonmodel", {r(W1), n(3), r(STATIC)}, num(0)},
      {"getweapon1stpersonmodel", {r(W1), n(3)}, ref(STATIC)},
      {"setweapon1stpersonmodel", {r(W1), n(3), r(MISC)}, num(0)},  // not a static: unchanged
      {"getweapon1stpersonmodel", {r(W1), n(3)}, ref(STATIC)},
      {"setweapon1stpersonmodel", {r(W1), n(3)}, num(0)},  // two arguments clear it
      {"getweapon1stpersonmodel", {r(W1), n(3)}, ref(0)},
      {"setweapon1stpersonmodel", {r(W1), n(8), r(STATIC)}, num(0)},
      {"getweapon1stpersonmodel", {r(W1), n(8)}, ref(0)},
      {"setbipedmodellist", {r(ARMOR), r(LIST)}, num(0)},
      {"getbipedmodellist", {r(ARMOR)}, ref(LIST)},
      {"setbipedmodellist", {r(MISC), r(LIST)}, num(0)},
      {"getbipedmodellist", {r(MISC)}, ref(0)},
      {"getnpcheight", {r(NPC)}, num(1)},
      {"setnpcheight", {n(1.25), r(NPC)}, num(1)},
      {"setnpcheight", {n(0.5), r(NPC)}, num(1.25)},
      {"getnpcheight", {r(NPC)}, num(0.5)},
      {"setnpcheight", {n(2)}, num(1)},  // no target: nothing written
      {"cleararmoralttexture", {r(ARMOR), n(4), n(-1)}, num(1)},
      {"cleararmoralttexture", {r(ARMOR), n(5), n(-1)}, num(0)},
      {"cleararmoralttexture", {r(ARMOR), n(1)}, num(0)},
      {"getdefaultmessagetime", {}, num(2)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  // Bit 0x20 of the mask marks power armour, and the separate power_armor map must follow the
  // record edit.
  run("setequipmentbipedmask", {n(0x20), r(ARMOR)});
  EXPECT_TRUE(g.game.power_armor.contains(ARMOR));
  // A negative mask is stored as 0 and does not wrap to a large unsigned number.
  run("setequipmentslotsmask", {n(-5), r(MISC)});
  EXPECT_EQ(get_form_field(g.game, MISC, "BMDT", "biped_flags"), ScriptValue::num(0));
}

TEST_F(PluginGame, FormListsSortingAndUniqueItems) {
  // The number between the two forms is skipped, so the list receives W1 and MISC only.
  const ScriptValue two = array({r(W1), n(3), r(MISC)});
  // Position -2 appends and no position means the front, while -1 and 9 are refused because the
  // list has only three members then. Adding the list to itself must take its members as they were
  // before the insert. Removal answers the index of the member it took out, here 2, or -1 when the
  // form is absent or not given.
  const Step steps[] = {
      {"listaddarray", {r(LIST), two}, num(1)},  // at the front
      {"listaddarray", {r(LIST), array({r(W2)}), n(-2)}, num(1)},
      {"listaddarray", {r(LIST), array({r(W2)}), n(-1)}, num(0)},
      {"listaddarray", {r(LIST), array({r(W2)}), n(9)}, num(0)},
      {"listaddlist", {r(LIST), r(LIST), n(1)}, num(1)},
      {"removeformfromformlist", {r(LIST), r(MISC)}, num(2)},
      {"removeformfromformlist", {r(LIST), r(STATIC)}, num(-1)},
      {"removeformfromformlist", {r(LIST)}, num(-1)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  // W1 M W2, then the whole list inserted at 1: W1 (W1 M W2) M W2; the first M removed.
  EXPECT_EQ(form_list_members(g.game, LIST), (std::vector<FormId>{W1, W1, W2, MISC, W2}));

  // Type 40 picks out the two weapons. They come first, in the reverse of their input order, and
  // the form of another type follows.
  EXPECT_EQ(elements(run("sortformsbytype", {array({r(W1), r(MISC), r(W2)}), array({n(40)})})),
            (std::vector<ScriptValue>{r(W2), r(W1), r(MISC)}));
  EXPECT_EQ(run("sortformsbytype", {n(1), array({})}), num(0));

  // Given a list, the command acts on its members. The second argument 1 sets the mark, and the
  // later call without it clears the mark of W2 alone, so W1 must still be unique at the end.
  run("toggleitemunique", {r(LIST), n(1)});  // the list's weapons; the misc item is passed by
  EXPECT_EQ(run("isitemunique", {r(W2)}), num(1));
  EXPECT_EQ(run("isitemunique", {r(MISC)}), num(0));
  run("toggleitemunique", {r(W2)});
  EXPECT_EQ(run("isitemunique", {r(W2)}), num(0));
  EXPECT_EQ(run("isitemunique", {r(W1)}), num(1));
}

// A list added to itself doubles each time: it stops below what one array
// may hold, and the call that would pass it adds nothing.
TEST_F(PluginGame, FormListsStopGrowingAtTheArrayElementCap) {
  ASSERT_EQ(run("listaddarray", {r(LIST), array({r(W1)})}), num(1));
  std::size_t added = 0;
  while (added < 40 && run("listaddlist", {r(LIST), r(LIST), n(-2)}) == num(1)) ++added;
  // One member doubled 19 times is 524288, and the twentieth doubling to 1048576 is refused whole.
  EXPECT_EQ(added, 19u);  // 2^19 members; 2^20 would pass the cap
  EXPECT_EQ(form_list_members(g.game, LIST).size(), std::size_t{1} << 19);
  // 524288 + 500000 is 1024288, also past the cap, so nothing is added. The single append after it
  // succeeds, which shows that a refused call does not lock the list.
  EXPECT_EQ(run("listaddarray", {r(LIST), array(std::vector<ScriptValue>(500000, r(W2)))}), num(0));
  EXPECT_EQ(run("listaddarray", {r(LIST), array({r(W2)}), n(-2)}), num(1));
  EXPECT_EQ(form_list_members(g.game, LIST).size(), (std::size_t{1} << 19) + 1);
}

TEST_F(PluginGame, RecipesIdlePathsSoundsAndFlags) {
  // The low half holds bit 3 only. The upper half 0x1234 is there to show that a write to the low
  // 16 bits leaves it alone.
  set_form_field(g.game.field_edits, NPC, "ACBS/flags", ScriptValue::num(0x12340008));
  // The drink's flags are 4: a mask of 6 matches because one shared bit is enough, and 2 shares
  // none. Writing 0xFFFF1 to the low flags keeps 0xFFF1, the lowest 16 bits. A rejected category
  // or sound leaves the old value in place, but a path that is not a text does overwrite, with the
  // empty path.
  const Step steps[] = {
      {"getrecipecategory", {r(RECIPE)}, ref(CATEGORY)},
      {"getrecipesubcategory", {r(RECIPE)}, ref(0)},
      {"setrecipesubcategory", {r(RECIPE), r(CATEGORY_B)}, num(0)},
      {"getrecipesubcategory", {r(RECIPE)}, ref(CATEGORY_B)},
      {"getrecipecategory", {r(RECIPE)}, ref(CATEGORY)},
      {"setrecipecategory", {r(RECIPE), n(0)}, num(0)},  // no category: unchanged
      {"getrecipecategory", {r(RECIPE)}, ref(CATEGORY)},
      {"getrecipeinputforms", {r(MISC)}, CommandResult{ScriptValue::array(0)}},
      {"getidleanimpath", {r(IDLE)}, CommandResult{s("idles\\wave.kf")}},
      {"setidleanimpath", {r(IDLE), s("idles\\bow.kf")}, num(0)},
      {"getidleanimpath", {r(IDLE)}, CommandResult{s("idles\\bow.kf")}},
      {"setidleanimpath", {r(MISC), n(4)}, num(0)},  // not a text: the empty path
      {"getidleanimpath", {r(MISC)}, CommandResult{s("")}},
      {"getidleanimpath", {n(0)}, CommandResult{s("")}},
      {"setputdownsound", {r(W1), r(SOUND)}, num(0)},
      {"getputdownsound", {r(W1)}, ref(SOUND)},
      {"setpickupsound", {r(MISC), r(SOUND)}, num(0)},
      {"setputdownsound", {r(MISC), r(STATIC)}, num(0)},  // not a sound
      {"getputdownsound", {r(MISC)}, ref(0)},
      {"isweaponranged", {r(W1)}, num(0)},
      {"isweaponranged", {r(W2)}, num(1)},
      {"isweaponranged", {r(MISC)}, num(0)},
      {"isweaponranged", {}, num(0)},
      {"getingestibleflag", {r(DRINK), n(4)}, num(1)},
      {"getingestibleflag", {r(DRINK), n(6)}, num(1)},
      {"getingestibleflag", {r(DRINK), n(2)}, num(0)},
      {"getingestibleflag", {r(DRINK), n(4.5)}, num(0)},
      {"getingestibleflag", {r(DRINK), n(-4)}, num(0)},
      {"actorhasbaseflag", {n(3), r(NPC)}, num(1)},
      {"actorhasbaseflag", {n(2), r(NPC)}, num(0)},
      {"actorhasbaseflag", {}, num(0)},  // bit -1
      {"getactorbaseflagslow", {r(NPC)}, num(0x0008)},
      {"setactorbaseflagslow", {n(0xFFFF1), r(NPC)}, num(0)},
      {"getactorbaseflagslow", {r(NPC)}, num(0xFFF1)},
      {"getformoverrideindex", {r(W2)}, num(2)},
      {"getformoverrideindex", {r(0x02000005)}, num(0)},  // known to nothing
      {"getformoverrideindex", {n(0xFE000010)}, num(255)},
      {"getselfmodindex", {}, num(0)},
      {"isformoverridden", {r(W2)}, num(0)},  // no plugin of its own
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  EXPECT_EQ(elements(run("getrecipeinputforms", {r(RECIPE)})), (std::vector<ScriptValue>{r(MISC), r(W1)}));
  EXPECT_EQ(get_form_field(g.game, MISC, "YNAM", ""), r(SOUND));
  EXPECT_FALSE(get_form_field(g.game, W1, "ZNAM", "").has_value());  // a weapon keeps it by slot
  // The upper half of the flags stays; the override and the record edit agree.
  EXPECT_EQ(g.game.base_flags_overrides.at(NPC), 0x1234FFF1u);
  EXPECT_EQ(get_form_field(g.game, NPC, "ACBS", "flags"), n(0x1234FFF1));

  // The running script's plugin, as a host names it, against the plugins that change a form.
  module_state(g.game).own_plugin = "B.ESP";
  // B.ESP finds b.esp, so plugin names are compared without regard to case.
  EXPECT_EQ(run("getselfmodindex"), num(1));
  // With own index 1, the change to W2 by plugin 2 comes later and counts as an override. With
  // C.esp, index 2, nothing comes after it and the answer turns to 0.
  EXPECT_EQ(run("isformoverridden", {r(W2)}), num(1));
  EXPECT_EQ(run("isformoverridden", {r(W1)}), num(0));  // defined by one plugin only
  module_state(g.game).own_plugin = "C.esp";
  EXPECT_EQ(run("isformoverridden", {r(W2)}), num(0));
}

// A placed weapon's pick-up and put-down sounds are its base weapon's slots,
// read the same way by the getters of both modules.
TEST_F(PluginGame, APlacedWeaponsSoundsAreItsBasesSlots) {
  constexpr FormId PLACED = testing::sample::PISTOL_REF, BASE = testing::sample::PISTOL;
  // Each sound is set through the placed weapon and read back from both the reference and its
  // base, with slot 12 for picking up and 13 for putting down. The put-down getter answers no form
  // in between, which shows that the two slots are separate.
  const Step steps[] = {
      {"setpickupsound", {r(PLACED), r(SOUND)}, num(0)},
      {"getpickupsound", {r(PLACED)}, ref(SOUND)},
      {"getpickupsound", {r(BASE)}, ref(SOUND)},
      {"getweaponsound", {r(BASE), n(12)}, ref(SOUND)},
      {"getputdownsound", {r(PLACED)}, ref(0)},
      {"setputdownsound", {r(PLACED), r(SOUND)}, num(0)},
      {"getputdownsound", {r(PLACED)}, ref(SOUND)},
      {"getweaponsound", {r(BASE), n(13)}, ref(SOUND)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  // Neither sound may end up as a record edit under the placed reference's own id, where the
  // getters for the base would not find it.
  EXPECT_FALSE(get_form_field(g.game, PLACED, "YNAM", "").has_value());
  EXPECT_FALSE(get_form_field(g.game, PLACED, "ZNAM", "").has_value());
}

// An NPC that takes its base data from a template reads and writes the
// template's flags, by whichever command asks.
TEST(PluginFlags, ATemplatedActorsFlagsAreItsTemplates) {
  constexpr FormId OWN = 0x00E00020, SOURCE = 0x00E00021;
  // The actors must be in the data before the game is built, so this test does not use the
  // fixture, whose data is fixed.
  testing::DataParts p = plugin_parts();
  for (const FormId id : {OWN, SOURCE}) p.set_type(id, "NPC_");
  snap::ActorBaseData own;
  own.signature = snap::NPC_SIGNATURE;
  own.template_id = SOURCE;
  // It takes both the template's id and this switch to describe an actor whose base data comes
  // from SOURCE.
  own.template_base_data = true;
  p.data.actor_bases.insert_or_assign(OWN, own);
  snap::ActorBaseData source;
  source.signature = snap::NPC_SIGNATURE;
  p.data.actor_bases.insert_or_assign(SOURCE, source);
  testing::DataGame g{p};
  // The two records hold different bits, so each answer shows which record was read: 8 is the
  // template's, 1 the actor's own.
  set_form_field(g.game.field_edits, OWN, "ACBS/flags", n(0x0001));
  set_form_field(g.game.field_edits, SOURCE, "ACBS/flags", n(0x0008));
  const auto run = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  };
  // 1e10 is 0x2540BE400, whose low 16 bits are 0xE400, and 65537.9 truncates to 0x10001, which
  // leaves 1. A negative number gives 0, and one too large for an integer gives 0xFFFF.
  const Step steps[] = {
      {"getactorbaseflagslow", {r(OWN)}, num(0x0008)},
      {"getactorbaseflagslow", {n(OWN)}, num(0x0008)},
      {"actorhasbaseflag", {n(3), r(OWN)}, num(1)},
      {"actorhasbaseflag", {n(0), r(OWN)}, num(0)},
      {"setactorbaseflagslow", {n(0x0004), r(OWN)}, num(0)},
      {"getactorbaseflagslow", {r(OWN)}, num(0x0004)},
      {"actorhasbaseflag", {n(2), r(OWN)}, num(1)},
      {"getactorbaseflagslow", {r(SOURCE)}, num(0x0004)},
      // The value's low 16 bits, of the whole number it truncates to.
      {"setactorbaseflagslow", {n(1e10), r(OWN)}, num(0)},
      {"getactorbaseflagslow", {r(OWN)}, num(0xE400)},
      {"setactorbaseflagslow", {n(65537.9), r(OWN)}, num(0)},
      {"getactorbaseflagslow", {r(OWN)}, num(1)},
      {"setactorbaseflagslow", {n(-3), r(OWN)}, num(0)},
      {"getactorbaseflagslow", {r(OWN)}, num(0)},
      {"setactorbaseflagslow", {n(1e300), r(OWN)}, num(0)},
      {"getactorbaseflagslow", {r(OWN)}, num(0xFFFF)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  EXPECT_EQ(get_form_field(g.game, OWN, "ACBS", "flags"), n(0x0001));  // its own record is left alone
}

TEST_F(PluginGame, EveryNameOfTheTableIsTaken) {
  // Adding or removing a command changes this count, so the number has to be updated together with
  // the command list.
  EXPECT_EQ(NVSE_PLUGINS_NAMES.size(), 72u);
  for (std::string_view name : NVSE_PLUGINS_NAMES) {
    // Calls the module directly, with no receiver and no arguments. Each command must answer a
    // value even then, so none may assume that an argument exists.
    const CommandResult c = nvse_plugins_commands(g.game, DispatchCall{CommandContext{}, name});
    EXPECT_TRUE(std::holds_alternative<ScriptValue>(c.v)) << name;
  }
  // Names cut short, lengthened or belonging elsewhere must be declined, which lets the dispatcher
  // go on asking. Matching on a prefix would wrongly take getrecipecategoryx.
  for (std::string_view other : {"isaimin", "getrecipecategoryx", "stopidles", "setjohnnyonstartquesteventhandlerx"})
    EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
        nvse_plugins_commands(g.game, DispatchCall{CommandContext{}, other}).v))
        << other;
}

// A temporary clone of an armour is an armour: its general flags go
// through the armour path, which keeps the power-armour and playable maps
// in step, as they do for the clone's source.
TEST_F(PluginGame, ArmourMasksOfATemporaryCloneKeepThePowerArmourMap) {
  const ScriptValue made = std::get<ScriptValue>(run("tempcloneform", {r(ARMOR)}).v);
  // Stops the test here if no clone was made, since the next line reads through the pointer.
  ASSERT_NE(made.as_ref(), nullptr);
  const FormId clone = made.as_ref()->id;
  // 0x60 is 0x20 for power armour plus 0x40, which makes the clone not playable. Clearing the
  // power-armour bit afterwards must leave 0x40 as it was.
  run("setequipmentbipedmask", {n(0x60), r(clone)});
  EXPECT_TRUE(g.game.power_armor.contains(clone));
  EXPECT_EQ(g.game.playable.at(clone), false);
  run("setispowerarmor", {n(0), r(clone)});
  EXPECT_FALSE(g.game.power_armor.contains(clone));
  EXPECT_EQ(get_form_field(g.game, clone, "BMDT", "general_flags"), ScriptValue::num(0x40));
}

}  // namespace
}  // namespace ziz::game
