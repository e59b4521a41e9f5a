/*
 * Checks how actor values are stored, summed, clamped and named, on a game built from sample
 * parts. The first group calls the C++ functions directly and looks into the actor's entry as well
 * as at the resulting value, because a wrong split between base, modifiers and damage can still
 * give the right sum. The second group goes through the script functions by name, and the last two
 * tests cover turning text into codes. A test may change the parts first, but must call build()
 * before it touches the game.
 */
#include "ziz/game/rules/actor_values.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/queries.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;

struct ActorValuesTest : ::testing::Test {
  // Read when build() runs, so a change made to the parts afterwards does not reach the game
  // already built.
  testing::ActorParts parts;
  std::optional<testing::DataGame> g;
  Game& game() { return g->game; }
  // Replaces an earlier game, so calling it again gives the test a fresh state.
  void build() { g.emplace(parts); }
  // Needs an entry to exist already: it dereferences the lookup's result without creating one, so
  // call it after something has written to the actor.
  const ActorEntry& entry(FormId ref) { return *actor_entry(game(), ref); }
};

TEST_F(ActorValuesTest, CurrentValueSumsTheStoredParts) {
  build();
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::HEALTH, 100));
  ASSERT_TRUE(force_actor_value(game(), SETTLER_REF, av::HEALTH, 15));
  set_actor_value_player_aware(game(), SETTLER_REF, av::HEALTH, 7);
  damage_actor_value(game(), SETTLER_REF, av::HEALTH, 30);
  // 100 + 15 + 7 - 30 is 92; the permanent value below leaves out the temporary 7 and the damage
  // and stays at 115.
  EXPECT_EQ(actor_value(game(), SETTLER_REF, av::HEALTH).value(), 100 + 15 + 7 - 30);
  EXPECT_EQ(permanent_value(game(), SETTLER_REF, av::HEALTH).value(), 115);
  const BaseParts p = base_actor_value_opt(game(), SETTLER_REF, av::HEALTH).value();
  EXPECT_EQ(p.base, 100);
  EXPECT_EQ(p.permanent, 15);
  EXPECT_EQ(p.damage, 30);

  // The body stores the damage it is given; callers accumulate.
  damage_actor_value(game(), SETTLER_REF, av::HEALTH, 5);
  damage_actor_value(game(), SETTLER_REF, av::HEALTH, 5);
  EXPECT_EQ(damage_of(game(), SETTLER_REF, av::HEALTH), 5);
  // Zero damage removes the entry instead of storing a 0, so the map lists only codes that carry
  // damage.
  damage_actor_value(game(), SETTLER_REF, av::HEALTH, 0);
  EXPECT_FALSE(entry(SETTLER_REF).av_damage.contains(av::HEALTH));
}

TEST_F(ActorValuesTest, EntriesDisappearAtTheirZero) {
  build();
  set_actor_value_player_aware(game(), SETTLER_REF, av::HEALTH, 0.25);
  // The sum left over is about 5e-10, within the 1e-9 that the temporary modifier treats as zero.
  set_actor_value_player_aware(game(), SETTLER_REF, av::HEALTH, -0.25 + 5e-10);
  EXPECT_FALSE(entry(SETTLER_REF).av_temporary.contains(av::HEALTH));

  // 2 to the power of -31 is about 4.7e-10: the temporary modifier would drop it, but the
  // permanent one compares with exactly 0. Being a power of two, it adds to 0.25 without rounding,
  // so the last step below cancels to a true 0.
  const double tiny = std::ldexp(1.0, -31);  // below 1e-9, and exact in the sums
  ASSERT_TRUE(force_actor_value(game(), SETTLER_REF, av::HEALTH, 0.25));
  ASSERT_TRUE(force_actor_value(game(), SETTLER_REF, av::HEALTH, -0.25 + tiny));
  EXPECT_TRUE(entry(SETTLER_REF).av_permanent.contains(av::HEALTH));  // only exactly 0 removes it
  ASSERT_TRUE(force_actor_value(game(), SETTLER_REF, av::HEALTH, -tiny));
  EXPECT_FALSE(entry(SETTLER_REF).av_permanent.contains(av::HEALTH));

  damage_actor_value(game(), SETTLER_REF, av::FATIGUE, 4);
  // An amount below 0 is not subtracted from the 4 already stored; it clears the damage.
  damage_actor_value(game(), SETTLER_REF, av::FATIGUE, -1);
  EXPECT_FALSE(entry(SETTLER_REF).av_damage.contains(av::FATIGUE));
}

TEST_F(ActorValuesTest, AnAttributeLivesInTheWorldAsBasePlusModifier) {
  build();
  // The base is 5, so the world now holds 7 and the entry a modifier of 2. Reading takes 7 - 2 as
  // the base and adds the 2 again.
  ASSERT_TRUE(force_actor_value(game(), SETTLER_REF, av::STRENGTH, 2));
  EXPECT_EQ(actor_value(game(), SETTLER_REF, av::STRENGTH).value(), 7);
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::STRENGTH, 8.3));
  // The world keeps 2 + 8.3 as a float, so the base comes back with float rounding and would not
  // equal the double 8.3. The expected value takes the same path.
  EXPECT_DOUBLE_EQ(base_actor_value(game(), SETTLER_REF, av::STRENGTH).value(),
                   static_cast<double>(static_cast<float>(10.3)) - 2);
  EXPECT_EQ(sim::special_value(game().sim, SETTLER_REF, "strength").value(), 10.3f);
  // The base went to the world, not to the entry.
  EXPECT_FALSE(entry(SETTLER_REF).actor_values.contains(av::STRENGTH));
}

TEST_F(ActorValuesTest, ThePlayersXpIsTheGamesExperience) {
  build();
  game().player.xp = 1234;
  // Both changes are stored in the entry, yet the value read does not move, because actor_value
  // returns the game's experience before it looks at any modifier or damage.
  ASSERT_TRUE(force_actor_value(game(), PLAYER_REF, av::XP, 50));
  damage_actor_value(game(), PLAYER_REF, av::XP, 10);
  EXPECT_EQ(actor_value(game(), PLAYER_REF, av::XP).value(), 1234);
}

TEST_F(ActorValuesTest, GodModeSparesThePlayerOnlyOneWay) {
  build();
  game().god_mode = true;
  // Refused, since 10 is more than the 0 stored. The test then stores 10 with god mode off, to
  // have something that can be lowered.
  damage_actor_value(game(), PLAYER_REF, av::ACTION_POINTS, 10);
  EXPECT_EQ(damage_of(game(), PLAYER_REF, av::ACTION_POINTS), 0);
  game().god_mode = false;
  damage_actor_value(game(), PLAYER_REF, av::ACTION_POINTS, 10);
  game().god_mode = true;
  damage_actor_value(game(), PLAYER_REF, av::ACTION_POINTS, 4);  // lowering is applied
  EXPECT_EQ(damage_of(game(), PLAYER_REF, av::ACTION_POINTS), 4);

  // Read rather than assumed, so the check holds whatever radiation the player starts with.
  const double rads = actor_value(game(), PLAYER_REF, av::RAD_LEVEL).value();
  // A refused change still returns success, so only the unchanged value below shows that it was
  // dropped.
  ASSERT_TRUE(force_actor_value(game(), PLAYER_REF, av::RAD_LEVEL, 20));
  ASSERT_TRUE(mod_actor_value_base(game(), PLAYER_REF, av::RAD_LEVEL, 20));
  ASSERT_TRUE(adjust_need_value(game(), PLAYER_REF, av::RAD_LEVEL, 20));
  EXPECT_EQ(actor_value(game(), PLAYER_REF, av::RAD_LEVEL).value(), rads);
  // The same on another actor is applied.
  ASSERT_TRUE(force_actor_value(game(), SETTLER_REF, av::RAD_LEVEL, 20));
  EXPECT_EQ(permanent_of(game(), SETTLER_REF, av::RAD_LEVEL), 20);
}

TEST_F(ActorValuesTest, NeedsNeverFallBelowZero) {
  build();
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::DEHYDRATION, 30));
  // The 10 is added to the base of 30. The later -1000 goes far below what is there, and the value
  // is expected to stop at 0.
  ASSERT_TRUE(adjust_need_value(game(), SETTLER_REF, av::DEHYDRATION, 10));
  EXPECT_EQ(actor_value(game(), SETTLER_REF, av::DEHYDRATION).value(), 40);
  ASSERT_TRUE(adjust_need_value(game(), SETTLER_REF, av::DEHYDRATION, -1000));
  EXPECT_EQ(actor_value(game(), SETTLER_REF, av::DEHYDRATION).value(), 0);
}

TEST_F(ActorValuesTest, ClampedValuesKeepAttributesAndSkillsInRange) {
  build();
  // Luck 5 with a modifier of 20 makes 25, above the attribute range, and Barter is set below its
  // own. Health is neither attribute nor skill, so its 900 must come through unclamped.
  ASSERT_TRUE(force_actor_value(game(), SETTLER_REF, av::LUCK, 20));
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::BARTER, -40));
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::HEALTH, 900));
  EXPECT_EQ(clamped_actor_value(game(), SETTLER_REF, av::LUCK), 10);
  EXPECT_EQ(clamped_actor_value(game(), SETTLER_REF, av::BARTER), 0);
  EXPECT_EQ(clamped_actor_value(game(), SETTLER_REF, av::HEALTH), 900);
}

TEST_F(ActorValuesTest, ChangesRecordTheActorAsChanged) {
  build();
  // The set of changed actors is optional and has to be created before the change for the actor to
  // be found in it.
  game().touched_actors.emplace();
  damage_actor_value(game(), DOG_REF, av::HEALTH, 3);
  EXPECT_TRUE(game().touched_actors->contains(DOG_REF));
}

TEST_F(ActorValuesTest, AddedDamageAccumulates) {
  build();
  // Unlike damage_actor_value, which replaces the stored number, this adds to it: 5 and 5 make 10.
  // The negative amount and the NaN are expected to leave that 10 alone.
  add_actor_value_damage(game(), SETTLER_REF, av::HEALTH, 5);
  add_actor_value_damage(game(), SETTLER_REF, av::HEALTH, 5);
  add_actor_value_damage(game(), SETTLER_REF, av::HEALTH, -7);
  add_actor_value_damage(game(), SETTLER_REF, av::HEALTH, std::nan(""));
  EXPECT_EQ(damage_of(game(), SETTLER_REF, av::HEALTH), 10);
}

// A NaN amount changes nothing: stored, it would leave the value NaN for
// good, or read as no damage and heal fully.
TEST_F(ActorValuesTest, ANaNChangeChangesNothing) {
  build();
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::uint16_t code;
    std::function<void(Game&)> change;
  };
  const Case cases[] = {
      {"force", av::HEALTH, [&](Game& on) { ziz::ignore(force_actor_value(on, SETTLER_REF, av::HEALTH, nan),
                                                        "the test reads the value the NaN change leaves"); }},
      {"mod base", av::HEALTH, [&](Game& on) { ziz::ignore(mod_actor_value_base(on, SETTLER_REF, av::HEALTH, nan),
                                                           "the test reads the value the NaN change leaves"); }},
      {"set base", av::HEALTH, [&](Game& on) { ziz::ignore(set_actor_value_base(on, SETTLER_REF, av::HEALTH, nan),
                                                           "the test reads the value the NaN change leaves"); }},
      {"damage", av::HEALTH, [&](Game& on) { damage_actor_value(on, SETTLER_REF, av::HEALTH, nan); }},
      {"temporary", av::HEALTH, [&](Game& on) { set_actor_value_player_aware(on, SETTLER_REF, av::HEALTH, nan); }},
      {"need", av::DEHYDRATION, [&](Game& on) { ziz::ignore(adjust_need_value(on, SETTLER_REF, av::DEHYDRATION, nan),
                                                            "the test reads the value the NaN change leaves"); }},
      {"attribute", av::STRENGTH, [&](Game& on) { ziz::ignore(force_actor_value(on, SETTLER_REF, av::STRENGTH, nan),
                                                              "the test reads the value the NaN change leaves"); }},
  };
  // Gives Health a nonzero number in each of the four maps, 100 + 10 + 5 - 20 = 95, so that a lost
  // or replaced entry shows up in the comparison.
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::HEALTH, 100));
  ASSERT_TRUE(force_actor_value(game(), SETTLER_REF, av::HEALTH, 10));
  set_actor_value_player_aware(game(), SETTLER_REF, av::HEALTH, 5);
  damage_actor_value(game(), SETTLER_REF, av::HEALTH, 20);
  ASSERT_TRUE(set_actor_value_base(game(), SETTLER_REF, av::DEHYDRATION, 30));
  // A copy, not a reference: entry() returns the live entry, which would change along with the
  // game and always compare equal to itself.
  const ActorEntry before = entry(SETTLER_REF);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read inside the loop because the cases use different codes. The game is not rebuilt between
    // them, so a change left by one case also shows in those after it.
    const double value = actor_value(game(), SETTLER_REF, c.code).value();
    c.change(game());
    EXPECT_EQ(actor_value(game(), SETTLER_REF, c.code).value(), value);
    const ActorEntry& after = entry(SETTLER_REF);
    EXPECT_EQ(after.actor_values, before.actor_values);
    EXPECT_EQ(after.av_permanent, before.av_permanent);
    EXPECT_EQ(after.av_damage, before.av_damage);
    EXPECT_EQ(after.av_temporary, before.av_temporary);
  }
}

// Through the script functions by name, as a script calls them.
struct ActorValueCalls : ActorValuesTest {
  // Returns a value, so it cannot use the ASSERT macros, which need a void function; an error is
  // recorded and the test goes on.
  double get(FormId ref, std::uint16_t code) {
    const testing::CallOutcome out = testing::call_function(game(), "GetActorValue", {testing::code_arg(code)}, ref);
    EXPECT_EQ(out.error, std::nullopt) << code;
    return out.value.as_number();
  }
  // Changes always go to the settler, while get() takes the reference to read.
  void call(const char* function, std::uint16_t code, double amount) {
    const testing::CallOutcome out =
        testing::call_function(game(), function, {testing::code_arg(code), testing::num_arg(amount)}, SETTLER_REF);
    EXPECT_EQ(out.error, std::nullopt) << function;
  }
};

// A placed leveled actor that nothing has touched yet reads the attributes
// of the base the world chose for it, as it does once it is live.
TEST_F(ActorValueCalls, APlacedLeveledActorReadsItsEffectiveBase) {
  using testing::game_sample::GUARD, testing::game_sample::LEVELED_REF;
  // The base's attributes in the world only, so that the world answers.
  parts.add_actor_base(GUARD, "NPC_", std::array<std::uint8_t, 7>{7, 7, 7, 7, 7, 7, 7}).attributes.reset();
  build();
  ASSERT_EQ(game().sim.placed_actor_bases.at(LEVELED_REF), GUARD);
  EXPECT_EQ(get(LEVELED_REF, av::STRENGTH), 7);
  // Checked after the first read on purpose: it shows that asking for Strength did not make the
  // reference live.
  EXPECT_EQ(game().sim.live_ref(LEVELED_REF), nullptr);
  EXPECT_EQ(get(LEVELED_REF, 14), 7);  // Critical Chance from Luck
}

// An infinite change, or one whose value passes the largest number, is not
// kept: the saved game holds no infinity, and opposite infinities meeting
// would leave NaN for good. The values derived from Luck stay numbers.
TEST_F(ActorValueCalls, AnInfiniteChangeLeavesNoNaN) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  constexpr double LARGEST = std::numeric_limits<double>::max();
  constexpr std::uint16_t CRITICAL_CHANCE = 14, SNEAK = 42, UNARMED_DAMAGE = 56;
  struct Step {
    const char* function;
    std::uint16_t code;
    double amount;
  };
  // The steps run in order on one game; code is the value read before the first step and after the
  // last.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::uint16_t code;
  };
  const Case cases[] = {
      // The world keeps an attribute as base + modifier in 32 bits: an
      // infinite modifier, or one past the float's range, would lose the base.
      {"infinite attribute modifier", {{"ModActorValue", av::LUCK, INF}}, av::LUCK},
      {"attribute modifier past 32 bits", {{"ModActorValue", av::LUCK, 1e39}}, av::LUCK},
      {"forced to infinity", {{"ForceActorValue", av::LUCK, INF}}, av::LUCK},
      {"base set to infinity", {{"SetActorValue", av::LUCK, INF}}, av::LUCK},
      {"infinite modifier", {{"ModActorValue", av::HEALTH, INF}, {"ModActorValue", av::HEALTH, -INF}}, av::HEALTH},
      {"modifiers past the largest number", {{"ModActorValue", av::HEALTH, LARGEST}, {"ModActorValue", av::HEALTH, LARGEST}},
       av::HEALTH},
      {"infinite damage", {{"DamageActorValue", av::HEALTH, INF}}, av::HEALTH},
      {"base set to infinity, then a modifier", {{"SetActorValue", av::HEALTH, INF}, {"ModActorValue", av::HEALTH, -INF}},
       av::HEALTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh game per case, so that what one case leaves behind cannot reach the next.
    build();
    const double before = get(SETTLER_REF, c.code);
    for (const Step& step : c.steps) call(step.function, step.code, step.amount);
    const double after = get(SETTLER_REF, c.code);
    EXPECT_TRUE(std::isfinite(after)) << after;
    // Only the one finite step of the modifiers' case is kept.
    if (c.steps.front().amount != LARGEST) {
      // The case with the largest number is left out because its first step is finite and moves
      // the value.
      EXPECT_EQ(after, before);
    }
    for (std::uint16_t derived : {CRITICAL_CHANCE, SNEAK, av::UNARMED, UNARMED_DAMAGE})
      EXPECT_FALSE(std::isnan(get(SETTLER_REF, derived))) << derived;
  }
  // Luck 5 and Agility 5 with the default settings.
  build();
  call("ModActorValue", av::LUCK, INF);
  EXPECT_EQ(get(SETTLER_REF, CRITICAL_CHANCE), 5);
  EXPECT_EQ(get(SETTLER_REF, SNEAK), 2 + 5 * 2 + 3);
}

// A NaN already stored (an older game's state) enters the derived values as
// a Luck that cannot be read: clamped to 1.
TEST_F(ActorValueCalls, AStoredNaNEntersTheDerivedValuesAsUnread) {
  build();
  // Written straight into the map, since the aim is a NaN that is already there and not one passed
  // to a function.
  actor_entry_mut(game(), SETTLER_REF).av_permanent[av::LUCK] = std::nan("");
  EXPECT_EQ(get(SETTLER_REF, 14), 1);
  EXPECT_EQ(get(SETTLER_REF, 42), 2 + 5 * 2 + 1);
  EXPECT_EQ(get(SETTLER_REF, 45), 2 + 5 * 2 + 1);
  // The 13 is the 2 + 5 * 2 + 1 of the checks above, which makes 1.15.
  EXPECT_DOUBLE_EQ(get(SETTLER_REF, 56), 0.5 + 13 * 0.05);
}

// Case, spaces and underscores make no difference, but the short name CritChance is not found
// here, although parse_actor_value in the next test accepts it.
TEST(ActorValueByName, DisplayNamesOnly) {
  const std::pair<std::string_view, std::optional<std::uint16_t>> cases[] = {
      {"action points", 12}, {"ActionPoints", 12}, {"Action_Points", 12}, {"CritChance", std::nullopt},
      {"Damage Threshold", 76}, {"", std::nullopt},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(actor_value_by_name(name), code) << name;
}

TEST(ParseActorValue, NumbersAndNames) {
  testing::DataGame g{testing::ActorParts{}};
  struct Case {
    std::string_view text;
    std::optional<std::uint16_t> code;
  };
  // A number may have a plus sign and must fit 16 bits, so 65535 passes while 70000 and -1 fail.
  // Names may contain a tab or end in a space; an empty text or a lone plus is neither number nor
  // name.
  const Case cases[] = {
      {"16", 16},           {"+16", 16},          {"65535", 65535},     {"-1", std::nullopt},
      {"70000", std::nullopt}, {"health", 16},    {"CritChance", 14},   {"critical_chance", 14},
      {"CRITICAL CHANCE", 14}, {"Rad Level", 54}, {"action\tpoints", 12}, {"+", std::nullopt},
      {"", std::nullopt},   {"Strength ", 5},
  };
  for (const Case& c : cases) {
    const Result<std::uint16_t> r = parse_actor_value(g.game, c.text);
    if (c.code) {
      // 9999 is the code of no case, so a failed parse shows up as a mismatch instead of reading a
      // value that is not there.
      EXPECT_EQ(r.value_or(9999), *c.code) << c.text;
    } else {
      // Has to stop the test when parsing succeeded, because the next line reads the error, which
      // only a failed result has.
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().message, "no actor value named " + std::string(c.text));
    }
  }
}

}  // namespace
}  // namespace ziz::game
