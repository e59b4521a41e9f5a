/*
 * Drives the module's commands by name against a small sample game and checks both their answers
 * and the state they leave behind. A fixture builds the records, maps two clones to their source
 * forms and sends calls straight to the module's dispatcher. Many checks run a command and then
 * look into the shared One111State or the field edits, so a refused call must show a 0 answer and
 * unchanged state. Within a test the order of calls matters, since later expectations build on
 * vectors, records and inventories filled by earlier ones.
 */
#include "ziz/game/extender/nvse_one111/one111.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

const double NaN = std::numeric_limits<double>::quiet_NaN();
// The clone ids have no records of their own; SetUp ties each one to a source form, and commands
// must go through that link.
constexpr FormId WEAPON_CLONE = 0xFE000001, SHADER = 0x9100, AMMO = 0x9200, AMMO_EFFECT = 0x9201,
                 AMMO_EFFECT_2 = 0x9202, BOOTS = 0x9300, SHIELD_CLONE = 0xFE000002;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// The ammo lists its two effects as multiply first and add second, an order the ammo-effect test
// depends on. HAT and BOOTS carry different DR and DT, so a total shows which pieces were counted.
testing::DataParts parts() {
  testing::DataParts p;
  p.set_type(PISTOL, "WEAP");
  p.add_record(HAT, "ARMO", {{"DNAM", R"({"dr":10,"dt":4})"}});
  p.add_record(BOOTS, "ARMO", {{"DNAM", R"({"dr":6,"dt":2})"}});
  p.set_type(SHADER, "EFSH");
  p.add_record(AMMO, "AMMO", {{"RCIL", "\"0x00009201\""}, {"RCIL", "\"0x00009202\""}});
  p.add_record(AMMO_EFFECT, "AMEF", {{"DATA", R"({"type":"damage mod","operation":"multiply","value":2})"}});
  p.add_record(AMMO_EFFECT_2, "AMEF", {{"DATA", R"({"type":"damage mod","operation":"add","value":3})"}});
  return p;
}

class One111 : public ::testing::Test {
 protected:
  testing::DataGame g{parts()};
  Game& game = g.game;
  void SetUp() override {
    game.instance_parents[WEAPON_CLONE] = PISTOL;
    game.instance_parents[SHIELD_CLONE] = BOOTS;
  }
  // Without a receiver the call carries a false flag, id 0 and an empty optional together, so a
  // command can tell "no receiver" from a real reference.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> receiver = std::nullopt) {
    return nvse_one111_commands(
        game, DispatchCall{CommandContext{}, name, receiver.has_value(), receiver.value_or(0), receiver, args});
  }
  // The raider holds one `weapon`, equipped.
  void equip_raider(FormId weapon) {
    auto inv = sim::inventory_mut(game.sim, RAIDER_REF);
    ASSERT_TRUE(inv);
    sim::ItemExtra held;
    held.equipped = true;
    sim::insert_items(**inv, weapon, 1, held);
    // The stack was put in directly, so the index of equipped items is brought in line by hand
    // before anything asks for the equipped weapon.
    sim::sync_equipped_index(**inv, weapon);
  }
  // Looks up with find, so asking never creates a vector: nullptr means the key was never written,
  // while an emptied vector still gives a pointer.
  const WeaponVector* vector(FormId weapon, std::uint8_t index) {
    const auto& v = one111_state(game).weapon_vectors;
    auto it = v.find({weapon, index});
    return it == v.end() ? nullptr : &it->second;
  }
};

// The same calls run twice, first with no calculation under way and then with a filled record, so
// each row holds both answers.
TEST_F(One111, DamageCalcRecordSlots) {
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    CommandResult absent, present;
  };
  // Row order matters: slot 3 is read as empty before a later row writes 4 into it. The
  // additional-number getter answers 0 without a record, but gives the large negative number for a
  // bad index once a record exists.
  const std::vector<Case> cases = {
      {"getondamagecalcnumb", {n(2)}, num(-2147483648.0), num(7.5)},
      {"getondamagecalcnumb", {n(3)}, num(-2147483648.0), num(-2147483648.0)},  // an empty slot
      {"getondamagecalcnumb", {n(10)}, num(-2147483648.0), num(-2147483648.0)},
      {"getondamagecalcnumb", {s("2")}, num(-2147483648.0), num(-2147483648.0)},
      {"getondamagecalcref", {n(1)}, ref(0), ref(0x44)},
      {"getondamagecalcref", {n(4)}, ref(0), ref(0)},
      {"getondamagecalcadditionalnumb", {n(5)}, num(0), num(1.25)},
      {"getondamagecalcadditionalnumb", {n(6)}, num(0), num(-2147483648.0)},
      {"getondamagecalcflag", {}, num(-1), num(9)},
      {"setondamagecalcnumb", {n(3), n(4)}, num(0), num(1)},
      {"setondamagecalcnumb", {n(10), n(4)}, num(0), num(0)},
      {"setondamagecalcnumb", {}, num(0), num(0)},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args), c.absent) << c.name;
  DamageCalcRecord rec;
  rec.numbers[2] = 7.5;
  rec.references[1] = 0x44;
  rec.additional_numbers[5] = 1.25;
  rec.flag = 9;
  one111_state(game).damage_calc = rec;
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args), c.present) << c.name;
  EXPECT_EQ(run("getondamagecalcnumb", {n(3)}), num(4));  // written above, never created
  // A NaN index lands in slot 0 and the missing value counts as 0, so the slot goes from empty to
  // holding 0.0.
  EXPECT_EQ(run("setondamagecalcnumb", {n(NaN)}), num(1));
  EXPECT_EQ(one111_state(game).damage_calc->numbers[0], 0.0);
}

// Points closer than 1e-6 count as the same point, so a vector never holds two that nearly
// coincide.
TEST_F(One111, WeaponVectorsKeepOneValueWithinTolerance) {
  EXPECT_EQ(run("setweapadditionalvectorvalue", {r(PISTOL), n(0), n(0.5), n(2)}), num(1));
  EXPECT_EQ(run("setweapadditionalvectorvalue", {r(PISTOL), n(0), n(0.5), n(3)}), num(1));
  ASSERT_NE(vector(PISTOL, 0), nullptr);
  EXPECT_EQ(*vector(PISTOL, 0), (WeaponVector{{0.5, 3}}));
  // 0.5000005 is 5e-7 away from 0.5, inside the tolerance. The write replaces the old point's
  // value as well as its scale, where adding a second point would leave two entries.
  EXPECT_EQ(run("setweapadditionalvectorvalue", {r(PISTOL), n(0), n(0.5000005), n(4)}), num(1));
  EXPECT_EQ(*vector(PISTOL, 0), (WeaponVector{{0.5000005, 4}}));
  // A clone is edited under the weapon it was cloned from.
  EXPECT_EQ(run("setweapadditionalvectorvalue", {r(WEAPON_CLONE), n(0), n(0.1), n(1)}), num(1));
  EXPECT_EQ(*vector(PISTOL, 0), (WeaponVector{{0.1, 1}, {0.5000005, 4}}));
  // Reading uses the tolerance too: asking for 0.5 finds the point stored at 0.5000005.
  EXPECT_EQ(run("getweapadditionalvectorvalue", {r(PISTOL), n(0), n(0.5)}), num(4));

  // Refused writes change nothing.
  for (const std::vector<ScriptValue>& bad : std::vector<std::vector<ScriptValue>>{
           {r(PISTOL), n(7), n(0.2), n(1)},
           {r(PISTOL), n(0.5), n(0.2), n(1)},
           {r(PISTOL), n(0), n(1.5), n(1)},
           {r(PISTOL), n(0), n(NaN), n(1)},
           {r(PISTOL), n(0), n(0.2), n(-1)},
           {r(PISTOL), n(0), n(0.2)},
           {r(HAT), n(0), n(0.2), n(1)},
           {r(PISTOL), s("0"), n(0.2), n(1)}}) {
    // The rows refuse, in order: an index out of range, a fractional index, a value above 1, a NaN
    // value, a negative scale, a missing scale, a form that is no weapon, and an index given as a
    // string.
    EXPECT_EQ(run("setweapadditionalvectorvalue", bad), num(0));
  }
  EXPECT_EQ(vector(PISTOL, 0)->size(), 2u);
  // A refused write must not leave an empty vector behind for the hat either.
  EXPECT_EQ(vector(HAT, 0), nullptr);
}

// A script fills a vector point by point, in rising or falling order; each
// point costs about the same however many the vector already holds.
TEST_F(One111, FillingAWeaponVectorPointByPointStaysLinear) {
  // Clears the vectors first, so each timing starts from nothing. Values are point / points and
  // stay in [0, 1), the range the command accepts.
  const auto fill_time = [&](int points, bool falling) {
    one111_state(game).weapon_vectors.clear();
    const auto start = ziz::testing::process_cpu_time();
    for (int i = 0; i < points; ++i) {
      const int point = falling ? points - 1 - i : i;
      const std::vector<ScriptValue> args{r(PISTOL), n(3), n(static_cast<double>(point) / points), n(point)};
      EXPECT_EQ(call_function_by_name(game, CommandContext{}, "setweapadditionalvectorvalue", false, 0, args), num(1));
    }
    const auto spent = ziz::testing::process_cpu_time() - start;
    // Even at 64000 points the spacing is about 1.56e-5, well over the 1e-6 tolerance, so no two
    // points merge and the count must match exactly.
    EXPECT_EQ(vector(PISTOL, 3)->size(), static_cast<std::size_t>(points));
    return spent;
  };
  for (const bool falling : {false, true}) {
    const auto small = fill_time(4000, falling);
    const auto large = fill_time(64000, falling);
    // The large fill has 16 times the points. Linear work takes about 16 times as long and
    // quadratic work about 256 times, so a bound of 64 tells them apart with room for noise.
    EXPECT_LT(large, 64 * ziz::testing::at_least_a_tick(small)) << falling;
  }
  // Leaves a vector of 32000 points, filled in falling order, for the checks below.
  fill_time(32000, true);
  // A point below them all and one within the tolerance of a point.
  const std::vector<ScriptValue> below{r(PISTOL), n(3), n(-0.0), n(7)};
  // Point 3 lies at 9.375e-5 and moves up by 5e-7. Point 4 lies at 1.25e-4, so the moved point
  // keeps its place in the order.
  const std::vector<ScriptValue> near_third{r(PISTOL), n(3), n(3.0 / 32000 + 5e-7), n(9)};
  EXPECT_EQ(call_function_by_name(game, CommandContext{}, "setweapadditionalvectorvalue", false, 0, below), num(1));
  EXPECT_EQ(call_function_by_name(game, CommandContext{}, "setweapadditionalvectorvalue", false, 0, near_third),
            num(1));
  const WeaponVector& v = *vector(PISTOL, 3);
  ASSERT_EQ(v.size(), 32000u);
  EXPECT_TRUE(std::ranges::is_sorted(v));
  EXPECT_EQ(v.begin()->second, 7);
  EXPECT_EQ(*std::next(v.begin(), 3), (std::pair<const double, double>{3.0 / 32000 + 5e-7, 9}));
  // Each point was stored with its own number as the scale, so asking exactly at point 5 must give
  // 5, with no drift from its neighbours.
  EXPECT_EQ(run("getweapadditionalvectorvaluescale", {r(PISTOL), n(3), n(5.0 / 32000)}), num(5));
}

TEST_F(One111, WeaponVectorScaleInterpolates) {
  // The higher value goes in first, so the results also show that points are ordered by value and
  // not by insertion.
  run("setweapadditionalvectorvalue", {r(PISTOL), n(1), n(1), n(3)});
  run("setweapadditionalvectorvalue", {r(PISTOL), n(1), n(0), n(1)});
  struct Case {
    double x;
    double scale;
  };
  // Between (0, 1) and (1, 3) the scale at 0.25 is 1 + 0.25 * 2 = 1.5. Below 0 and above 1 the end
  // scales 1 and 3 hold.
  for (const Case c : {Case{0.25, 1.5}, Case{-1, 1}, Case{2, 3}, Case{0, 1}, Case{1, 3}, Case{0.5, 2}})
    EXPECT_EQ(run("getweapadditionalvectorvaluescale", {r(PISTOL), n(1), n(c.x)}), num(c.scale)) << c.x;
  EXPECT_EQ(weapon_vector_scale(game, PISTOL, 1, 0.75), 2.5);
  // This getter wants a stored point and does not interpolate, so 0.25 gives -1 although the scale
  // command answers there.
  EXPECT_EQ(run("getweapadditionalvectorvalue", {r(PISTOL), n(1), n(0.25)}), num(-1));
  EXPECT_EQ(run("getweapadditionalvectorvaluescale", {r(PISTOL)}), num(-1));
  EXPECT_EQ(run("getweapadditionalvectorvaluescale", {r(PISTOL), n(2), n(0.5)}), num(-1));
  // An index past eight bits is answered with -1, as a missing index and a vector without points
  // are.
  EXPECT_EQ(run("getweapadditionalvectorvaluescale", {r(PISTOL), n(256), n(0.5)}), num(-1));

  const CommandResult values = run("getweapadditionalvectorarray", {r(PISTOL), n(1)});
  const script::ArrayEntry* a = script::array_get(game.arrays, std::get<ScriptValue>(values.v).as_array()->id);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->entries.size(), 2u);
  // The array lists the points' values and not their scales, in ascending order.
  EXPECT_EQ(a->entries[0].second, n(0));
  EXPECT_EQ(a->entries[1].second, n(1));

  // 0.5 has an interpolated scale but is no stored point, so there is nothing to delete.
  EXPECT_EQ(run("deleteweapadditionalvectorvalue", {r(PISTOL), n(1), n(0.5)}), num(0));
  EXPECT_EQ(run("deleteweapadditionalvectorvalue", {r(PISTOL), n(1), n(1.000001)}), num(1));  // within 1e-6
  EXPECT_EQ(run("deleteweapadditionalvectorvalue", {r(PISTOL), n(1), n(0)}), num(1));
  // A vector without points yields array id 0 rather than a new empty array.
  EXPECT_EQ(run("getweapadditionalvectorarray", {r(PISTOL), n(1)}), CommandResult{ScriptValue::array(0)});
  EXPECT_NE(vector(PISTOL, 1), nullptr);  // the emptied vector stays
  EXPECT_EQ(run("getweapadditionalvectorvaluescale", {r(PISTOL), n(1), n(0.5)}), num(-1));
  EXPECT_EQ(run("getweapadditionalflag", {r(PISTOL)}), num(-1));
}

TEST_F(One111, RecordFieldEdits) {
  const auto edit = [&](FormId form, std::string_view key) { return game.field_edits.find(form, key); };
  // The edit is filed under the source weapon, so the pistol and its clones share it.
  EXPECT_EQ(run("setweaponitemmodvalue2", {r(WEAPON_CLONE), n(2), n(150)}), num(1));
  ASSERT_NE(edit(PISTOL, "DNAM/value_b_mod2"), nullptr);
  EXPECT_EQ(*edit(PISTOL, "DNAM/value_b_mod2"), n(150));
  // The mod slot must be a whole number; 2.5 is refused rather than cut to 2.
  EXPECT_EQ(run("setweaponitemmodvalue2", {r(PISTOL), n(2.5), n(1)}), num(0));
  EXPECT_EQ(run("setweaponitemmodvalue2", {r(PISTOL), n(4), n(1)}), num(0));
  EXPECT_EQ(run("setweaponitemmodvalue2", {r(HAT), n(1), n(1)}), num(0));
  EXPECT_EQ(run("setweaponitemmodeffectalt", {r(PISTOL), n(3), n(26)}), num(1));
  EXPECT_EQ(*edit(PISTOL, "DNAM/effect_mod3"), n(26));
  // 26 was accepted just above, so 27 is the first effect number past the range.
  EXPECT_EQ(run("setweaponitemmodeffectalt", {r(PISTOL), n(3), n(27)}), num(0));
  EXPECT_EQ(run("setweaponitemmodeffectalt", {r(PISTOL), n(3), n(2.5)}), num(0));

  EXPECT_EQ(run("getweaponscopeeffectshader", {r(PISTOL)}), ref(0));
  // The hat is a real form but no effect shader. The next call shows that a shader may also be
  // given as a plain number holding its form id.
  EXPECT_EQ(run("setweaponscopeeffectshader", {r(PISTOL), r(HAT)}), num(0));
  EXPECT_EQ(run("setweaponscopeeffectshader", {r(PISTOL), n(SHADER)}), num(1));
  EXPECT_EQ(run("getweaponscopeeffectshader", {r(WEAPON_CLONE)}), ref(SHADER));

  EXPECT_EQ(run("setammoeffecttraitnumericalt", {r(AMMO_EFFECT), n(0), n(9)}), num(1));
  EXPECT_EQ(*edit(AMMO_EFFECT, "DATA/type"), n(9));
  // Each trait has its own limits: trait 0 takes up to 9, trait 1 up to 2, and trait 2 takes a
  // negative number but not NaN. Trait 3 is refused.
  EXPECT_EQ(run("setammoeffecttraitnumericalt", {r(AMMO_EFFECT), n(0), n(10)}), num(0));
  EXPECT_EQ(run("setammoeffecttraitnumericalt", {r(AMMO_EFFECT), n(1), n(2)}), num(1));
  EXPECT_EQ(run("setammoeffecttraitnumericalt", {r(AMMO_EFFECT), n(1), n(3)}), num(0));
  EXPECT_EQ(run("setammoeffecttraitnumericalt", {r(AMMO_EFFECT), n(2), n(-0.5)}), num(1));
  EXPECT_EQ(*edit(AMMO_EFFECT, "DATA/value"), n(-0.5));
  EXPECT_EQ(run("setammoeffecttraitnumericalt", {r(AMMO_EFFECT), n(2), n(NaN)}), num(0));
  EXPECT_EQ(run("setammoeffecttraitnumericalt", {r(AMMO_EFFECT), n(3), n(1)}), num(0));
  EXPECT_EQ(run("setammoeffecttraitnumericalt", {r(PISTOL), n(2), n(1)}), num(0));
}

TEST_F(One111, AmmoEffectsApplyInListOrder) {
  // Multiply by 2, then add 3.
  EXPECT_EQ(run("applyammoeffects", {r(AMMO), n(0), n(10)}), num(23));
  // No listed effect has type 1, so the value comes back unchanged. The same holds for a type that
  // is too large, fractional or a string.
  EXPECT_EQ(run("applyammoeffects", {r(AMMO), n(1), n(10)}), num(10));
  EXPECT_EQ(run("applyammoeffects", {r(AMMO), n(300), n(10)}), num(10));
  EXPECT_EQ(run("applyammoeffects", {r(AMMO), n(0.5), n(10)}), num(10));
  EXPECT_EQ(run("applyammoeffects", {r(AMMO), s("0"), n(10)}), num(10));
  // A missing value counts as 0, giving 0 * 2 + 3 = 3. Without a type as well, no effect applies
  // and the answer is 0.
  EXPECT_EQ(run("applyammoeffects", {r(AMMO), n(0)}), num(3));
  EXPECT_EQ(run("applyammoeffects", {r(AMMO)}), num(0));
}

TEST_F(One111, TotalArmourCountsConditionAndFactor) {
  EXPECT_EQ(run("getactortotalarmordr"), num(0));
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 1, sim::AddCondition::set(0.25f)));
  // The world knows no clones: the clone's stack goes straight in.
  auto inv = sim::inventory_mut(game.sim, CHEST_REF);
  ASSERT_TRUE(inv);
  sim::ItemExtra key;
  // At full condition the clone loses nothing whatever the factor, so only the hat's share changes
  // below.
  key.condition = 1.0f;
  sim::insert_items(**inv, SHIELD_CLONE, 1, key);
  // The pistol is there to show that items other than armour add nothing.
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, PISTOL, 1, sim::AddCondition::keep()));
  EXPECT_EQ(run("getactortotalarmordr", {}, CHEST_REF), num(16));  // factor 0: full values
  one111_state(game).armor_condition_factor_override = 2;
  // The hat at 0.25 keeps 1 - 2 * 0.25 of its DR; the clone of the boots reads its source.
  EXPECT_EQ(run("getactortotalarmordr", {}, CHEST_REF), num(10 * 0.5 + 6));
  EXPECT_EQ(run("getactortotalarmordt", {}, CHEST_REF), num(4 * 0.5 + 2));
  // A NaN override takes nothing off, so the total is back at the full 10 + 6.
  one111_state(game).armor_condition_factor_override = NaN;
  EXPECT_EQ(run("getactortotalarmordr", {}, CHEST_REF), num(16));
}

// The total walks the whole inventory: within a run the step budget pays
// for every item form, and a run short of steps gets no total.
TEST_F(One111, TotalArmourIsPaidForByTheRun) {
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 1, sim::AddCondition::set(1.0f)));
  auto inv = sim::inventory_mut(game.sim, CHEST_REF);
  ASSERT_TRUE(inv);
  // These ids have no armour data: they add nothing to the total but still have to be walked and
  // paid for.
  for (FormId i = 0; i < 6400; ++i) sim::insert_items(**inv, 0x90000 + i, 1, sim::ItemExtra{});
  EXPECT_EQ(run("getactortotalarmordr", {}, CHEST_REF), num(10));
  // A nesting depth above 0 puts the call inside a run. The call just before, at depth 0, got its
  // total without a step limit in the way.
  game.nest_depth = 1;
  game.config.step_limit = 50;
  game.run_steps = 0;
  EXPECT_EQ(run("getactortotalarmordr", {}, CHEST_REF), num(0));
  EXPECT_GE(game.run_steps, game.config.step_limit);  // the run ends at its next step
  game.nest_depth = 0;
}

TEST_F(One111, CalculatedSpreadPicksAPart) {
  EXPECT_EQ(run("getcalculatedspreadalt"), num(0));
  EXPECT_EQ(run("getcalculatedspreadalt", {}, ROCK_REF), num(0));  // no weapon: (0, 0)
  equip_raider(PISTOL);
  ASSERT_EQ(has_equipped_weapon(game, RAIDER_REF), PISTOL);
  // The minimum spread is the weapon's vector 2 at its condition.
  run("setweapadditionalvectorvalue", {r(PISTOL), n(2), n(0), n(0.7)});
  const CommandResult spread = run("getcalculatedspreadalt", {n(1)}, RAIDER_REF);
  ASSERT_TRUE(std::get<ScriptValue>(spread.v).is_num());
  const double s1 = std::get<ScriptValue>(spread.v).as_num()->value;
  EXPECT_GE(s1, 0.01);
  // Argument 2 picks the minimum spread and 1 the spread itself, while no argument or 3 gives
  // their sum.
  EXPECT_EQ(run("getcalculatedspreadalt", {n(2)}, RAIDER_REF), num(0.7));
  EXPECT_EQ(run("getcalculatedspreadalt", {}, RAIDER_REF), num(s1 + 0.7));
  EXPECT_EQ(run("getcalculatedspreadalt", {n(3)}, RAIDER_REF), num(s1 + 0.7));
  // Moving and running adds the running penalty.
  game.movement_states[RAIDER_REF] = {1, 1, 0, 0, 0, 0, 0};
  const double moving = std::get<ScriptValue>(run("getcalculatedspreadalt", {n(1)}, RAIDER_REF).v).as_num()->value;
  EXPECT_GT(moving, s1);
  // The second run flag alone is running too, as IsRunning reads it; walking is less.
  game.movement_states[RAIDER_REF] = {1, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(run("getcalculatedspreadalt", {n(1)}, RAIDER_REF), num(moving));
  game.movement_states[RAIDER_REF] = {1, 0, 0, 0, 0, 0, 0};
  EXPECT_LT(std::get<ScriptValue>(run("getcalculatedspreadalt", {n(1)}, RAIDER_REF).v).as_num()->value, moving);
}

// Scripts clone the newest clone again and again: a weapon deep in such a
// chain takes its minimum spread from the weapon the chain began with.
TEST_F(One111, CalculatedSpreadOfADeepCloneReadsItsSourceWeapon) {
  // Each clone's parent is the one made just before it, so the newest lies 40 links away from the
  // pistol.
  constexpr FormId FIRST_CLONE = 0xFE000100;
  FormId newest = PISTOL;
  for (FormId i = 0; i < 40; ++i) {
    game.instance_parents[FIRST_CLONE + i] = newest;
    newest = FIRST_CLONE + i;
  }
  equip_raider(newest);
  ASSERT_EQ(has_equipped_weapon(game, RAIDER_REF), newest);
  // The vector is stored under the pistol only, so 0.7 can come back only if the whole chain is
  // followed.
  run("setweapadditionalvectorvalue", {r(PISTOL), n(2), n(0), n(0.7)});
  EXPECT_EQ(run("getcalculatedspreadalt", {n(2)}, RAIDER_REF), num(0.7));
}

TEST_F(One111, ProjectileAmmoAndNames) {
  EXPECT_EQ(run("getprojectilerefammo", {}, ROCK_REF), ref(0));
  one111_state(game).projectile_ammo[ROCK_REF] = AMMO;
  // A projectile known to have no ammo answers the same 0 as one that was never recorded.
  one111_state(game).projectile_ammo[CHEST_REF] = std::nullopt;
  EXPECT_EQ(run("getprojectilerefammo", {}, ROCK_REF), ref(AMMO));
  EXPECT_EQ(run("getprojectilerefammo", {}, CHEST_REF), ref(0));
  EXPECT_EQ(run("getprojectilerefammo"), ref(0));
  // Near misses of real names: one cut short, one with a letter too many and one with its last
  // letter changed. A match by prefix would wrongly claim some of them.
  for (std::string_view name : {"getondamagecalc", "getweapadditionalvectorvaluescales", "getactortotalarmordx"})
    EXPECT_TRUE(not_mine(run(name))) << name;
}

}  // namespace
}  // namespace ziz::game
