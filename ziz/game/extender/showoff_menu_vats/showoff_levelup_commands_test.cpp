#include "ziz/game/extender/showoff_menu_vats/showoff_levelup_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/field_edits.hpp"
#include "ziz/game/data/menus.hpp"
#include "ziz/game/extender/showoff_menu_vats/showoff_rules.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::SETTLER_REF;

constexpr FormId AP_PERK = 0x9101, DEEP_AP_PERK = 0x9102, SKILL_PERK = 0x9103, SEE_INVISIBLE = 0x9104;
constexpr std::uint16_t BARTER_MENU = 1053;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }

// A perk that adds `amount` at the entry point, for everyone.
snap::PerkData adding_perk(std::uint8_t entry_point, float amount) {
  snap::PerkEntryPoint ep;
  ep.entry_point = entry_point;
  ep.entry_function = 2;
  ep.value = amount;
  ep.condition_tabs = std::vector<snap::PerkConditionTab>{};
  snap::PerkData p;
  p.entries.push_back(snap::PerkEntry{0, 0, ep, 0});
  return p;
}

testing::ActorParts levelup_parts() {
  testing::ActorParts p;
  for (auto [name, value] : std::initializer_list<std::pair<const char*, float>>{
           {"fActionPointsAttackUnarmed", 21}, {"fActionPointsAttackOneHandMelee", 14},
           {"fActionPointsAttackPistol", 19}, {"fActionPointsAttackRifle", 24}, {"fActionPointsAttackMine", 9},
           {"fItemConditionValueBase", 0}, {"fItemConditionValueMult", 0.0316f}, {"fItemConditionValueExp", 1.5f},
           {"fBarterSellBase", 0.45f}, {"fBarterSellMult", 0.45f}, {"fBarterBuyBase", 1.55f},
           {"fBarterBuyMult", -0.45f}})
    p.set_setting(name, value);
  p.data.perks[AP_PERK] = adding_perk(40, -5);
  p.data.perks[DEEP_AP_PERK] = adding_perk(40, -50);
  p.data.perks[SKILL_PERK] = adding_perk(10, 2.9996f);
  p.data.perks[SEE_INVISIBLE] = adding_perk(69, 1);
  // The pistol's first mod slot takes a stimpak worth 7.
  auto& pistol = std::get<snap::BaseItem>(p.sim.bases.at(sample::PISTOL).data);
  if (!pistol.weapon) pistol.weapon.emplace();
  pistol.weapon->mod_forms[0] = sample::STIMPAK;
  std::get<snap::BaseItem>(p.sim.bases.at(sample::STIMPAK).data).value = 7;
  return p;
}

struct ShowOffLevelUpTest : ::testing::Test {
  testing::DataGame g{levelup_parts()};
  Game& game = g.game;

  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> receiver = std::nullopt) {
    return call_function_by_name(game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  void edit(FormId form, std::string_view key, double v) {
    set_form_field(game.field_edits, form, std::string(key), ScriptValue::num(v));
  }
  void set_value(FormId actor, std::uint16_t code, double v) {
    ASSERT_TRUE(force_actor_value(game, actor, code, v - actor_value(game, actor, code).value()));
  }
};

TEST_F(ShowOffLevelUpTest, AttackCostsComeFromTheWeaponTypeAndThePerks) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, double>> edits;  // of the pistol
    std::vector<ScriptValue> args;
    double cost;
    std::vector<FormId> perks = {};
  };
  const ScriptValue pistol = ScriptValue::ref(sample::PISTOL);
  const std::vector<Case> cases = {
      {"unarmed without a weapon", {}, {}, 21},
      {"a pistol", {{"DNAM/animation_type", 3}}, {n(0), pistol}, 19},
      {"the weapon as a number", {{"DNAM/animation_type", 4.7}}, {ScriptValue::str("0"), n(sample::PISTOL)}, 19},
      {"an unknown type costs as a rifle", {{"DNAM/animation_type", 20}}, {n(0), pistol}, 24},
      {"a mine", {{"DNAM/animation_type", 12}}, {n(0), pistol}, 9},
      {"kind 2 costs nothing", {{"DNAM/animation_type", 3}}, {n(2), pistol}, 0},
      {"kind 1 of a melee weapon without VATS data", {{"DNAM/animation_type", 1}}, {n(1), pistol}, 0},
      {"kind 1 of a melee weapon", {{"DNAM/animation_type", 1}, {"VATS/ap", 12}}, {n(1), pistol}, 12},
      {"kind 1 of a pistol", {{"DNAM/animation_type", 3}, {"VATS/ap", 12}}, {n(1), pistol}, 0},
      {"the weapon's own cost",
       {{"DNAM/animation_type", 3}, {"DNAM/flags2", 8}, {"DNAM/override_action_points", 33}}, {n(0), pistol}, 33},
      {"the weapon's own cost of 0 stays 0",
       {{"DNAM/animation_type", 3}, {"DNAM/flags2", 8 + 16}, {"DNAM/override_action_points", 0}}, {n(0), pistol},
       0},
      {"a perk takes 5 off", {{"DNAM/animation_type", 3}}, {n(0), pistol}, 14, {AP_PERK}},
      {"never below 0", {{"DNAM/animation_type", 3}}, {n(0), pistol}, 0, {DEEP_AP_PERK}},
  };
  for (const Case& c : cases) {
    game.field_edits = {};
    for (const auto& [key, v] : c.edits) edit(sample::PISTOL, key, v);
    game.player.perks.clear();
    for (FormId perk : c.perks) game.player.perks[perk] = 0;
    EXPECT_EQ(call("getcalculatedapcost", c.args), num(c.cost)) << c.what;
    EXPECT_EQ(call("getcalculatedweaponattackapcost", c.args), num(c.cost)) << c.what;
  }
}

TEST_F(ShowOffLevelUpTest, ItemValuesFollowConditionModsAndBarterPrices) {
  game.forms.item_values[sample::PISTOL] = 100;
  game.menu = BARTER_MENU;
  // A placed pistol at half condition: the curve, never a barter price.
  ASSERT_TRUE(sim::ref_mut(game.sim, sample::PISTOL_REF).value()->extra.condition = 0.5f);
  const double half = 100 * std::pow(5.0, 1.5) * double(0.0316f);
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, sample::PISTOL_REF), num(std::round(half)));
  // The player's pistol with a mod, sold at the barter price of Barter 100.
  sim::ItemExtra stack;
  stack.condition = 1.0f;
  stack.mods = 1;
  ASSERT_TRUE(sim::add_item_plain(game.sim, PLAYER_REF, sample::PISTOL, 1, stack));
  set_value(PLAYER_REF, 32, 100);
  game.temp_inventory_refs.push_back({PLAYER_REF, sample::PISTOL});
  const double full = 100 * std::pow(10.0, 1.5) * double(0.0316f) + 7;
  const double sell = std::min(double(0.45f) + 100 * double(0.45f) / 100, 1.0);
  EXPECT_NEAR(barter_price_factor(game, 1), 0.9, 1e-6);
  EXPECT_NEAR(barter_price_factor(game, 0), 1.1, 1e-6);
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, TEMP_INVENTORY_REF_FIRST), num(std::round(full * sell)));
  EXPECT_EQ(call("getcalculateditemvalue", {n(0)}, TEMP_INVENTORY_REF_FIRST), num(std::round(full)));
  game.menu.reset();
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, TEMP_INVENTORY_REF_FIRST), num(std::round(full)));
  // Bought from someone else: the buying side.
  game.temp_inventory_refs.push_back({sample::CHEST_REF, sample::PISTOL});
  game.menu = BARTER_MENU;
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, TEMP_INVENTORY_REF_FIRST + 1),
            num(std::round(100 * std::pow(10.0, 1.5) * double(0.0316f) * 1.1)));  // a new stack at full health
  EXPECT_EQ(call("getcalculateditemvalue"), num(-1));
  EXPECT_EQ(call("getcalculateditemvalue", {}, TEMP_INVENTORY_REF_FIRST + 9), num(-1));  // no such slot
}

TEST_F(ShowOffLevelUpTest, SkillPointsFollowIntelligenceAndLevel) {
  struct Case {
    double intelligence;
    std::int32_t level, points;
  };
  for (const Case c : {Case{5, 3, 12}, Case{5, 4, 13}, Case{10, 3, 14}, Case{10, 4, 15}, Case{4.5, 4, 13}}) {
    set_value(PLAYER_REF, 9, c.intelligence);
    EXPECT_EQ(level_up_skill_points(game, c.level), c.points) << c.intelligence << " " << c.level;
  }
  set_value(PLAYER_REF, 9, 5);
  game.player.perks[SKILL_PERK] = 0;
  log::CapturingSink sink;
  EXPECT_EQ(level_up_skill_points(game, 3), 15);  // 14.9996 is 15.000 at three decimals
  ASSERT_EQ(sink.events().size(), 1u);
  EXPECT_EQ(sink.events()[0].target, "ziz_game::levelup");
  EXPECT_TRUE(sink.events()[0].message.starts_with("levelup: 15 skill points (12 before ")) << sink.events()[0].message;
}

TEST_F(ShowOffLevelUpTest, HitsRecoilAndInvisibility) {
  EXPECT_EQ(call("forcehitreaction", {}, SETTLER_REF), num(0));  // never hit
  EXPECT_EQ(call("gethitlocationlingering", {}, SETTLER_REF), num(-1));
  actor_entry_mut(game, SETTLER_REF).last_hit = HitRecord{std::nullopt, std::nullopt, 3, false, false};
  EXPECT_EQ(call("forcehitstaggerreaction", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("gethitlocationlingering", {}, SETTLER_REF), num(3));
  set_value(SETTLER_REF, 72, 1);  // IgnoreCrippledLimbs
  EXPECT_EQ(call("forcehitreaction", {n(1)}, SETTLER_REF), num(0));
  EXPECT_EQ(call("forcehitreaction", {n(0)}, SETTLER_REF), num(1));
  actor_entry_mut(game, SETTLER_REF).last_hit->location = -1;
  EXPECT_EQ(call("forcehitreaction", {}, SETTLER_REF), num(0));

  EXPECT_EQ(call("forcerecoilanim", {}, SETTLER_REF), num(1));  // unarmed
  EXPECT_EQ(call("forcerecoilanim", {}, sample::ROCK_REF), num(0));  // no actor
  EXPECT_EQ(call("forcerecoilanim"), num(0));
  actor_entry_mut(game, SETTLER_REF).teammate = true;
  EXPECT_EQ(call("forcerecoilanim", {}, SETTLER_REF), num(0));

  EXPECT_EQ(call("isactorinvisibletoplayer", {}, SETTLER_REF), num(0));
  set_value(SETTLER_REF, 49, 10);  // Chameleon
  EXPECT_EQ(call("isactorinvisibletoplayer", {}, SETTLER_REF), num(1));
  game.player.perks[SEE_INVISIBLE] = 0;
  EXPECT_EQ(call("isactorinvisibletoplayer", {}, SETTLER_REF), num(0));
}

TEST_F(ShowOffLevelUpTest, CrippledLimbsCompareWithTheThreshold) {
  set_value(SETTLER_REF, 29, 0);    // left leg
  set_value(SETTLER_REF, 25, 0.5);  // head
  EXPECT_EQ(crippled_limbs(game, SETTLER_REF, 0), (std::array<bool, 7>{false, false, false, false, true, false, false}));
  EXPECT_EQ(crippled_limbs(game, SETTLER_REF, 0.5), (std::array<bool, 7>{true, false, false, false, true, false, false}));
  EXPECT_EQ(crippled_limbs(game, SETTLER_REF, NAN), (std::array<bool, 7>{}));
}

TEST_F(ShowOffLevelUpTest, SpellUsageHostilesAndNightVision) {
  ActiveEffect usage;
  usage.target = SETTLER_REF;
  usage.source = 0x9300;
  usage.effect = 335;
  usage.usage = 3;
  game.effects.push_back(usage);
  EXPECT_EQ(call("getspellusagenumex", {ScriptValue::ref(0x9300)}, SETTLER_REF), num(3));
  EXPECT_EQ(call("getspellusagenumex", {n(0x9300)}, PLAYER_REF), num(0));
  EXPECT_EQ(call("getspellusagenumex", {ScriptValue::str("x")}, SETTLER_REF), num(0));
  EXPECT_EQ(call("getspellusagenumex", {ScriptValue::ref(0x9300)}), num(0));
  // Nobody near the player is hostile: nothing is killed.
  EXPECT_EQ(call("killallhostiles"), num(0));
  EXPECT_TRUE(sim::ref_enabled(game.sim, SETTLER_REF).value());
  // Without a scope in use there is no night vision.
  EXPECT_EQ(call("playerhasnightvisionactive"), num(0));
}

TEST_F(ShowOffLevelUpTest, FastTravelFollowsTheSwitchAndThePlayersCell) {
  sim::RefState* player = sim::ref_mut(game.sim, PLAYER_REF).value();
  player->cell = sample::INTERIOR;
  EXPECT_EQ(call("getpccanfasttravel"), num(0));  // an interior without DATA bit 2
  edit(sample::INTERIOR, "DATA/", 4);
  EXPECT_EQ(call("getpccanfasttravel"), num(1));
  EXPECT_EQ(call("getpchasscriptedfasttraveloverride"), num(0));
  game.player.fast_travel.travel_disabled = true;
  EXPECT_EQ(call("getpccanfasttravel"), num(0));
  EXPECT_EQ(call("getpchasscriptedfasttraveloverride"), num(1));

  // Outdoors the cell's bit forbids it, and so does the worldspace's bit 1.
  EXPECT_FALSE(fast_travel_blocked_in_cell(game, 1, sample::CELL, true, sample::WORLDSPACE));
  edit(sample::WORLDSPACE, "DATA/", 2);
  EXPECT_TRUE(fast_travel_blocked_in_cell(game, 1, sample::CELL, true, sample::WORLDSPACE));
  edit(sample::WORLDSPACE, "DATA/", 0);
  edit(sample::CELL, "DATA/", 4);
  EXPECT_TRUE(fast_travel_blocked_in_cell(game, 1, sample::CELL, true, sample::WORLDSPACE));
  EXPECT_FALSE(fast_travel_blocked_in_cell(game, 0, sample::CELL, true, sample::WORLDSPACE));  // no cell: bit clear
  EXPECT_TRUE(fast_travel_blocked_in_cell(game, 0, sample::INTERIOR, false, std::nullopt));
}

TEST_F(ShowOffLevelUpTest, StubsAndSettings) {
  EXPECT_EQ(call("toansichar", {n(65)}), CommandResult{ScriptValue::str("")});
  EXPECT_EQ(call("spawntracingprojectile"), CommandResult{ScriptValue::ref(0)});
  EXPECT_EQ(call("getvatsmaxengagedistance"), num(sim::game_setting_f32(game.sim, "fVATSMaxEngageDistance").value_or(5000)));
  EXPECT_EQ(form_id_text_args(0x14), std::vector<std::string>{"00000014"});
  // A length the module never answers, and a name it does not know.
  const std::vector<ScriptValue> none;
  for (std::string_view name : {"showperkmen", "getlevelupmenupointsx", "showpausemenux"})
    EXPECT_EQ(showoff_levelup_commands(game, CommandContext{}, name, false, 0, std::nullopt, none),
              CommandResult{CommandResult::NotMine{}})
        << name;
}

}  // namespace
}  // namespace ziz::game
