/*
 * Runs the level-up module's commands against a small sample world and checks both their answers
 * and the game state they leave behind. The fixture builds a fresh game for each test with
 * settings, perks and item values chosen for these cases, and its call helper sends a command by
 * name through the general dispatcher, as a script would. Many tests run a table of cases in order
 * on one game, so a later case may depend on what an earlier one left. A few check the shared rule
 * functions directly, without a command.
 */
#include "ziz/game/extender/showoff_menu_vats/showoff_levelup_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/actors_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/showoff_menu_vats/showoff_rules.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::SETTLER_REF;

// Made-up perk forms, numbered apart so that a test can give the player exactly the one it needs.
constexpr FormId AP_PERK = 0x9101, DEEP_AP_PERK = 0x9102, SKILL_PERK = 0x9103, SEE_INVISIBLE = 0x9104;
constexpr FormId OFFERED_PERK = 0x9105;
// Repeated here because the module keeps its own copies in an unnamed namespace.
constexpr std::uint16_t BARTER_MENU = 1053, LEVEL_UP_MENU = 1027;

// Two short helpers that are easy to mix up: num builds an expected command result, n builds an
// argument.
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

// The shared sample world plus the data these tests need. Each cost setting is one below the
// fallback in the module's table (21 against 22, 19 against 20), so a test can tell a setting that
// was read from a default that was used.
testing::ActorParts levelup_parts() {
  testing::ActorParts p;
  for (auto [name, value] : std::initializer_list<std::pair<const char*, float>>{
           {"fActionPointsAttackUnarmed", 21}, {"fActionPointsAttackOneHandMelee", 14},
           {"fActionPointsAttackPistol", 19}, {"fActionPointsAttackRifle", 24}, {"fActionPointsAttackMine", 9},
           {"fItemConditionValueBase", 0}, {"fItemConditionValueMult", 0.0316f}, {"fItemConditionValueExp", 1.5f},
           {"fBarterSellBase", 0.45f}, {"fBarterSellMult", 0.45f}, {"fBarterBuyBase", 1.55f},
           {"fBarterBuyMult", -0.45f}})
    p.set_setting(name, value);
  // Taken from the pistol's 19, the first perk leaves 14 and the second would give -31, which has
  // to come out as 0.
  p.data.perks[AP_PERK] = adding_perk(40, -5);
  p.data.perks[DEEP_AP_PERK] = adding_perk(40, -50);
  // Just under 3 on purpose, so that the skill point test can see how a sum with a fraction is
  // rounded.
  p.data.perks[SKILL_PERK] = adding_perk(10, 2.9996f);
  p.data.perks[SEE_INVISIBLE] = adding_perk(69, 1);
  snap::PerkData offered;
  // The one perk the perk menu can offer: playable, from level 2 on. The menu test takes it at the
  // end to leave nothing on offer.
  offered.name = "Offered";
  offered.min_level = 2;
  offered.playable = true;
  p.data.perks[OFFERED_PERK] = offered;
  // The pistol's first mod slot takes a stimpak worth 7.
  auto& pistol = std::get<snap::BaseItem>(p.sim.bases.at(sample::PISTOL).data);
  // The sample pistol may come without weapon data, and the mod slot below needs it.
  if (!pistol.weapon) pistol.weapon.emplace();
  pistol.weapon->mod_forms[0] = sample::STIMPAK;
  std::get<snap::BaseItem>(p.sim.bases.at(sample::STIMPAK).data).value = 7;
  return p;
}

// Holds one game per test. The reference is a shorthand into g, so g has to be declared first.
struct ShowOffLevelUpTest : ::testing::Test {
  testing::DataGame g{levelup_parts()};
  Game& game = g.game;

  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> receiver = std::nullopt) {
    // A missing receiver is passed as "no receiver" with form 0, which is how the tests reach the
    // branches for a command called on nothing.
    return call_function_by_name(game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  // Puts a number over a form's field for this game only, under a key such as
  // "DNAM/animation_type".
  void edit(FormId form, std::string_view key, double v) {
    set_form_field(game.field_edits, form, std::string(key), ScriptValue::num(v));
  }
  void set_value(FormId actor, std::uint16_t code, double v) {
    // force_actor_value takes a change and not a target, so the difference from the present value
    // is passed. The assertion ends only this helper, not the test that called it.
    ASSERT_TRUE(force_actor_value(game, actor, code, v - actor_value(game, actor, code).value()));
  }
};

// Each row edits the pistol and may give the player perks. Together the rows cover the table
// lookup, the weapon's own cost, the attack kinds and the perk step.
TEST_F(ShowOffLevelUpTest, AttackCostsComeFromTheWeaponTypeAndThePerks) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, double>> edits;  // of the pistol
    std::vector<ScriptValue> args;
    // The cost both spellings of the command have to answer.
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
    // Edits and perks are cleared first, so that no row inherits the flags or perks of the row
    // before it.
    game.field_edits = {};
    for (const auto& [key, v] : c.edits) edit(sample::PISTOL, key, v);
    game.player.perks.clear();
    for (FormId perk : c.perks) game.player.perks[perk] = 0;
    EXPECT_EQ(call("getcalculatedapcost", c.args), num(c.cost)) << c.what;
    // The second name runs the same function and has to give the same cost.
    EXPECT_EQ(call("getcalculatedweaponattackapcost", c.args), num(c.cost)) << c.what;
  }
}

// Follows one pistol through each way of valuing it: placed in the world, held by the player, and
// held by someone else.
TEST_F(ShowOffLevelUpTest, ItemValuesFollowConditionModsAndBarterPrices) {
  // A round value, set over the form's own, keeps the sums below easy to follow.
  game.forms.item_values[sample::PISTOL] = 100;
  // The barter menu is open from the start, so the placed pistol shows that an open menu alone
  // does not bring in a barter price.
  game.menu = BARTER_MENU;
  // A placed pistol at half condition: the curve, never a barter price.
  ASSERT_TRUE(sim::ref_mut(game.sim, sample::PISTOL_REF).value()->extra.condition = 0.5f);
  // Half condition is 5 on a scale of 10: 5 to the power 1.5 is 11.18, times 0.0316 is 0.353, so
  // 100 becomes 35. The multiplier goes through float because the setting is stored as one.
  const double half = 100 * std::pow(5.0, 1.5) * double(0.0316f);
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, sample::PISTOL_REF), num(std::round(half)));
  // The player's pistol with a mod, sold at the barter price of Barter 100.
  sim::ItemExtra stack;
  stack.condition = 1.0f;
  // Bit 0 stands for the first mod slot, which the fixture fills with the mod worth 7.
  stack.mods = 1;
  ASSERT_TRUE(sim::add_item_plain(game.sim, PLAYER_REF, sample::PISTOL, 1, stack));
  // Barter 100 takes the selling factor to 0.45 + 0.45 = 0.9 and the buying factor to 1.55 - 0.45
  // = 1.1.
  set_value(PLAYER_REF, 32, 100);
  // The first entry in this list is the one that TEMP_INVENTORY_REF_FIRST names, and the next
  // entry is that number plus 1.
  game.temp_inventory_refs.push_back({PLAYER_REF, sample::PISTOL});
  // Full condition gives 99.93, and the mod's 7 is added after the curve, making 106.93. Sold at
  // 0.9 that is 96.2, rounded to 96.
  const double full = 100 * std::pow(10.0, 1.5) * double(0.0316f) + 7;
  const double sell = std::min(double(0.45f) + 100 * double(0.45f) / 100, 1.0);
  EXPECT_NEAR(barter_price_factor(game, 1), 0.9, 1e-6);
  EXPECT_NEAR(barter_price_factor(game, 0), 1.1, 1e-6);
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, TEMP_INVENTORY_REF_FIRST), num(std::round(full * sell)));
  // An argument of 0 asks for the plain value, even in the middle of bartering.
  EXPECT_EQ(call("getcalculateditemvalue", {n(0)}, TEMP_INVENTORY_REF_FIRST), num(std::round(full)));
  game.menu.reset();
  // With the menu closed, asking for the barter price changes nothing.
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, TEMP_INVENTORY_REF_FIRST), num(std::round(full)));
  // Bought from someone else: the buying side.
  game.temp_inventory_refs.push_back({sample::CHEST_REF, sample::PISTOL});
  game.menu = BARTER_MENU;
  // 99.93 times the buying factor of 1.1 is 109.9, so 110 is expected. This stack has no mod, so
  // nothing is added.
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, TEMP_INVENTORY_REF_FIRST + 1),
            num(std::round(100 * std::pow(10.0, 1.5) * double(0.0316f) * 1.1)));  // a new stack at full health
  EXPECT_EQ(call("getcalculateditemvalue"), num(-1));
  EXPECT_EQ(call("getcalculateditemvalue", {}, TEMP_INVENTORY_REF_FIRST + 9), num(-1));  // no such slot
}

// A health the running game gave the weapon is its base health: a pistol
// without a condition of its own is then valued at full health.
TEST_F(ShowOffLevelUpTest, AnEditedBaseHealthPutsAnItemOnTheConditionCurve) {
  // The value is 1000 and not 100 for a reason: the curve at full health gives 999.28, which
  // rounds to 999. From 100 it would give 99.93 and round back to 100, hiding the step.
  game.forms.item_values[sample::PISTOL] = 1000;
  sim::RefState* placed = sim::ref_mut(game.sim, sample::PISTOL_REF).value();
  // With neither a condition on the reference nor a base health on the form, the curve is skipped
  // and the plain 1000 comes back.
  placed->extra.condition.reset();
  placed->extra.mods = 0;
  EXPECT_EQ(call("getcalculateditemvalue", {}, sample::PISTOL_REF), num(1000));
  sim::BaseOverride edited;
  // Only the base form's health is changed here; the placed pistol still has no condition of its
  // own.
  edited.health = 100;
  sim::set_base_override(game.sim, sample::PISTOL, edited);
  EXPECT_EQ(call("getcalculateditemvalue", {}, sample::PISTOL_REF),
            num(std::round(1000 * std::pow(10.0, 1.5) * double(0.0316f))));
}

// Checks the rule that the skill menu falls back on when a script gives no count. In these cases
// an even level gives one point more than the odd level before it.
TEST_F(ShowOffLevelUpTest, SkillPointsFollowIntelligenceAndLevel) {
  struct Case {
    double intelligence;
    std::int32_t level, points;
  };
  // The row with 4.5 and the one with 5 at level 4 both expect 13, so half a point of intelligence
  // makes no difference there.
  for (const Case c : {Case{5, 3, 12}, Case{5, 4, 13}, Case{10, 3, 14}, Case{10, 4, 15}, Case{4.5, 4, 13}}) {
    set_value(PLAYER_REF, 9, c.intelligence);
    EXPECT_EQ(level_up_skill_points(game, c.level), c.points) << c.intelligence << " " << c.level;
  }
  set_value(PLAYER_REF, 9, 5);
  game.player.perks[SKILL_PERK] = 0;
  // The sink has to exist before the call below, as it collects what is logged from then on.
  ziz::testing::CapturingSink sink;
  EXPECT_EQ(level_up_skill_points(game, 3), 15);  // 14.9996 is 15.000 at three decimals
  // One event for one calculation; the message names the result and the count before the perk.
  ASSERT_EQ(sink.events().size(), 1u);
  EXPECT_EQ(sink.events()[0].target, "ziz_game::levelup");
  EXPECT_TRUE(sink.events()[0].message.starts_with("levelup: 15 skill points (12 before ")) << sink.events()[0].message;
}

// Walks one settler through changing states, so the order of the lines matters: each expectation
// rests on the values set above it.
TEST_F(ShowOffLevelUpTest, HitsRecoilAndInvisibility) {
  EXPECT_EQ(call("forcehitreaction", {}, SETTLER_REF), num(0));  // never hit
  EXPECT_EQ(call("gethitlocationlingering", {}, SETTLER_REF), num(-1));
  // The 3 is the hit location that the lingering command is expected to give back below.
  actor_entry_mut(game, SETTLER_REF).last_hit = HitRecord{std::nullopt, std::nullopt, 3, false, false};
  EXPECT_EQ(call("forcehitstaggerreaction", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("gethitlocationlingering", {}, SETTLER_REF), num(3));
  set_value(SETTLER_REF, 72, 1);  // IgnoreCrippledLimbs
  // The actor value blocks the reaction only because the first argument is nonzero; the next line,
  // with 0, gets the reaction again.
  EXPECT_EQ(call("forcehitreaction", {n(1)}, SETTLER_REF), num(0));
  EXPECT_EQ(call("forcehitreaction", {n(0)}, SETTLER_REF), num(1));
  // The record is still there, but a negative location makes it count as no hit.
  actor_entry_mut(game, SETTLER_REF).last_hit->location = -1;
  EXPECT_EQ(call("forcehitreaction", {}, SETTLER_REF), num(0));

  EXPECT_EQ(call("forcerecoilanim", {}, SETTLER_REF), num(1));  // unarmed
  EXPECT_EQ(call("forcerecoilanim", {}, sample::ROCK_REF), num(0));  // no actor
  EXPECT_EQ(call("forcerecoilanim"), num(0));
  // Still unarmed and still an actor, so being a teammate is the only thing that turns the answer
  // to 0.
  actor_entry_mut(game, SETTLER_REF).teammate = true;
  EXPECT_EQ(call("forcerecoilanim", {}, SETTLER_REF), num(0));

  EXPECT_EQ(call("isactorinvisibletoplayer", {}, SETTLER_REF), num(0));
  set_value(SETTLER_REF, 49, 10);  // Chameleon
  EXPECT_EQ(call("isactorinvisibletoplayer", {}, SETTLER_REF), num(1));
  // With this perk the player sees through the Chameleon value, which itself stays at 10.
  game.player.perks[SEE_INVISIBLE] = 0;
  EXPECT_EQ(call("isactorinvisibletoplayer", {}, SETTLER_REF), num(0));
}

// A limb counts as crippled when its value is at or under the threshold: the head at 0.5 is out at
// threshold 0 and in at 0.5. In the answer the head is entry 0 and the left leg entry 4. NaN
// compares with nothing, so no limb is crippled.
TEST_F(ShowOffLevelUpTest, CrippledLimbsCompareWithTheThreshold) {
  set_value(SETTLER_REF, 29, 0);    // left leg
  set_value(SETTLER_REF, 25, 0.5);  // head
  EXPECT_EQ(crippled_limbs(game, SETTLER_REF, 0), (std::array<bool, 7>{false, false, false, false, true, false, false}));
  EXPECT_EQ(crippled_limbs(game, SETTLER_REF, 0.5), (std::array<bool, 7>{true, false, false, false, true, false, false}));
  EXPECT_EQ(crippled_limbs(game, SETTLER_REF, NAN), (std::array<bool, 7>{}));
}

// Covers three commands that mostly answer 0 in a quiet world, with one recorded effect to give
// the spell count something to find.
TEST_F(ShowOffLevelUpTest, SpellUsageHostilesAndNightVision) {
  ActiveEffect usage;
  // The count is looked up by target and source together, so both are set to what the first call
  // asks for.
  usage.target = SETTLER_REF;
  usage.source = 0x9300;
  usage.effect = 335;
  usage.usage = 3;
  game.effects.push_back(usage);
  EXPECT_EQ(call("getspellusagenumex", {ScriptValue::ref(0x9300)}, SETTLER_REF), num(3));
  // The spell may also be given as a plain number; the 0 comes from asking about the player, who
  // is not the effect's target.
  EXPECT_EQ(call("getspellusagenumex", {n(0x9300)}, PLAYER_REF), num(0));
  EXPECT_EQ(call("getspellusagenumex", {ScriptValue::str("x")}, SETTLER_REF), num(0));
  EXPECT_EQ(call("getspellusagenumex", {ScriptValue::ref(0x9300)}), num(0));
  // Nobody near the player is hostile: nothing is killed.
  EXPECT_EQ(call("killallhostiles"), num(0));
  // A second look at the settler, since the command answers 0 whether or not it killed someone.
  EXPECT_TRUE(sim::ref_enabled(game.sim, SETTLER_REF).value());
  // Without a scope in use there is no night vision.
  EXPECT_EQ(call("playerhasnightvisionactive"), num(0));
}

// Fast travel can be forbidden by the player's cell, the worldspace or the scripted switch. Each
// is turned on and off by itself here, so that a wrong answer points at one cause.
TEST_F(ShowOffLevelUpTest, FastTravelFollowsTheSwitchAndThePlayersCell) {
  sim::RefState* player = sim::ref_mut(game.sim, PLAYER_REF).value();
  player->cell = sample::INTERIOR;
  EXPECT_EQ(call("getpccanfasttravel"), num(0));  // an interior without DATA bit 2
  // The value 4 is bit 2. In an interior it allows fast travel, while outdoors the same bit
  // forbids it, as the lines for the outdoor cell show.
  edit(sample::INTERIOR, "DATA/", 4);
  EXPECT_EQ(call("getpccanfasttravel"), num(1));
  EXPECT_EQ(call("getpchasscriptedfasttraveloverride"), num(0));
  game.player.fast_travel.travel_disabled = true;
  // The cell still allows it at this point, so the 0 comes from the switch alone.
  EXPECT_EQ(call("getpccanfasttravel"), num(0));
  EXPECT_EQ(call("getpchasscriptedfasttraveloverride"), num(1));

  // Outdoors the cell's bit forbids it, and so does the worldspace's bit 1.
  EXPECT_FALSE(fast_travel_blocked_in_cell(game, 1, sample::CELL, true, sample::WORLDSPACE));
  // The value 2 is bit 1 of the worldspace's data.
  edit(sample::WORLDSPACE, "DATA/", 2);
  EXPECT_TRUE(fast_travel_blocked_in_cell(game, 1, sample::CELL, true, sample::WORLDSPACE));
  // Cleared again, so that the next check fails because of the cell and not the worldspace.
  edit(sample::WORLDSPACE, "DATA/", 0);
  edit(sample::CELL, "DATA/", 4);
  EXPECT_TRUE(fast_travel_blocked_in_cell(game, 1, sample::CELL, true, sample::WORLDSPACE));
  // The cell's data still has bit 2 set from above, but with a first argument of 0 it is not
  // looked at.
  EXPECT_FALSE(fast_travel_blocked_in_cell(game, 0, sample::CELL, true, sample::WORLDSPACE));  // no cell: bit clear
  EXPECT_TRUE(fast_travel_blocked_in_cell(game, 0, sample::INTERIOR, false, std::nullopt));
}

// A hostile actor near the player forbids fast travel; one placed at no
// number is near nobody.
TEST_F(ShowOffLevelUpTest, FastTravelIgnoresAHostileAtNoPosition) {
  // The cell has to be loaded for the settler to count as being near the player.
  game.loaded_cells = {sample::CELL};
  sim::RefState* player = sim::ref_mut(game.sim, PLAYER_REF).value();
  player->cell = sample::CELL;
  player->pos = {0, 0, 0};
  sim::RefState* settler = sim::ref_mut(game.sim, SETTLER_REF).value();
  settler->cell = sample::CELL;
  // Puts the settler in combat with the player, which makes it hostile for the whole test; only
  // its position changes after that.
  game.forced_combat.insert({SETTLER_REF, PLAYER_REF});
  // At 10 the settler is near and forbids travel; at 5000 it is too far. A NaN in either the first
  // or the third coordinate has to act like the far case.
  const struct {
    sim::Vec3 at;
    double answer;
  } cases[] = {{{10, 0, 0}, 0}, {{NAN, 0, 0}, 1}, {{0, 0, NAN}, 1}, {{5000, 0, 0}, 1}};
  for (const auto& c : cases) {
    // The state is fetched again for each position instead of keeping a pointer across the command
    // calls.
    sim::ref_mut(game.sim, SETTLER_REF).value()->pos = c.at;
    EXPECT_EQ(call("getpccanfasttravel"), num(c.answer)) << c.at[0] << " " << c.at[2];
  }
}

// Checks the commands with constant answers, one game setting with its default, and what happens
// to names the module does not have.
TEST_F(ShowOffLevelUpTest, StubsAndSettings) {
  EXPECT_EQ(call("toansichar", {n(65)}), CommandResult{ScriptValue::str("")});
  EXPECT_EQ(call("spawntracingprojectile"), CommandResult{ScriptValue::ref(0)});
  EXPECT_EQ(call("getvatsmaxengagedistance"), num(sim::game_setting_f32(game.sim, "fVATSMaxEngageDistance").value_or(5000)));
  // Form ids are handed to console-style commands as eight hexadecimal digits, padded with zeros.
  EXPECT_EQ(form_id_text_args(0x14), std::vector<std::string>{"00000014"});
  // A length the module never answers, and a name it does not know.
  const std::vector<ScriptValue> none;
  // The names are near misses, one letter short or one too long. They go to the module directly,
  // because the general dispatcher used by the call helper would not show the module's own
  // NotMine.
  for (std::string_view name : {"showperkmen", "getlevelupmenupointsx", "showpausemenux"})
    EXPECT_EQ(showoff_levelup_commands(game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, none}),
              CommandResult{CommandResult::NotMine{}})
        << name;
}

// One long session with the level-up menu: refused, opened for skills, moved between pages, then
// reopened for perks. The steps build on each other and cannot be reordered.
TEST_F(ShowOffLevelUpTest, TheLevelUpMenusAreRequestedWithTheirPoints) {
  // Level 6 is even, so it matters twice: for the skill points here and for the perk count later.
  game.player.level = 6;
  set_value(PLAYER_REF, 9, 5);  // 13 skill points at an even level
  game.menu = BARTER_MENU;
  EXPECT_EQ(call("showskillsmenu", {n(5)}), num(0));  // another menu is open
  EXPECT_EQ(call("showperkmenu"), num(0));
  // The refused calls must not have left a request behind.
  EXPECT_FALSE(game.level_up_menu.request);
  EXPECT_EQ(call("getlevelupmenupage"), num(-1));
  EXPECT_EQ(call("getlevelupmenupoints"), num(-1));
  EXPECT_EQ(call("setlevelupmenucanexitearly", {n(1)}), num(0));
  game.menu.reset();

  // No menu is open any more, so this 0 comes from the count of 0 together with the second
  // argument.
  EXPECT_EQ(call("showskillsmenu", {n(0), n(0)}), num(0));  // no points and told not to show
  // The count of -5 is thrown away and 13 worked out in its place. As there are points to spend,
  // the second argument of 0 does not stop the menu.
  EXPECT_EQ(call("showskillmenu", {n(-5), n(0), ScriptValue::str("Pick")}), num(1));
  EXPECT_EQ(game.level_up_menu.request, (LevelUpMenuRequest{"Pick", 13, false}));
  EXPECT_EQ(game.level_up_menu.points, (std::array<std::int32_t, 4>{13, 0, 0, 0}));
  EXPECT_EQ(game.menu, LEVEL_UP_MENU);
  EXPECT_EQ(call("getlevelupmenucurrentpage"), num(0));
  // Text is not a true number, so both switches are off and entry 0 is read, which holds the 13.
  EXPECT_EQ(call("getlevelupmenupoints", {ScriptValue::str("x"), n(0)}), num(13));
  // Both switches on read entry 3, which opening the menu has set to 0.
  EXPECT_EQ(call("getlevelupmenupoints", {n(1), n(1)}), num(0));
  // Only a whole page from 0 to 2 that is not shown yet is requested.
  for (double page : {1.5, 3.0, 0.0, -1.0}) EXPECT_EQ(call("setlevelupmenupage", {n(page)}), num(0)) << page;
  // Four refused pages, and not one of them may leave a pending page behind.
  EXPECT_FALSE(game.level_up_menu.pending_page_set);
  EXPECT_EQ(call("setlevelupmenucurrentpage", {n(2)}), num(1));
  EXPECT_EQ(game.level_up_menu.pending_page, 2);
  // The answer is 1 because the menu is open, although a 0 does not switch early exit on.
  EXPECT_EQ(call("setlevelupmenucanexitearly", {n(0)}), num(1));
  EXPECT_FALSE(game.level_up_menu.can_exit_early);
  // NaN differs from 0 and so counts as true.
  EXPECT_EQ(call("setlevelupmenucanexitearly", {n(NAN)}), num(1));
  EXPECT_TRUE(game.level_up_menu.can_exit_early);

  // The perk menu may follow while the level-up menu itself is open; at
  // level 6, with two levels per perk by default, it offers one perk.
  EXPECT_EQ(call("showperkmenu", {ScriptValue::str("3"), ScriptValue::str("")}), num(1));
  EXPECT_EQ(game.level_up_menu.request, (LevelUpMenuRequest{std::nullopt, 1, true}));
  EXPECT_EQ(call("getlevelupmenupage"), num(1));
  EXPECT_EQ(call("setlevelupmenupage", {n(1)}), num(0));  // shown already
  EXPECT_EQ(game.level_up_menu.pending_page, 2);  // the pending page and early exit stay
  EXPECT_TRUE(game.level_up_menu.can_exit_early);
  // 7 does not divide by 2, so no perk point is due, yet the menu still opens.
  game.player.level = 7;
  EXPECT_EQ(call("showperkmenu"), num(1));
  EXPECT_EQ(game.level_up_menu.request->point_count, 0);
  EXPECT_EQ(call("showperkmenu", {n(4)}), num(1));
  EXPECT_EQ(game.level_up_menu.request->point_count, 4);
  // Without a perk the player could take there is no perk menu.
  game.player.perks[OFFERED_PERK] = 1;
  EXPECT_EQ(call("showperkmenu", {n(4)}), num(0));
}

// Most rows expect the state from before the call, so each row is checked by the one after it. The
// rows have to run in this order.
TEST_F(ShowOffLevelUpTest, SwitchesAndRequestsAnswerTheirPreviousState) {
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    double answer;
  };
  const std::vector<Case> cases{
      {"setprojectiletracerchanceoverride", {}, -1},
      {"setprojectiletracerchanceoverride", {n(1)}, -1},
      {"setprojectiletracerchanceoverride", {n(0.5)}, 1},  // unchanged
      {"setprojectiletracerchanceoverride", {n(-1)}, 1},
      {"setprojectiletracerchanceoverride", {}, -1},
      {"setprojectiletracerchanceoverride", {n(0)}, -1},
      {"setprojectiletracerchanceoverride", {}, 0},
      {"setforcedrawhitscanprojectiles", {n(1)}, 0},
      {"setforcedrawhitscanprojectiles", {n(2)}, 1},
      {"setforcedrawhitscanprojectiles", {n(0)}, 1},
      {"setforcedrawhitscanprojectiles", {}, 0},
      {"showpausemenu", {n(4.9)}, 0},
      {"isplayerlookingaround", {}, 0},
      {"getisactivationpromptshown", {}, 0},
      {"playerisdrinkingplacedwater", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.name, c.args), num(c.answer)) << c.name;
  // 4.9 was cut down to page 4, and the 1 says that one request has been made so far.
  EXPECT_EQ(game.pause_menu_request, (PauseMenuRequest{4, 1}));
  call("showpausemenu", {n(5)});
  // Page 5 is out of range and falls back to 0; the counter still goes up to 2.
  EXPECT_EQ(game.pause_menu_request, (PauseMenuRequest{0, 2}));

  game.looking_around = true;
  EXPECT_EQ(call("isplayerlookingaround"), num(1));
  // Index 4 is the looking switch. It wins although looking_around is still true.
  game.player.controls_disabled[4] = true;  // the looking switch
  EXPECT_EQ(call("isplayerlookingaround"), num(0));
  game.crosshair_ref = sample::ROCK_REF;
  EXPECT_EQ(call("getisactivationpromptshown"), num(1));
  // The rock is still under the crosshair, so the open menu alone hides the prompt.
  game.menu = BARTER_MENU;
  EXPECT_EQ(call("getisactivationpromptshown"), num(0));
  game.time = 100;
  // Half a unit ago counts as drinking. The later value of 99 is exactly 1 away, the first
  // distance that no longer counts.
  game.last_drink_time = 99.5;
  EXPECT_EQ(call("playerisdrinkingplacedwater"), num(1));
  game.last_drink_time = 99;
  EXPECT_EQ(call("playerisdrinkingplacedwater"), num(0));
}

// Three tables share this test. Explosion and projectile entries are written straight into the
// game, since no command here makes them; highlights are added by the command itself.
TEST_F(ShowOffLevelUpTest, ExplosionProjectileAndHighlightTables) {
  // Ids for references that exist in the tables only, which is enough because these commands look
  // at nothing else.
  constexpr FormId BLAST = 0xFF000010, BOLT = 0xFF000011;
  EXPECT_EQ(call("setexplosionrefradius", {n(5)}, BLAST), num(0));  // no entry: none is made
  // The refused call must not have made an entry as a side effect.
  EXPECT_TRUE(game.explosion_refs.empty());
  EXPECT_EQ(call("getexplosionrefradius", {}, BLAST), num(-1));
  EXPECT_EQ(call("getexplosionrefsource", {}, BLAST), CommandResult{ScriptValue::ref(0)});
  game.explosion_refs[BLAST] = ExplosionRef{sample::RAIDER_REF, 100};
  EXPECT_EQ(call("getexplosionrefradius", {}, BLAST), num(100));
  EXPECT_EQ(call("getexplosionrefsource", {}, BLAST), CommandResult{ScriptValue::ref(sample::RAIDER_REF)});
  // A negative radius is stored as 0, which the next line reads back.
  EXPECT_EQ(call("setexplosionrefradius", {n(-3)}, BLAST), num(1));
  EXPECT_EQ(call("getexplosionrefradius", {}, BLAST), num(0));
  EXPECT_EQ(call("setexplosionrefradius", {n(12.5)}, BLAST), num(1));
  EXPECT_EQ(call("getexplosionrefradius", {}, BLAST), num(12.5));
  // Text names no form, so the raider is removed as the source, and the call still succeeds.
  EXPECT_EQ(call("setexplosionrefsource", {ScriptValue::str("x")}, BLAST), num(1));
  EXPECT_EQ(game.explosion_refs.at(BLAST).source, std::nullopt);
  EXPECT_EQ(call("setexplosionrefsource", {n(sample::RAIDER_REF)}), num(0));  // no receiver

  EXPECT_EQ(call("getprojectilerefisstuck", {}, BOLT), num(0));
  // The projectile is known but has no impact, which has to answer the same as an unknown one.
  game.projectile_impacts[BOLT] = std::nullopt;
  EXPECT_EQ(call("getprojectilerefisstuck", {}, BOLT), num(0));
  game.projectile_impacts[BOLT] = sample::ROCK_REF;
  EXPECT_EQ(call("getprojectilerefisstuck", {}, BOLT), num(1));

  EXPECT_EQ(call("highlightadditionalreferencealt"), num(0));
  // The second argument of 0 adds the rock without making it the latest. The next call, without
  // arguments, does that.
  EXPECT_EQ(call("highlightadditionalreferencealt", {n(1), n(0)}, sample::ROCK_REF), num(1));
  EXPECT_EQ(call("highlightadditionalreferencealt", {}, sample::ROCK_REF), num(1));
  EXPECT_EQ(game.last_highlighted_ref, sample::ROCK_REF);
  set_value(SETTLER_REF, 48, 1);  // Invisibility: kept out unless the first argument is 0
  EXPECT_EQ(call("highlightadditionalreferencealt", {}, SETTLER_REF), num(0));
  // The first 0 lets the hidden settler in, and the second keeps the rock as the latest one, as
  // checked below.
  EXPECT_EQ(call("highlightadditionalreferencealt", {n(0), n(0)}, SETTLER_REF), num(1));
  // The rock was highlighted twice but is listed once, in first place.
  EXPECT_EQ(game.highlighted_refs, (std::vector<FormId>{sample::ROCK_REF, SETTLER_REF}));
  EXPECT_EQ(game.last_highlighted_ref, sample::ROCK_REF);
}

// Checks that the items leave one inventory and arrive in the other, and that a call which cannot
// be carried out moves nothing.
TEST_F(ShowOffLevelUpTest, AllItemsGoToTheTargetOrAnError) {
  ASSERT_TRUE(sim::add_item_plain(game.sim, PLAYER_REF, sample::STIMPAK, 3, {}));
  // Counts are read and not assumed, because the sample world may already have stimpaks in either
  // place.
  const std::int32_t carried = sim::item_count(game.sim, PLAYER_REF, sample::STIMPAK).value();
  EXPECT_EQ(call("removeallitemsshowoff", {n(0), n(-1), ScriptValue::ref(sample::CHEST_REF)}), num(0));  // no receiver
  // The call without a receiver must leave the player's items alone, even though its target is
  // valid.
  EXPECT_EQ(sim::item_count(game.sim, PLAYER_REF, sample::STIMPAK).value(), carried);
  const std::int32_t in_chest = sim::item_count(game.sim, sample::CHEST_REF, sample::STIMPAK).value();
  EXPECT_EQ(call("removeallitemsshowoff", {n(0), n(-1), ScriptValue::ref(sample::CHEST_REF)}, PLAYER_REF), num(1));
  EXPECT_EQ(sim::item_count(game.sim, PLAYER_REF, sample::STIMPAK).value(), 0);
  EXPECT_EQ(sim::item_count(game.sim, sample::CHEST_REF, sample::STIMPAK).value(), in_chest + carried);
  // A receiver the world does not know fails with the routine's error.
  const CommandResult failed = call("removeallitemsshowoff", {}, testing::actors_sample::GHOST_REF);
  // A failure, not a 0: a script can tell an error in the move from a call that had nothing to
  // work on.
  EXPECT_TRUE(std::holds_alternative<CommandResult::Failed>(failed.v));
}

// The settler is the receiver throughout. The dog is its foe, and the raider is an ally because it
// fights that same dog.
TEST_F(ShowOffLevelUpTest, CombatActorsCountByTheirSideOfTheFight) {
  using testing::actors_sample::DOG_REF;
  game.loaded_cells.insert(sample::CELL);
  // The settler and the raider fight the dog; the dog fights the settler.
  for (auto [actor, target] : {std::pair{SETTLER_REF, DOG_REF}, {sample::RAIDER_REF, DOG_REF}, {DOG_REF, SETTLER_REF}}) {
    // An actor needs both to be marked as fighting and to have the other among its targets.
    game.fighting.insert(actor);
    game.awareness[actor].targets[target] = DetectionTarget{};
  }
  struct Case {
    // In order: the range, where 0 means no limit, and the flags.
    std::vector<ScriptValue> args;
    double count;
  };
  const std::vector<Case> cases{
      {{}, 2},               // flags 3: the ally and the foe
      {{n(0), n(2)}, 1},     // the foe
      {{n(0), n(1)}, 1},     // the ally
      {{n(0), n(NAN)}, 2},
      {{n(0), n(8 + 2)}, 0},  // no pair state 2 with the dog
      {{n(500), n(3)}, 2},    // everyone stands at the same spot
  };
  // All of them stand at one spot, so the range of 500 in the last row leaves nobody out.
  for (const Case& c : cases) EXPECT_EQ(call("getnumcombatactorsfromactor", c.args, SETTLER_REF), num(c.count));
  // Past the range of 500. The raider stays counted, since its own distance matters and not that
  // of the dog it fights.
  sim::ref_mut(game.sim, DOG_REF).value()->pos = {1000, 0, 0};
  EXPECT_EQ(call("getnumcombatactorsfromactor", {n(500), n(3)}, SETTLER_REF), num(1));  // the dog is too far
  sim::ref_mut(game.sim, DOG_REF).value()->pos = {NAN, 0, 0};
  EXPECT_EQ(call("getnumcombatactorsfromactor", {n(500), n(3)}, SETTLER_REF), num(1));  // nor near at no position
  // Back to a real position, so that the next call, which has no range limit, finds both again.
  sim::ref_mut(game.sim, DOG_REF).value()->pos = {1000, 0, 0};
  EXPECT_EQ(call("getnumcombatactorsfromactor", {n(0), n(3)}, SETTLER_REF), num(2));
  // With the settler first in the pair, the dog now passes flag 8, where the same call gave 0 in
  // the table above.
  game.pair_states[FormPair{SETTLER_REF, DOG_REF}].state = 2;
  EXPECT_EQ(call("getnumcombatactorsfromactor", {n(0), n(8 + 2)}, SETTLER_REF), num(1));
  // The flags become 4 + 2, so the dog is still wanted as a foe but dropped for being hidden.
  set_value(DOG_REF, 48, 1);  // invisible: left out by flag 4
  EXPECT_EQ(call("getnumcombatactorsfromactor", {n(0), n(4 + 2)}, SETTLER_REF), num(0));
  // A teammate is left out before its side is looked at, so the last ally goes too.
  actor_entry_mut(game, sample::RAIDER_REF).teammate = true;
  EXPECT_EQ(call("getnumcombatactorsfromactor", {n(0), n(1)}, SETTLER_REF), num(0));
  EXPECT_EQ(call("getnumcombatactorsfromactor"), num(0));
}

// Starts with nothing loaded and adds one condition at a time, so each change of answer has one
// cause.
TEST_F(ShowOffLevelUpTest, VatsTargetsAreEnabledActorsInLoadedCells) {
  EXPECT_EQ(call("getvatstargetable", {}, PLAYER_REF), num(0));  // the world does not know the player yet
  // Asking for a changeable state brings the player into the world, and that alone turns the
  // answer to 1. No cell has been loaded yet.
  ASSERT_TRUE(sim::ref_mut(game.sim, PLAYER_REF));
  EXPECT_EQ(call("getvatstargetable", {}, PLAYER_REF), num(1));
  EXPECT_EQ(call("getvatstargetable", {}, SETTLER_REF), num(0));  // its cell is not loaded
  game.loaded_cells.insert(sample::CELL);
  EXPECT_EQ(call("getvatstargetable", {}, SETTLER_REF), num(1));
  actor_entry_mut(game, SETTLER_REF).teammate = true;
  EXPECT_EQ(call("getvatstargetable", {}, SETTLER_REF), num(0));
  // The raider is switched off after the cell has been loaded, so the cell is not what refuses it.
  ASSERT_TRUE(sim::set_enabled(game.sim, sample::RAIDER_REF, false));
  EXPECT_EQ(call("getvatstargetable", {}, sample::RAIDER_REF), num(0));
  // The rock is enabled but no actor, so it is judged by the rule for objects and fails there.
  EXPECT_EQ(call("getvatstargetable", {}, sample::ROCK_REF), num(0));  // no destruction data
  EXPECT_EQ(call("getvatstargetable", {}, testing::actors_sample::GHOST_REF), num(0));
  EXPECT_EQ(call("getvatstargetable"), num(0));
}

// Checks where the object lands, how many there are and in what condition, along a ray whose end
// is easy to work out by hand.
TEST_F(ShowOffLevelUpTest, PlacementAtTheReticleClampsTheDistance) {
  const ScriptValue rock = ScriptValue::ref(sample::ROCK);
  EXPECT_EQ(call("placeatreticlealt", {rock}), CommandResult{ScriptValue::ref(0)});  // no aim ray
  // Turns the answer into a copy of the new reference's state, or nothing for reference 0. A copy
  // stays usable when later calls add more references.
  const auto placed = [&](std::vector<ScriptValue> args) -> std::optional<sim::RefState> {
    const CommandResult r = call("placeatreticlealt", std::move(args));
    const ScriptValue::Ref* ref = std::get<ScriptValue>(r.v).as_ref();
    if (!ref || ref->id == 0) return std::nullopt;
    return *game.sim.live_ref(ref->id);
  };
  // The arguments follow the base form: count, minimum distance, maximum distance. The ray starts
  // at x = 10, so each expected x is 10 plus the distance.
  struct Case {
    std::optional<float> hit;
    std::vector<ScriptValue> args;  // after the base form
    float x;                        // the ray runs along x from 10
  };
  const std::vector<Case> cases{
      {100, {}, 110},
      {std::nullopt, {n(1), n(0), n(300)}, 310},   // no hit: as far as the maximum
      {100, {n(1), n(200), n(300)}, 210},          // raised to the minimum
      {100, {n(1), n(0), n(-10)}, 10},             // a negative maximum: the origin
      {100, {n(1), n(500), n(300)}, 310},          // the minimum never passes the maximum
      {std::nullopt, {n(1), n(NAN), n(NAN)}, 50010},  // NaN distances count as not given
      {std::nullopt, {n(1), n(20), n(NAN)}, 50010},
      {50, {n(1), n(NAN), n(40)}, 50},
  };
  for (const Case& c : cases) {
    // With no hit and both distances NaN, the default maximum of 50000 is used, which puts the
    // object at 50010.
    game.aim_ray = AimRay{{10, 0, 5}, {1, 0, 0}, c.hit};
    std::vector<ScriptValue> args{rock};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::optional<sim::RefState> ref = placed(args);
    // Stops the test here, since the lines below read through the result.
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->pos, (sim::Vec3{c.x, 0, 5})) << c.x;
    EXPECT_EQ(ref->rot, (sim::Vec3{0, 0, 0}));
  }
  game.aim_ray = AimRay{{0, 0, 0}, {0, 1, 0}, 10};
  // None of these counts is usable, and each still places one rock.
  for (double count : {0.0, -3.0, double(NAN)}) EXPECT_EQ(placed({rock, n(count)})->count, 1) << count;
  // Four stimpaks come as a single reference that holds a stack of 4.
  EXPECT_EQ(placed({ScriptValue::ref(sample::STIMPAK), n(4)})->count, 4);  // an item: one reference of 4
  EXPECT_EQ(placed({rock, n(1), n(0), n(100), n(250)})->extra.condition, 1.0f);
  // 30 per cent is stored as 0.3. The lines around it show the cap at 1 and that -1 leaves the
  // condition unset.
  EXPECT_EQ(placed({rock, n(1), n(0), n(100), n(30)})->extra.condition, 0.3f);
  EXPECT_EQ(placed({rock, n(1), n(0), n(100), n(-1)})->extra.condition, std::nullopt);
  // More references of a base that does not stack than one call places.
  EXPECT_EQ(call("placeatreticlealt", {rock, n(70000)}), CommandResult{ScriptValue::ref(0)});
  // Text names no base form, so nothing is placed.
  EXPECT_EQ(call("placeatreticlealt", {ScriptValue::str("rock")}), CommandResult{ScriptValue::ref(0)});
}

// Inside a script's run each reference placed costs a step of its budget,
// as the game's own placing does: a count the run cannot pay for places
// none; an item stacked into one reference costs one.
TEST_F(ShowOffLevelUpTest, PlacementAtTheReticlePaysTheRunsBudget) {
  game.aim_ray = AimRay{{0, 0, 0}, {0, 1, 0}, 10};
  game.config.step_limit = 2000;
  // A depth above 0 makes the game act as if a script were running, which is when steps are
  // counted against the limit.
  game.nest_depth = 1;
  game.run_steps = 0;
  // New references take their ids from this counter, so the difference from the first value tells
  // how many were made.
  const FormId first = game.sim.next_dynamic;
  const auto placed = [&] { return game.sim.next_dynamic - first; };
  EXPECT_NE(call("placeatreticlealt", {ScriptValue::ref(sample::ROCK), n(300)}), CommandResult{ScriptValue::ref(0)});
  EXPECT_EQ(placed(), 300u);
  const std::uint64_t after_rocks = game.run_steps;
  // At least one step for each of the 300 rocks; the bound is left open upwards for other steps of
  // the same call.
  EXPECT_GE(after_rocks, 300u);
  EXPECT_NE(call("placeatreticlealt", {ScriptValue::ref(sample::STIMPAK), n(5000)}),
            CommandResult{ScriptValue::ref(0)});
  // 5000 stimpaks add one reference, and the step check below shows that they were not paid for
  // one by one.
  EXPECT_EQ(placed(), 301u);
  EXPECT_LT(game.run_steps, after_rocks + 100);
  // 3000 is more than the whole limit of 2000, so no rock at all is placed.
  EXPECT_EQ(call("placeatreticlealt", {ScriptValue::ref(sample::ROCK), n(3000)}), CommandResult{ScriptValue::ref(0)});
  EXPECT_EQ(placed(), 301u);
  // The call that could not pay leaves the run at its limit, not at the number it had before.
  EXPECT_EQ(game.run_steps, 2000u);
  game.nest_depth = 0;
}

// Checks which of two stored factors wins for an item the player sells.
TEST_F(ShowOffLevelUpTest, BarterCommandsFactorsComeBeforeTheMenus) {
  game.forms.item_values[sample::PISTOL] = 100;
  game.menu = BARTER_MENU;
  game.temp_inventory_refs.push_back({PLAYER_REF, sample::PISTOL});  // sold by the player
  sim::ItemExtra stack;
  stack.condition = 1.0f;
  ASSERT_TRUE(sim::add_item_plain(game.sim, PLAYER_REF, sample::PISTOL, 1, stack));
  const double full = 100 * std::pow(10.0, 1.5) * double(0.0316f);
  // The entries are the buying and the selling factor. The player sells, so 0.5 is used and about
  // 50 expected; taking the wrong side would give 200.
  game.barter_factors = std::array<double, 2>{2.0, 0.5};
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, TEMP_INVENTORY_REF_FIRST), num(std::round(full * 0.5)));
  // Only the selling side is set. It replaces the menu's 0.5 and is not multiplied with it: 99.93
  // times 0.25 rounds to 25.
  game.barter_factor_overrides[1] = 0.25;
  EXPECT_EQ(call("getcalculateditemvalue", {n(1)}, TEMP_INVENTORY_REF_FIRST), num(std::round(full * 0.25)));
}

}  // namespace
}  // namespace ziz::game
