/*
 * Checks value changes, healing over limbs, withdrawal, modifier pools, archetype actions and
 * knock-downs on a small cooked game. The fixture adds its own base effects and items to the game
 * data, then starts a player with known Health, Rad Level and Barter. Some tests call the
 * functions directly, some fill g.effects by hand, and others go through apply_magic_item so that
 * the entry and its change are built by the normal route. Table-driven tests either restore the
 * state after each case, set it afresh, or create a new game.
 */
#include "ziz/game/rules/effect_start.hpp"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effects_over_time.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using K = EffectChangeKind;

// Barter lies in the skill range that ref_effect_apply stops at zero; Fatigue lies outside it, and
// the knock-down test relies on Fatigue going negative.
constexpr std::uint16_t BARTER = 32, PERCEPTION_CONDITION = 25, ENDURANCE_CONDITION = 26, FATIGUE = 22;
constexpr FormId EF_BARTER = 0x8C01, EF_WEAKNESS = 0x8C02, EF_PARALYSIS = 0x8C03, EF_DISPEL = 0x8C04,
                 EF_CURE_PARALYSIS = 0x8C05, EF_CURE_ADDICTION = 0x8C06, EF_CURE_POISON = 0x8C07,
                 EF_NOTHING = 0x8C08, EF_DRAIN_FATIGUE = 0x8C09;
constexpr FormId CHEM = 0x8D01, WITHDRAWAL = 0x8D02, ENCHANTMENT = 0x8D03, POISON = 0x8D04, ABILITY = 0x8D05,
                 PARALYZER = 0x8D06, CURE = 0x8D07, OTHER_SPELL = 0x8D08, KNOCKOUT_DART = 0x8D09,
                 FATIGUE_POISON = 0x8D0A;

// The actor value is optional: the paralysis, dispel and cure records pass nullopt because their
// work is done by archetype, not by a value change.
snap::ItemData base_effect(std::uint32_t flags, std::int64_t archetype, std::optional<std::uint16_t> value) {
  snap::ItemData d;
  d.value_a = flags;
  d.kind = archetype;
  d.short_a = value;
  return d;
}

snap::EffectItem effect_item(FormId base, std::uint32_t magnitude) {
  snap::EffectItem e;
  e.effect = base;
  e.magnitude = magnitude;
  // Lasts 10 seconds unless the caller changes it, as the fixture does for KNOCKOUT_DART.
  e.duration = 10;
  return e;
}

// The cooked game is declared before g because members are initialised in that order and g is
// built from it.
struct EffectStart : ::testing::Test {
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({}, [](snap::GameData& d) {
    d.item_records[EF_BARTER] = base_effect(EFFECT_RECOVERS, 0, BARTER);
    d.item_records[EF_WEAKNESS] = base_effect(EFFECT_RECOVERS | EFFECT_DETRIMENTAL, 0, BARTER);
    d.item_records[EF_PARALYSIS] = base_effect(0, 24, std::nullopt);
    d.item_records[EF_DISPEL] = base_effect(0, 2, std::nullopt);
    d.item_records[EF_CURE_PARALYSIS] = base_effect(0, 30, std::nullopt);
    d.item_records[EF_CURE_ADDICTION] = base_effect(0, 31, std::nullopt);
    d.item_records[EF_CURE_POISON] = base_effect(0, 32, std::nullopt);
    d.item_records[EF_NOTHING] = base_effect(0, 5, std::nullopt);
    d.item_records[EF_DRAIN_FATIGUE] = base_effect(EFFECT_HOSTILE | EFFECT_DETRIMENTAL, 0, FATIGUE);
    d.effect_lists[CHEM] = {effect_item(EF_BARTER, 2)};
    d.effect_lists[WITHDRAWAL] = {effect_item(EF_WEAKNESS, 1)};
    d.effect_lists[ENCHANTMENT] = {effect_item(EF_BARTER, 3)};
    d.effect_lists[KNOCKOUT_DART] = {effect_item(EF_DRAIN_FATIGUE, 30)};
    d.effect_lists[KNOCKOUT_DART][0].duration = 0;  // all at once
    d.effect_lists[FATIGUE_POISON] = {effect_item(EF_DRAIN_FATIGUE, 8)};  // a second, for 10 seconds
    d.record_types[CHEM] = {'A', 'L', 'C', 'H'};
    d.ingestibles[CHEM].withdrawal_effect = WITHDRAWAL;
    d.ingestibles[CHEM].equip_type = 10;
    // The chem shares equip type 10 with its withdrawal, so withdrawal_suspended searches the list
    // for it too. It finds nothing, as the one chem here names WITHDRAWAL, and the chem takes hold
    // normally.
    d.equip_types[CHEM] = 10;
    d.equip_types[WITHDRAWAL] = 10;
    d.equip_types[ENCHANTMENT] = 4;
    d.equip_types[POISON] = 5;
  });
  // Health 40, Rad Level 30 and Barter 5 are the starting points for the expected numbers in the
  // player tests.
  Game g = [this] {
    Game game = cooked->new_game();
    ziz::ignore(set_actor_value_base(game, PLAYER_REF, AV_HEALTH, 40), "the fixture's player has the value");
    ziz::ignore(set_actor_value_base(game, PLAYER_REF, AV_RAD_LEVEL, 30), "the fixture's player has the value");
    ziz::ignore(set_actor_value_base(game, PLAYER_REF, BARTER, 5), "the fixture's player has the value");
    return game;
  }();

  // A failed read shows as -1, which no expected value in these tests equals.
  double value(std::uint16_t code) { return actor_value(g, PLAYER_REF, code).value_or(-1); }
  // The source must be listed, since the search result is dereferenced directly. With several
  // entries from one source the first is returned, and the reference points into g.effects.
  const ActiveEffect& only(FormId source) {
    return *std::ranges::find(g.effects, source, &ActiveEffect::source);
  }
};

TEST_F(EffectStart, PlayerProtectionsAndPools) {
  struct Case {
    const char* what;
    std::uint16_t code;
    double amount;
    std::uint8_t immortal;
    bool god;
    double after;  // the value of the code
  };
  // The after column follows from the fixture's values: Rad Level 30 with -20 rises to 50, Health
  // 40 with -500 stops at 1 when immortal, and Barter 5 with -3 drops to 2. Barter with +3 stays
  // at 5 because a rise only heals damage and there is none. The infinite amount checks that the
  // clamp at 0 still gives a finite change.
  const Case cases[] = {
      {"a rise lowers Rad Level, never below 0", AV_RAD_LEVEL, 50, 0, false, 0},
      {"a fall raises Rad Level", AV_RAD_LEVEL, -20, 0, false, 50},
      {"god mode keeps Rad Level from rising", AV_RAD_LEVEL, -20, 0, true, 30},
      {"immortal keeps 1 Health", AV_HEALTH, -500, 1, false, 1},
      {"invulnerable loses no Health", AV_HEALTH, -500, 2, false, 40},
      {"an unknown mode counts as off", AV_HEALTH, -30, 7, false, 10},
      {"god mode loses no Health", AV_HEALTH, -30, 0, true, 40},
      {"immortal leaves a small loss alone", AV_HEALTH, -10, 1, false, 30},
      {"another value falls as damage", BARTER, -3, 0, false, 2},
      {"a rise heals only damage", BARTER, 3, 0, false, 5},
      {"a NaN leaves Rad Level alone", AV_RAD_LEVEL, std::numeric_limits<double>::quiet_NaN(), 0, false, 30},
      {"an endless rise lowers Rad Level to 0", AV_RAD_LEVEL, std::numeric_limits<double>::infinity(), 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double before = value(c.code);
    // The braces accept a number outside the named modes, so 7 reaches the code unchanged and must
    // behave as off: Health goes from 40 to 10.
    g.immortal_mode = ImmortalMode{c.immortal};
    g.god_mode = c.god;
    apply_effect_value_change(g, PLAYER_REF, c.code, c.amount, false, std::nullopt, std::nullopt);
    EXPECT_EQ(value(c.code), c.after);
    // Put the value back for the next case.
    g.god_mode = false;
    g.immortal_mode = ImmortalMode::Off;
    // Damage is cleared before the base is corrected. After a loss of 30 Health, clearing brings
    // the value back to 40 and the base moves by 0; correcting first would add 30 to the base and
    // leave 70 once the damage was gone. Rad Level moves its base instead, so after a rise to 50
    // the second step takes off 20.
    damage_actor_value(g, PLAYER_REF, c.code, 0);
    ziz::ignore(mod_actor_value_base(g, PLAYER_REF, c.code, before - value(c.code)),
                "the fixture's player has the value");
  }
}

TEST_F(EffectStart, HealsSpreadOverTheLimbs) {
  struct Case {
    const char* what;
    std::uint16_t code;
    double amount;
    bool parts;
    std::optional<std::uint16_t> limb;
    double code_damage;  // left on the code itself, from 80
    double limb_damage;  // left on each other limb condition, from 150
    std::optional<std::pair<std::uint16_t, double>> one;  // a limb healed apart from the others
  };
  // Health healed by 60 without a limb gives each limb 60 / 6 = 10, so 150 becomes 140; with limb
  // 28 given, that limb gets the whole 60 and ends at 90. A limb healed as itself gets at least
  // 100, which clears its 80. A limb code without a given limb passes the full 10 to itself and to
  // the six others, not a sixth.
  const Case cases[] = {
      {"without parts", AV_HEALTH, 60, false, std::nullopt, 20, 150, std::nullopt},
      {"a sixth to each limb", AV_HEALTH, 60, true, std::nullopt, 20, 140, std::nullopt},
      {"to the given limb", AV_HEALTH, 60, true, 28, 20, 150, std::pair<std::uint16_t, double>{28, 90}},
      {"a limb's own heal of at least 100", PERCEPTION_CONDITION, 20, true, PERCEPTION_CONDITION, 0, 150,
       std::nullopt},
      {"a limb and the six others", ENDURANCE_CONDITION, 10, true, std::nullopt, 70, 140, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint16_t limb = 25; limb <= 31; ++limb) damage_actor_value(g, PLAYER_REF, limb, 150);
    // Set after the loop so that a case whose code is a limb starts that limb at 80 instead of
    // 150. Both calls set totals, so nothing carries over from the case before.
    damage_actor_value(g, PLAYER_REF, c.code, 80);
    apply_effect_value_change(g, PLAYER_REF, c.code, c.amount, c.parts, c.limb, std::nullopt);
    EXPECT_EQ(damage_of(g, PLAYER_REF, c.code), c.code_damage);
    for (std::uint16_t limb = 25; limb <= 31; ++limb) {
      // The code's own limb started from 80 and has been checked above.
      if (limb == c.code) continue;
      const double left = c.one && c.one->first == limb ? c.one->second : c.limb_damage;
      EXPECT_EQ(damage_of(g, PLAYER_REF, limb), left) << limb;
    }
  }
}

TEST_F(EffectStart, AWithdrawalWaitsForItsChem) {
  // Returns a copy of the change, so the results stay usable after g.effects is cleared.
  const auto withdrawal = [&] {
    const auto applied = apply_magic_item(g, {.item = WITHDRAWAL, .target = PLAYER_REF}, false, {});
    return applied.at(0).change.value();
  };
  const EffectChange alone = withdrawal();
  EXPECT_FALSE(alone.suspended);
  // The weakness has magnitude 1 and is detrimental, so it is applied as -1 and Barter goes from 5
  // to 4.
  EXPECT_EQ(alone.applied, -1);
  EXPECT_EQ(value(BARTER), 4);

  g.effects.clear();
  // Clearing the list does not take the change back, so the -1 is still in the modifier; adding 1
  // returns Barter to 5 for the second half.
  set_actor_value_player_aware(g, PLAYER_REF, BARTER, 1);
  // The chem has to be listed first, because suspension is decided when the withdrawal starts. Its
  // +2 gives 7, and the waiting withdrawal must leave that alone.
  apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, false, {});
  EXPECT_EQ(value(BARTER), 7);
  const EffectChange waiting = withdrawal();
  EXPECT_TRUE(waiting.suspended);
  EXPECT_EQ(waiting.applied, 0);
  EXPECT_EQ(value(BARTER), 7);
}

TEST_F(EffectStart, AWornEnchantmentGoesToThePermanentPoolAndComesBack) {
  apply_magic_item(g, {.item = ENCHANTMENT, .target = PLAYER_REF}, true, {});
  const ActiveEffect& e = only(ENCHANTMENT);
  ASSERT_TRUE(e.change);
  // Holds because all the conditions for the pool are met: a permanent entry on the player, from a
  // source of equip type 4, with no conditions on the effect.
  EXPECT_TRUE(e.change->permanent_pool);
  EXPECT_EQ(permanent_of(g, PLAYER_REF, BARTER), 3);
  take_back_effect_change(g, e.id);
  EXPECT_EQ(permanent_of(g, PLAYER_REF, BARTER), 0);
  // The entry stays in the list with nothing applied, so Barter is back at 5 and the chem below
  // raises it to 7.
  EXPECT_EQ(only(ENCHANTMENT).change->applied, 0);
  EXPECT_EQ(value(BARTER), 5);

  // Not permanent: the temporary modifier.
  apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, false, {});
  EXPECT_FALSE(only(CHEM).change->permanent_pool);
  EXPECT_EQ(permanent_of(g, PLAYER_REF, BARTER), 0);
  EXPECT_EQ(value(BARTER), 7);
  take_back_effect_change(g, only(CHEM).id);
  EXPECT_EQ(value(BARTER), 5);
}

TEST_F(EffectStart, ArchetypeActionsEndOtherEntries) {
  struct Case {
    FormId cure;
    std::vector<FormId> remaining;  // sources, in list order
  };
  // Dispel ends entries 1, 3 and 4: entry 2 is permanent, 5 belongs to another target and 6 is the
  // dispel itself. Cure paralysis ends 4 by its base effect, while cure poison ends 3 by its
  // source, although that entry's effect is an ordinary Barter one. Kind 5 has no action and
  // leaves the list whole.
  const Case cases[] = {
      {EF_DISPEL, {ABILITY, CHEM, CURE}},  // the raider's chem stays
      {EF_CURE_PARALYSIS, {CHEM, ABILITY, POISON, CHEM, CURE}},
      {EF_CURE_POISON, {CHEM, ABILITY, PARALYZER, CHEM, CURE}},
      {EF_NOTHING, {CHEM, ABILITY, POISON, PARALYZER, CHEM, CURE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cure);
    // These entries carry no value change, so ending them moves no actor values and the cases
    // differ only in what remains.
    g.effects = {
        ActiveEffect{.id = 1, .target = PLAYER_REF, .source = CHEM, .effect = EF_BARTER},
        ActiveEffect{.id = 2, .target = PLAYER_REF, .source = ABILITY, .effect = EF_BARTER, .permanent = true},
        ActiveEffect{.id = 3, .target = PLAYER_REF, .source = POISON, .effect = EF_BARTER},
        ActiveEffect{.id = 4, .target = PLAYER_REF, .source = PARALYZER, .effect = EF_PARALYSIS},
        ActiveEffect{.id = 5, .target = sample::RAIDER_REF, .source = CHEM, .effect = EF_BARTER},
        ActiveEffect{.id = 6, .target = PLAYER_REF, .source = CURE, .effect = c.cure},
    };
    effect_archetype_actions(g, 6);
    std::vector<FormId> remaining;
    for (const ActiveEffect& e : g.effects) remaining.push_back(e.source);
    EXPECT_EQ(remaining, c.remaining);
  }
}

TEST_F(EffectStart, CureAddictionTakesTheSpells) {
  actor_entry_mut(g, PLAYER_REF).spells = {WITHDRAWAL, OTHER_SPELL};
  EXPECT_EQ(actor_addiction_spells(g, PLAYER_REF), std::vector<FormId>{WITHDRAWAL});
  // An id without an actor entry gives an empty list, not a failure.
  EXPECT_TRUE(actor_addiction_spells(g, 0x999999).empty());
  g.effects = {
      ActiveEffect{.id = 1, .target = PLAYER_REF, .source = WITHDRAWAL, .effect = EF_WEAKNESS},
      ActiveEffect{.id = 2, .target = PLAYER_REF, .source = CURE, .effect = EF_CURE_ADDICTION},
  };
  effect_archetype_actions(g, 2);
  // The other spell has no addiction equip type, so it must survive the cure.
  EXPECT_EQ(actor_entry(g, PLAYER_REF)->spells, std::vector<FormId>{OTHER_SPELL});
  ASSERT_EQ(g.effects.size(), 1u);
  EXPECT_EQ(g.effects[0].source, CURE);
  EXPECT_EQ(g.event_log.back().event, GameEvent(event::AddictionCured{PLAYER_REF, WITHDRAWAL}));

  // A spell with no active entry goes all the same.
  actor_entry_mut(g, PLAYER_REF).spells = {WITHDRAWAL};
  // Entry 2, the cure, is still listed from the first run, so its action can be run again by the
  // same id.
  effect_archetype_actions(g, 2);
  EXPECT_TRUE(actor_entry(g, PLAYER_REF)->spells.empty());
}

TEST_F(EffectStart, ParalysisKnocksTheTargetDown) {
  // The source has no effect list in the fixture; the base effect's kind alone must trigger the
  // knock-down.
  g.effects = {ActiveEffect{.id = 1, .target = sample::RAIDER_REF, .source = PARALYZER, .effect = EF_PARALYSIS,
                            .caster = PLAYER_REF}};
  effect_archetype_actions(g, 1);
  const ActorEntry* raider = actor_entry(g, sample::RAIDER_REF);
  // Stops the test here on failure, since the next check dereferences both.
  ASSERT_TRUE(raider && raider->knocked_out);
  EXPECT_EQ(raider->knocked_out->cause, KnockOutCause::Paralyzed);
}

// A spell's Fatigue damage comes on top of what the actor has taken, and an
// actor whose Fatigue runs out falls down, whether the damage comes at once
// or second by second.
TEST_F(EffectStart, FatigueDamageAddsUpAndKnocksTheTargetDown) {
  struct Case {
    const char* what;
    FormId item;
    int casts;
    double seconds;  // passed after the casts
    double fatigue;  // left, from 50
    bool down;
  };
  // From 50, darts of 30 leave 20 and then -10, which shows that the second adds to the first
  // instead of replacing it. The poison takes 8 a second: 3 seconds leave 50 - 24 = 26, and 7
  // seconds leave 50 - 56 = -6. Both running times stay inside its 10 seconds.
  const Case cases[] = {
      {"one dart leaves Fatigue", KNOCKOUT_DART, 1, 0, 20, false},
      {"a second dart adds to the first", KNOCKOUT_DART, 2, 0, -10, true},
      {"poison works only as time passes", FATIGUE_POISON, 1, 0, 50, false},
      {"poison for a while leaves Fatigue", FATIGUE_POISON, 1, 3, 26, false},
      {"poison long enough knocks down", FATIGUE_POISON, 1, 7, -6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new game for each case, so neither Fatigue damage nor a knock-out carries over.
    Game game = cooked->new_game();
    const FormId raider = sample::RAIDER_REF;
    ASSERT_TRUE(set_actor_value_base(game, raider, FATIGUE, 50));
    for (int i = 0; i < c.casts; ++i)
      apply_magic_item(game, {.item = c.item, .caster = PLAYER_REF, .target = raider}, false, {});
    if (c.seconds > 0) advance_active_effects(game, c.seconds);
    // Negative Fatigue is a valid result here, so a failed read is marked by -1000, far from the
    // expected numbers.
    EXPECT_EQ(actor_value(game, raider, FATIGUE).value_or(-1000), c.fatigue);
    const ActorEntry* entry = actor_entry(game, raider);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->knocked_out.has_value(), c.down);
    // Tests the optional again because a failed EXPECT does not stop the case, and an empty one
    // must not be dereferenced.
    if (c.down && entry->knocked_out) {
      EXPECT_EQ(entry->knocked_out->cause, KnockOutCause::Fatigue);
    }
  }
}

}  // namespace
}  // namespace ziz::game
