#include "ziz/game/extender/ysi_tags.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/data_fixture.hpp"
#include "testing/json_read.hpp"
#include "testing/platform.hpp"
#include "testing/temp_dir.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/nvse_small/nvse_small_commands.hpp"
#include "ziz/game/extender/nvse_small/ysi_traits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/script/vm/context.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using script::CommandResult;
using script::ScriptValue;
using O = RuleOutcome;

constexpr FormId ADDON = 0x120;          // ARMA
constexpr FormId MOD_ITEM = 0x0100001A;  // a MISC of Mod.esp
constexpr FormId CLONE = 0xFF000300;     // a temporary clone of the pistol
constexpr FormId REPAIR_LIST = 0x130;    // the pistol's repair list; holds nothing
constexpr FormId AMMO_LIST = 0x131;      // the pistol's ammunition
constexpr FormId AMMO = 0x0100002B;
constexpr FormId DRINK = 0x140, SODA = 0x141;  // ALCH: water restores 73, soda damages 16
constexpr FormId WATER_EFFECT = 0x150, HURT_EFFECT = 0x151;
constexpr FormId RECIPE = 0x160;
constexpr FormId CHAIN = 0x01000100;  // 300 form lists of Mod.esp, each holding the next
constexpr FormId DEEP_ITEM = 0x170, SHALLOW_ITEM = 0x171;
constexpr FormId UNKNOWN = 0x01000050;  // no record: made at run time
constexpr FormId LONG_LIST = 0x180;     // 12,800 hats, then the pistol

testing::DataParts parts() {
  testing::DataParts p;
  p.data.plugin_names = {"FalloutNV.esm", "Mod.esp"};
  p.set_type(sample::HAT, "ARMO");
  p.set_type(ADDON, "ARMA");
  p.set_type(MOD_ITEM, "MISC");
  p.set_type(REPAIR_LIST, "FLST");
  p.set_type(AMMO_LIST, "FLST");
  p.set_type(AMMO, "AMMO");
  p.set_type(DRINK, "ALCH");
  p.set_type(SODA, "ALCH");
  p.set_type(DEEP_ITEM, "MISC");
  p.set_type(SHALLOW_ITEM, "MISC");
  p.data.repair_lists[sample::PISTOL] = REPAIR_LIST;
  p.data.form_lists[REPAIR_LIST] = {};
  p.data.form_lists[AMMO_LIST] = {AMMO};
  // Water: a value modifier (archetype 0) of actor value 73 on the effect.
  snap::ItemData water;
  water.kind = 0;
  p.data.item_records[WATER_EFFECT] = water;
  snap::ItemData hurt;
  hurt.kind = 0;
  hurt.value_a = 0x04;  // detrimental
  hurt.short_a = 16;
  p.data.item_records[HURT_EFFECT] = hurt;
  snap::EffectItem drink;
  drink.effect = WATER_EFFECT;
  drink.magnitude = 10;
  drink.actor_value = 73;
  p.data.effect_lists[DRINK] = {drink};
  snap::EffectItem sting;
  sting.effect = HURT_EFFECT;
  sting.magnitude = 5;
  p.data.effect_lists[SODA] = {sting};
  snap::RecipeData recipe;
  recipe.pairs_a = {{sample::PISTOL, 1}};
  recipe.pairs_b = {{sample::STIMPAK, 1}};
  p.data.recipes[RECIPE] = recipe;
  for (FormId i = 0; i < 300; ++i) {
    p.set_type(CHAIN + i, "FLST");
    p.data.form_lists[CHAIN + i] = {CHAIN + i + 1};
  }
  p.data.form_lists[CHAIN + 255].push_back(SHALLOW_ITEM);  // in the 256th list
  p.data.form_lists[CHAIN + 256].push_back(DEEP_ITEM);     // in the 257th
  p.set_type(LONG_LIST, "FLST");
  p.data.form_lists[LONG_LIST] = snap::IdList(12'800, sample::HAT);
  p.data.form_lists[LONG_LIST].push_back(sample::PISTOL);
  return p;
}

YsiRule rule(std::string_view json, std::string tag = "t", std::int64_t priority = 0) {
  auto v = ziz::testing::parse_json(json);
  EXPECT_TRUE(v) << json;
  return YsiRule{std::move(tag), priority, v ? *v : JsonValue()};
}

class YsiTags : public ::testing::Test {
 protected:
  testing::DataGame g{parts()};
  Game& game = g.game;

  void SetUp() override {
    game.instance_parents[CLONE] = sample::PISTOL;
    const auto edit = [&](FormId f, const char* key, ScriptValue v) {
      game.field_edits.values.insert_or_assign(FieldKey{f, key}, std::move(v));
    };
    edit(sample::PISTOL, "DATA/clip_size", ScriptValue::num(12));
    edit(sample::PISTOL, "DNAM/flags1", ScriptValue::num(2));  // automatic
    edit(sample::PISTOL, "NAM0/", ScriptValue::ref(AMMO_LIST));
  }
};

TEST_F(YsiTags, RulesAgainstForms) {
  struct Case {
    const char* rule;
    FormId form;
    O expected;
  };
  const Case cases[] = {
      // No condition: every form, known or not.
      {R"({"tag":"a","priority":3})", UNKNOWN, O::Match},
      // Keys compare with case: an unknown key is undecided, unless another key fails.
      {R"({"ArmorHat":true})", sample::HAT, O::Undecided},
      {R"({"ArmorHat":true,"formType":40})", sample::HAT, O::NoMatch},
      {R"({"formlist":3,"mod":"FalloutNV.esm","form":"0x100"})", sample::PISTOL, O::Undecided},
      {R"({"formlist":1.0,"mod":"FalloutNV.esm","form":"0x100"})", sample::PISTOL, O::Undecided},
      {R"({"mod":"FalloutNV.esm","formType":40})", sample::PISTOL, O::Undecided},
      {R"({"mod":"Nope.esp","form":"100"})", sample::PISTOL, O::NoMatch},
      {R"({"mod":5,"form":"100"})", sample::PISTOL, O::Undecided},
      {R"({"mod":"falloutnv.ESM","form":"+100"})", sample::PISTOL, O::Match},
      {R"({"mod":"Mod.esp","form":[]})", MOD_ITEM, O::NoMatch},
      {R"({"mod":"Mod.esp","form":["zz","0x1A"]})", MOD_ITEM, O::Match},
      {R"({"mod":"Mod.esp","form":["zz","0x1A"]})", sample::PISTOL, O::Undecided},
      {R"({"mod":"Mod.esp","form":"0x1000000"})", MOD_ITEM, O::Undecided},
      // A clone is matched through its source only by forms and lists.
      {R"({"mod":"FalloutNV.esm","form":"100"})", CLONE, O::NoMatch},
      {R"({"formlist":1,"mod":"FalloutNV.esm","form":"100"})", CLONE, O::Match},
      {R"({"formlist":2,"mod":"FalloutNV.esm","form":"100"})", CLONE, O::Match},
      {R"({"formlist":1,"mod":"FalloutNV.esm","form":"131"})", AMMO, O::Match},  // a list holding it
      {R"({"formlist":1,"mod":"FalloutNV.esm","form":"999"})", sample::PISTOL, O::NoMatch},  // names no form
      // The repair list matches its item; nested lists only to 256 deep.
      {R"({"formlist":1,"mod":"FalloutNV.esm","form":"130"})", sample::PISTOL, O::NoMatch},
      {R"({"formlist":2,"mod":"FalloutNV.esm","form":"130"})", sample::PISTOL, O::Match},
      {R"({"formlist":2,"mod":"Mod.esp","form":"100"})", SHALLOW_ITEM, O::Match},
      {R"({"formlist":2,"mod":"Mod.esp","form":"100"})", DEEP_ITEM, O::NoMatch},
      {R"({"formlist":1,"mod":"Mod.esp","form":"100"})", SHALLOW_ITEM, O::NoMatch},  // direct members only
      // The type gate: a rule naming its items is not failed by class keys.
      {R"({"armorHat":true})", sample::PISTOL, O::NoMatch},
      {R"({"mod":"FalloutNV.esm","form":"100","armorHat":true})", sample::PISTOL, O::Match},
      {R"({"armorHat":false})", sample::HAT, O::Match},
      {R"({"armorHat":-1})", sample::HAT, O::Match},
      {R"({"armorHat":2})", sample::HAT, O::Undecided},
      {R"({"weaponIsAutomatic":-1})", sample::PISTOL, O::Undecided},  // -1 is a slot key's false only
      {R"({"questItem":true})", sample::HOLOTAPE, O::Undecided},
      {R"({"questItem":1})", sample::ROCK, O::NoMatch},
      {R"({"questItem":1})", sample::HOLOTAPE, O::Match},
      {R"({"formType":24})", sample::HAT, O::Match},
      {R"({"formType":[9,24]})", ADDON, O::Match},
      {R"({"formType":[]})", sample::HAT, O::NoMatch},
      {R"({"formType":40.0})", sample::PISTOL, O::Undecided},
      {R"({"formType":40})", UNKNOWN, O::Undecided},
      {R"({"weaponSoundLevel":0})", sample::PISTOL, O::Match},  // no VNAM counts as 0
      {R"({"weaponHandgrip":0})", sample::PISTOL, O::Undecided},
      {R"({"weaponClipRounds":12})", sample::PISTOL, O::Match},
      {R"({"weaponClipRounds":13})", sample::PISTOL, O::NoMatch},
      {R"({"weaponClipRounds":[12]})", sample::PISTOL, O::Undecided},
      {R"({"weaponIsAutomatic":true,"weaponHasScope":false})", sample::PISTOL, O::Match},
      {R"({"weaponIsAutomatic":1})", CLONE, O::NoMatch},  // a clone is no weapon record: gated out
      {R"({"armorDT":-1})", sample::PISTOL, O::Undecided},
      {R"({"armorDT":0})", sample::HAT, O::Match},
      {R"({"aidIsFood":true})", sample::PISTOL, O::NoMatch},
      {R"({"aidIsWater":1})", DRINK, O::Match},
      {R"({"aidIsWater":1})", SODA, O::NoMatch},
      {R"({"aidRestoresAV":[16,"x"]})", DRINK, O::Undecided},
      {R"({"aidRestoresAV":[16,73]})", DRINK, O::Match},
      {R"({"aidDamagesAV":16})", SODA, O::Match},
      {R"({"aidRestoresAV":16})", SODA, O::NoMatch},
      {R"({"ammoMod":"Mod.esp","ammoForm":"2B"})", sample::PISTOL, O::Match},
      {R"({"ammoMod":"Mod.esp","ammoForm":["zz","2C"]})", sample::PISTOL, O::Undecided},
      {R"({"ammoMod":"Gone.esp","ammoForm":"2B"})", sample::PISTOL, O::NoMatch},
      {R"({"ammoMod":"Mod.esp"})", sample::PISTOL, O::Undecided},
      {R"({"miscComponent":true})", sample::PISTOL, O::Match},  // a weapon used as a component
      {R"({"miscProduct":true})", sample::PISTOL, O::NoMatch},
      {R"({"miscProduct":true})", sample::STIMPAK, O::Match},
      {R"({"miscComponent":false})", sample::ROCK, O::NoMatch},  // no item: the gate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ysi_rule_matches(rule(c.rule), game, c.form, nullptr), c.expected) << c.rule << " on " << c.form;
  }
}

// The weapon flag keys read flags1 as the unsigned 32-bit word the weapon
// keeps: a negative or non-finite edit is no flag at all.
TEST_F(YsiTags, WeaponFlagKeysReadFlags1AsAnUnsignedWord) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double flags1;
    O scoped;
  };
  const Case cases[] = {{4, O::Match}, {2, O::NoMatch}, {-1, O::NoMatch}, {-4, O::NoMatch},
                        {NaN, O::NoMatch}, {4294967300.0, O::Match}};
  for (const Case& c : cases) {
    game.field_edits.values.insert_or_assign(FieldKey{sample::PISTOL, "DNAM/flags1"}, ScriptValue::num(c.flags1));
    EXPECT_EQ(ysi_rule_matches(rule(R"({"weaponHasScope":true})"), game, sample::PISTOL, nullptr), c.scoped)
        << c.flags1;
  }
}

TEST_F(YsiTags, RecipeKeysReadTheEditedRecipe) {
  // A script swapped the recipe's component and output.
  snap::RecipeData edited;
  edited.pairs_a = {{sample::STIMPAK, 1}};
  edited.pairs_b = {{sample::PISTOL, 1}};
  game.recipe_edits.insert_or_assign(RECIPE, edited);
  EXPECT_EQ(ysi_rule_matches(rule(R"({"miscComponent":true})"), game, sample::PISTOL, nullptr), O::NoMatch);
  EXPECT_EQ(ysi_rule_matches(rule(R"({"miscProduct":true})"), game, sample::PISTOL, nullptr), O::Match);
  EXPECT_EQ(ysi_rule_matches(rule(R"({"miscComponent":true})"), game, sample::STIMPAK, nullptr), O::Match);
}

TEST_F(YsiTags, PoisonIsJudgedByTheEffectFlagsTheGameHolds) {
  // The soda's one effect is detrimental but not hostile until a script sets
  // the hostile bit on its base effect.
  const YsiRule poisonous = rule(R"({"aidIsPoisonous":true})");
  EXPECT_EQ(ysi_rule_matches(poisonous, game, SODA, nullptr), O::NoMatch);
  game.effect_flag_overrides.insert_or_assign(HURT_EFFECT, 0x05);
  EXPECT_EQ(ysi_rule_matches(poisonous, game, SODA, nullptr), O::Match);
}

// What an aid item restores or damages is read from its effects as scripts
// left them: the drink's water effect taken off, or the soda given the
// drink's, changes its tags.
TEST_F(YsiTags, AidEffectKeysReadTheEditedEffects) {
  const YsiRule water = rule(R"({"aidIsWater":1})");
  const YsiRule hurts = rule(R"({"aidDamagesAV":16})");
  game.removed_effects[DRINK] = {0};
  EXPECT_EQ(ysi_rule_matches(water, game, DRINK, nullptr), O::NoMatch);
  game.added_effects[SODA].end = game.data.effect_lists.at(DRINK);
  EXPECT_EQ(ysi_rule_matches(water, game, SODA, nullptr), O::Match);
  EXPECT_EQ(ysi_rule_matches(hurts, game, SODA, nullptr), O::Match);
  game.removed_effects[SODA] = {0};
  EXPECT_EQ(ysi_rule_matches(hurts, game, SODA, nullptr), O::NoMatch);
}

TEST(YsiLocalIds, Texts) {
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {R"("0x0AB")", 0xAB}, {R"("AB")", 0xAB},         {R"("+ab")", 0xAB},        {R"("000000000ABCDEF")", 0xABCDEF},
      {R"("")", {}},        {R"("0x")", {}},           {R"("+")", {}},            {R"("-1")", {}},
      {R"("12G")", {}},     {R"("0x1000000")", {}},    {"171", {}},               {R"("0x+1")", 1},
  };
  for (const auto& [json, expected] : cases) EXPECT_EQ(parse_local_form_id(*ziz::testing::parse_json(json)), expected) << json;
}

void configure(Game& game, std::vector<YsiRule> rules) {
  YsiConfig config;
  std::ranges::stable_sort(rules, [](const YsiRule& a, const YsiRule& b) { return a.priority > b.priority; });
  config.tag_rules = std::move(rules);
  config.icon_table.emplace("Guns", YsiIconEntry{"icons\\guns.dds", ""});
  config.icon_table.emplace("Hats", YsiIconEntry{std::nullopt, "selected ySI icon has no filename string"});
  game.ysi_config = std::move(config);
}

TEST_F(YsiTags, TagVerdicts) {
  struct Case {
    const char* name;
    std::vector<YsiRule> rules;
    FormId form;
    std::optional<std::string> tag;
  };
  const std::string pistol = R"({"mod":"FalloutNV.esm","form":"100"})";
  const std::string weapons = R"({"formType":40})";
  const std::string unknown_key = R"({"shiny":1})";
  const Case cases[] = {
      {"one tag twice", {rule(pistol, "Guns", 5), rule(weapons, "Guns", 5)}, sample::PISTOL, "Guns"},
      {"a tie", {rule(pistol, "Guns", 5), rule(weapons, "Arms", 5)}, sample::PISTOL, std::nullopt},
      {"a higher rule", {rule(pistol, "Guns", 5), rule(weapons, "Arms", 5), rule("{}", "Top", 6)}, sample::PISTOL,
       "Top"},
      {"undecided alike", {rule(pistol, "Guns", 3), rule(unknown_key, "Odd", 3)}, sample::PISTOL, std::nullopt},
      {"undecided above", {rule(pistol, "Guns", 3), rule(unknown_key, "Odd", 9)}, sample::PISTOL, std::nullopt},
      {"undecided below", {rule(pistol, "Guns", 3), rule(unknown_key, "Odd", 2)}, sample::PISTOL, "Guns"},
      {"no match", {rule(R"({"formType":24})", "Hats", 1)}, sample::PISTOL, std::nullopt},
      {"an addon as armour", {rule(R"({"formType":24})", "Hats", 1)}, ADDON, "Hats"},
      {"an empty tag", {rule(weapons, "", 1)}, sample::PISTOL, std::nullopt},
      // A form the data does not know meets every rule, the ones filed by
      // form id too.
      {"unknown form", {rule(R"({"mod":"Mod.esp","form":"50"})", "New", 1)}, UNKNOWN, "New"},
  };
  for (const Case& c : cases) {
    game.ysi_rule_index.reset();
    configure(game, c.rules);
    EXPECT_EQ(ysi_item_tag(game, c.form), c.tag) << c.name;
  }
}

CommandResult call(Game& game, std::string_view name, std::vector<ScriptValue> args,
                   std::optional<FormId> receiver = std::nullopt) {
  return nvse_small_commands(
      game, DispatchCall{CommandContext{}, name, receiver.has_value(), receiver.value_or(0), receiver, args});
}
CommandResult text(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }
CommandResult number(double x) { return CommandResult{ScriptValue::num(x)}; }
ScriptValue str(const char* s) { return ScriptValue::str(s); }

TEST_F(YsiTags, TraitCommands) {
  configure(game, {rule(R"({"formType":40})", "Guns", 1), rule(R"({"formType":24})", "Hats", 1)});
  const ScriptValue pistol = ScriptValue::ref(sample::PISTOL);
  const ScriptValue hat = ScriptValue::ref(sample::HAT);
  const ScriptValue rock = ScriptValue::num(sample::ROCK);

  EXPECT_EQ(call(game, "ysigettrait", {str("TAG"), pistol}), text("Guns"));
  EXPECT_EQ(call(game, "ysigettrait", {str("string"), ScriptValue::ref(CLONE)}), text("Guns"));  // through its source
  EXPECT_EQ(call(game, "ysigettrait", {str("icon"), pistol}), text("icons\\guns.dds"));
  EXPECT_EQ(call(game, "ysigettrait", {str("Filename"), hat}), text(std::string(YSI_FALLBACK_ICON)));  // no filename
  EXPECT_EQ(call(game, "ysigettrait", {str("icon"), rock}), text(std::string(YSI_FALLBACK_ICON)));
  EXPECT_EQ(call(game, "ysigettrait", {str("name"), pistol}), text(""));
  EXPECT_EQ(call(game, "ysigettrait", {str("tag")}, sample::PISTOL_REF), text("Guns"));  // the receiver's item
  EXPECT_EQ(call(game, "ysigettrait", {str("tag")}), text(""));
  EXPECT_EQ(call(game, "ysisettrait", {str("tag"), str("X")}), number(0));
  for (const ScriptValue& bad : {ScriptValue::num(2.5), ScriptValue::num(0), str("0x100"), ScriptValue::ref(0)}) {
    EXPECT_EQ(call(game, "ysigettrait", {str("tag"), bad}), text(""));
    EXPECT_EQ(call(game, "ysisettrait", {str("tag"), str("X"), bad}), number(0));
  }
  EXPECT_TRUE(game.ysi_tag_overrides.empty());
  EXPECT_EQ(call(game, "ysisettrait", {str("count"), str("X"), pistol}), number(0));
  EXPECT_EQ(call(game, "ysigettrait ", {str("tag"), pistol}), CommandResult{CommandResult::NotMine{}});

  // An icon set on a tagged item goes to every item of the tag; on an
  // untagged one only to that item.
  EXPECT_EQ(call(game, "ysisettrait", {str("icon"), str("a.dds"), ScriptValue::ref(CLONE)}), number(1));
  EXPECT_EQ(game.ysi_icon_overrides_by_tag.at("Guns"), "a.dds");
  EXPECT_EQ(call(game, "ysisettrait", {str("icon"), str("r.dds"), rock}), number(1));
  EXPECT_EQ(game.ysi_icon_overrides_by_form.at(sample::ROCK), "r.dds");
  EXPECT_EQ(call(game, "ysigettrait", {str("icon"), pistol}), text("a.dds"));
  EXPECT_EQ(call(game, "ysigettrait", {str("icon"), rock}), text("r.dds"));

  // A tag set by a script wins over the configuration, an empty one hides
  // it, and the icon chain starts from it.
  EXPECT_EQ(call(game, "ysisettrait", {str("tag"), str("Hats"), pistol}), number(1));
  EXPECT_EQ(call(game, "ysigettrait", {str("icon"), pistol}), text(std::string(YSI_FALLBACK_ICON)));
  EXPECT_EQ(call(game, "ysisettrait", {str("tag"), ScriptValue::num(7), pistol}), number(1));
  EXPECT_EQ(game.ysi_tag_overrides.at(sample::PISTOL), "");
  EXPECT_EQ(call(game, "ysigettrait", {str("tag"), pistol}), text(""));

  // The largest form id stands for every number above it.
  EXPECT_EQ(call(game, "ysisettrait", {str("tag"), str("Big"), ScriptValue::num(4294967296.0)}), number(1));
  EXPECT_EQ(game.ysi_tag_overrides.at(0xFFFFFFFF), "Big");
}

// A rule's form list is searched member by member: inside a script's run
// the members are paid from its steps, and a run that cannot pay gets the
// failure answers and sets no icon.
TEST_F(YsiTags, TraitCommandsPayForTheListsTheRulesSearch) {
  configure(game, {rule(R"({"formlist":1,"mod":"FalloutNV.esm","form":"180"})", "Guns", 1)});
  const ScriptValue pistol = ScriptValue::ref(sample::PISTOL);
  const std::uint64_t list_steps = 12'801 / script::ELEMENTS_PER_STEP;
  game.nest_depth = 1;
  game.config.step_limit = 100 * list_steps;
  game.run_steps = 0;
  EXPECT_EQ(call(game, "ysigettrait", {str("tag"), pistol}), text("Guns"));
  EXPECT_GE(game.run_steps, list_steps);

  game.config.step_limit = list_steps / 2;
  for (const char* trait : {"tag", "icon"}) {
    game.run_steps = 0;
    EXPECT_EQ(call(game, "ysigettrait", {str(trait), pistol}), text("")) << trait;
  }
  game.run_steps = 0;
  EXPECT_EQ(call(game, "ysisettrait", {str("icon"), str("a.dds"), pistol}), number(0));
  EXPECT_TRUE(game.ysi_icon_overrides_by_tag.empty());
  EXPECT_TRUE(game.ysi_icon_overrides_by_form.empty());
  game.nest_depth = 0;
}

TEST_F(YsiTags, WithoutAConfiguration) {
  game.ysi_config = Result<YsiConfig>(fail("ySI filename configuration unavailable: {}", "ySI.json"));
  EXPECT_EQ(ysi_item_tag(game, sample::PISTOL), std::nullopt);
  EXPECT_EQ(ysi_item_icon(game, sample::PISTOL), "");
  game.ysi_icon_overrides_by_form[sample::PISTOL] = "p.dds";
  game.ysi_tag_overrides[sample::HAT] = "Hats";
  EXPECT_EQ(ysi_item_icon(game, sample::PISTOL), "p.dds");
  EXPECT_EQ(ysi_item_tag(game, sample::HAT), "Hats");
  EXPECT_FALSE(game.ysi_rule_index.has_value());
}

// The game's own folder: with no roots and no host the configuration is
// unavailable, and stays so for the game.
TEST_F(YsiTags, LoadsOnceFromTheGameFolder) {
  set_file_settings({});
  EXPECT_EQ(ysi_fallback_icon(game), "");
  ASSERT_TRUE(game.ysi_config.has_value());
  EXPECT_FALSE(game.ysi_config->has_value());
  EXPECT_EQ(game.ysi_config->error().message, "ySI filename configuration unavailable: ySI.json");
}

// The folder's plain files, each read once: a link or a subfolder named
// like a configuration file is none, a host's name that differs only in
// letter case is the file a root holds, and the host's names count only
// where its layer stands in for some of the roots.
TEST_F(YsiTags, ReadsEachPlainFileOfTheFolderOnce) {
  ZIZ_SKIP_ON_WINDOWS("a link to a file needs rights the Windows build lacks");
  namespace fs = std::filesystem;
  const ziz::testing::TempDir front, data;
  const fs::path folder = data / "menus" / "ySI";
  ziz::testing::write_bytes(folder / "ySI.json", R"({"tags": [{"tag": "Guns", "priority": 1, "formType": 40}]})");
  fs::create_directories(folder / "folder.json");
  fs::create_symlink(folder / "ySI.json", folder / "link.json");
  FileSettings s;
  s.roots = {front.path(), data.path()};
  s.list_hook = std::make_shared<const ListHook>([](std::string_view key) {
    return std::vector<std::string>{std::string(key) + "\\YSI.JSON", std::string(key) + "\\host.json"};
  });
  s.read_hook = std::make_shared<const ReadHook>([](std::string_view path) -> std::optional<FileBytes> {
    if (!path.ends_with("\\host.json")) return std::nullopt;
    const std::string text = R"({"tags": [{"tag": "Hats", "priority": 1, "formType": 24}]})";
    return FileBytes(text.begin(), text.end());
  });
  struct Case {
    const char* what;
    bool host_in_front;
    std::vector<std::string> tags;  // in the order of the files, host.json before ySI.json
  };
  const Case cases[] = {{"the roots alone", false, {"Guns"}}, {"the host's layer in front", true, {"Hats", "Guns"}}};
  for (const Case& c : cases) {
    if (c.host_in_front) {
      s.folder_root_count = 0;
      s.exists_hook = std::make_shared<const ExistsHook>([](std::string_view) { return false; });
    }
    set_file_settings(s);
    game.ysi_config.reset();
    const Result<YsiConfig>& config = ysi_config_of(game);
    set_file_settings({});
    ASSERT_TRUE(config) << c.what << ": " << config.error().message;
    std::vector<std::string> tags;
    for (const YsiRule& r : config->tag_rules) tags.push_back(r.tag);
    EXPECT_EQ(tags, c.tags) << c.what;
  }
}

}  // namespace
}  // namespace ziz::game
