/*
 * Checks the weapon condition functions on a sample world where the player holds one pistol. Most
 * cases are table rows that the fixture's run turns into a new game, a console script and a
 * comparison of result, errors and stacks. The NaN and clone tests build their game by hand,
 * because they need an argument or a weapon that the rows cannot describe.
 */
#include "ziz/game/actors/weapon_condition.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "ziz/base/actor_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId GUNS_LIST = 0x6810;  // FLST holding the pistol

// The index of a name in ACTOR_VALUE_NAMES is its code. An unknown name gives 0xFFFF instead of
// stopping the test.
std::uint16_t code_named(std::string_view name) {
  for (std::size_t i = 0; i < ACTOR_VALUE_NAMES.size(); ++i)
    if (ACTOR_VALUE_NAMES[i] == name) return static_cast<std::uint16_t>(i);
  return 0xFFFF;
}

// Holds the parts from which each game is built. GoogleTest makes a new fixture for each test, so
// changes to the parts last through one test's rows but do not reach the next test.
class WeaponCondition : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  WeaponCondition() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(sample::PISTOL_REF, "PistolRef", "REFR");
    parts.name(GUNS_LIST, "Guns_List", "FLST");
    parts.data.form_lists.insert_or_assign(GUNS_LIST, snap::IdList{sample::PISTOL});
    // IsWeaponSkillType compares against this entry, so the pistol answers to Guns and to no other
    // skill.
    parts.data.weapon_skills.insert_or_assign(sample::PISTOL, code_named("Guns"));
    for (const char* f : {"ModWeaponHealthPerc", "SetWeaponHealthPerc"}) parts.declare(f, {"Float"});
    parts.declare("IsWeaponInList", {"form"});
    parts.declare("IsWeaponSkillType", {"actor_value"});
  }

  // One row: the script, the pistol's condition before it, and what must hold afterwards. Fields
  // left out expect a result of 0 and no errors, and leave the stacks unchecked.
  struct Case {
    const char* source;
    std::optional<float> start;  // the player's pistol's condition
    float result = 0;
    std::vector<std::optional<float>> after = {};  // the player's pistol stacks; none: not looked at
    std::vector<std::string> errors = {};
    std::optional<std::int32_t> base_health = {};
  };
  void run(const Case& c) {
    SCOPED_TRACE(c.source);
    // Must be written before the game is built from the parts. It also stays for the later rows of
    // the same test, so rows that rely on the sample's own health belong ahead of those that set
    // one.
    if (c.base_health)
      std::get<snap::BaseItem>(parts.sim.bases.at(sample::PISTOL).data).health = *c.base_health;
    testing::DataGame g(parts);
    sim::ItemExtra stack;
    stack.condition = c.start;
    // The player gets the pistol in every row, even where the script asks about another reference.
    ASSERT_TRUE(sim::add_item_plain(g.game.sim, PLAYER_REF, sample::PISTOL, 1, stack));
    ASSERT_TRUE(sim::equip_item(g.game.sim, PLAYER_REF, sample::PISTOL, {}, false));
    const testing::ScriptOutcome out = testing::run_console(g.game, c.source);
    // A function that fails does not fail the script here: "no weapon equipped" is expected in
    // function_errors, while out.error must stay empty.
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_EQ(out.function_errors, c.errors);
    EXPECT_EQ(out.result, c.result);
    if (!c.after.empty()) {
      std::vector<std::optional<float>> conditions;
      for (const auto& s : (*sim::inventory_mut(g.game.sim, PLAYER_REF))->items.at(sample::PISTOL)) {
        EXPECT_TRUE(s.extra.equipped);
        conditions.push_back(s.extra.condition);
      }
      // Comparing whole lists also checks the number of stacks, so a change that split or dropped
      // one would show.
      EXPECT_EQ(conditions, c.after);
    }
  }
};

TEST_F(WeaponCondition, ReadAndChangeInPercent) {
  // Conditions are compared exactly, so expected values are written with the same float arithmetic
  // as the code: 1.0f + -30.0f / 100.0f, not 0.7f.
  const Case cases[] = {
      {"set ActorsResult to player.GetWeaponHealthPerc", 0.25f, 25},
      {"set ActorsResult to player.GetWeaponHealthPerc", std::nullopt, 100},
      {"set ActorsResult to SettlerRef.GetWeaponHealthPerc", 0.25f, 100},  // no weapon
      {"player.ModWeaponHealthPerc -30", std::nullopt, 0, {1.0f + -30.0f / 100.0f}},
      {"player.ModWeaponHealthPerc 50", 0.8f, 0, {std::nullopt}},  // full health again
      {"player.ModWeaponHealthPerc -500", 0.8f, 0, {0.0f}},
      {"player.SetWeaponHealthPerc 50", std::nullopt, 0, {0.5f}},
      {"player.SetWeaponHealthPerc 100", 0.5f, 0, {199.0f / 200.0f}, {}, 200},  // capped below full
      {"player.SetWeaponHealthPerc 100", 0.5f, 0, {0.9983f}, {}, 1},
      {"SettlerRef.ModWeaponHealthPerc 5", std::nullopt, 0, {}, {"no weapon equipped"}},
      {"SettlerRef.SetWeaponHealthPerc 5", std::nullopt, 0, {}, {"no weapon equipped"}},
  };
  for (const Case& c : cases) run(c);
}

// A NaN change leaves the condition as it was, as a NaN change of an actor
// value does, rather than breaking the weapon.
TEST_F(WeaponCondition, ANaNChangeChangesNothing) {
  testing::DataGame g(parts);
  sim::ItemExtra stack;
  stack.condition = 0.8f;
  ASSERT_TRUE(sim::add_item_plain(g.game.sim, PLAYER_REF, sample::PISTOL, 1, stack));
  ASSERT_TRUE(sim::equip_item(g.game.sim, PLAYER_REF, sample::PISTOL, {}, false));
  // Calls the function directly, which lets the test pass a NaN as the argument without a script
  // expression that yields one.
  const testing::CallOutcome out =
      testing::call_function(g.game, "ModWeaponHealthPerc", {testing::num_arg(std::nan(""))}, PLAYER_REF);
  EXPECT_EQ(out.error, std::nullopt);
  EXPECT_EQ(out.value, CallValue::num(0));
  const auto& stacks = (*sim::inventory_mut(g.game.sim, PLAYER_REF))->items.at(sample::PISTOL);
  // Stops the test unless there is exactly one stack, since the lines below index the first.
  ASSERT_EQ(stacks.size(), 1u);
  EXPECT_EQ(stacks[0].extra.condition, 0.8f);
  EXPECT_TRUE(stacks[0].extra.equipped);
}

// A weapon cloned during play answers for its condition as the weapon it
// copies does.
TEST_F(WeaponCondition, AClonedWeaponReadsItsCondition) {
  testing::DataGame g(parts);
  constexpr FormId CLONE = 0xFE000001;
  // The clone is made known to both the game and the simulation before any item of it is added.
  g.game.instance_parents.insert_or_assign(CLONE, sample::PISTOL);
  ASSERT_TRUE(sim::add_clone_alias(g.game.sim, CLONE, sample::PISTOL));
  sim::ItemExtra stack;
  stack.condition = 0.25f;
  // The stack is filed under the clone's own id, so the getter has to accept that id as a weapon
  // to reach the 0.25.
  ASSERT_TRUE(sim::add_item_plain(g.game.sim, PLAYER_REF, CLONE, 1, stack));
  ASSERT_TRUE(sim::equip_item(g.game.sim, PLAYER_REF, CLONE, {}, false));
  const testing::CallOutcome out = testing::call_function(g.game, "GetWeaponHealthPerc", {}, PLAYER_REF);
  EXPECT_EQ(out.error, std::nullopt);
  EXPECT_EQ(out.value, CallValue::num(25));
}

// The settler rows show that having no weapon is a plain 0, with no error. PistolRef is a weapon
// and not a wielder, so its 1 comes from its own base.
TEST_F(WeaponCondition, WeaponTests) {
  const Case cases[] = {
      {"set ActorsResult to player.IsWeaponInList Guns_List", std::nullopt, 1},
      {"set ActorsResult to SettlerRef.IsWeaponInList Guns_List", std::nullopt, 0},
      {"set ActorsResult to player.IsWeaponSkillType Guns", std::nullopt, 1},
      {"set ActorsResult to player.IsWeaponSkillType Sneak", std::nullopt, 0},
      {"set ActorsResult to PistolRef.IsWeaponSkillType Guns", std::nullopt, 1},  // the weapon reference itself
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
