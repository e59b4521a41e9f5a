/*
 * Checks apply_magic_item from the cast to the entries it leaves: the change of each kind of
 * effect, resistance, repeats, conditions, effects that scripts add or switch off, and the script
 * blocks and events a cast sets off. The suites derive from Fixture, whose build() makes a game
 * from the scripts and the `more` hook, so both must be set before it is called. Tests then cast
 * on the player and read the answer, game.effects, the event log, or digits that scripts leave in
 * a global. Each build() replaces the game, so nothing from an earlier cast carries over.
 */
#include "ziz/game/rules/magic_items.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effects_over_time.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using K = EffectChangeKind;

// Function 258 of a condition answers 0: compared with 0 it holds, with 1 it fails.
snap::Condition condition(bool holds, bool or_next = false) {
  snap::Condition c;
  c.function = 258;
  c.operand = holds ? 0.0 : 1.0;
  // Joins this condition to the one after it: a failing and a holding condition pass when joined,
  // but fail as two separate groups.
  c.or_next = or_next;
  return c;
}

// Puts the arguments where the cast reads them: value_a holds the flags, kind the archetype,
// short_a the value to change and short_b the value that resists the effect.
snap::ItemData base_effect(std::uint32_t flags, std::int64_t archetype, std::optional<std::uint16_t> value,
                           std::optional<std::uint16_t> resist = std::nullopt) {
  snap::ItemData d;
  d.value_a = flags;
  d.kind = archetype;
  d.short_a = value;
  d.short_b = resist;
  return d;
}

// A value given here wins over the one the base effect names. A duration of 0 makes the effect
// instant, unless the cast is permanent.
snap::EffectItem effect_item(FormId base, std::uint32_t magnitude, std::uint32_t duration,
                             std::optional<std::uint16_t> value = std::nullopt, snap::ConditionList conditions = {}) {
  snap::EffectItem e;
  e.effect = base;
  e.magnitude = magnitude;
  e.duration = duration;
  e.actor_value = value;
  e.conditions = std::move(conditions);
  return e;
}

// EF_UNKNOWN gets no item record in build(), so UNKNOWN_BASE casts an effect whose base cannot be
// found.
constexpr FormId EF_STRENGTH = 0x8801, EF_HEAL = 0x8802, EF_POISON = 0x8803, EF_UNKNOWN = 0x88FF;
// CLONE has no effects of its own; a test ties it to an item through instance_parents.
constexpr FormId CHEM = 0x8901, INSTANT_HEAL = 0x8902, POISON = 0x8903, CONDITIONAL = 0x8904, TWO = 0x8905,
                 UNKNOWN_BASE = 0x8906, CLONE = 0xFF000123;
constexpr std::uint16_t AV_STRENGTH_CODE = 5, AV_POISON_RESISTANCE = 19;

// Items with one or two effects each; the table cases get items of their own.
struct Fixture : ::testing::Test {
  std::vector<testing::ScriptSource> scripts;
  // Runs inside build() after the shared items are in place, so it can add to them or replace
  // them. What it captures by reference must still be alive then.
  std::function<void(snap::GameData&)> more;
  // Declared before game so that it outlives it; build() keeps the same order by resetting the
  // game before it replaces this.
  std::unique_ptr<testing::CookedGame> cooked;
  std::optional<Game> game;

  Game& build() {
    game.reset();
    cooked = testing::cooked_game_with_scripts(scripts, [&](snap::GameData& d) {
      d.item_records[EF_STRENGTH] = base_effect(EFFECT_RECOVERS, 0, AV_STRENGTH_CODE);
      d.item_records[EF_HEAL] = base_effect(0, 0, AV_HEALTH);
      d.item_records[EF_POISON] = base_effect(EFFECT_HOSTILE | EFFECT_DETRIMENTAL, 0, AV_HEALTH, AV_POISON_RESISTANCE);
      d.effect_lists[CHEM] = {effect_item(EF_STRENGTH, 5, 10)};
      d.effect_lists[INSTANT_HEAL] = {effect_item(EF_HEAL, 10, 0)};
      d.effect_lists[POISON] = {effect_item(EF_POISON, 8, 10)};
      // The first effect is instant and fails. The second fails because its two conditions are
      // separate groups, and the third holds because they are joined by OR.
      d.effect_lists[CONDITIONAL] = {effect_item(EF_STRENGTH, 1, 0, {}, {condition(false)}),
                                     effect_item(EF_STRENGTH, 1, 10, {}, {condition(false), condition(true)}),
                                     effect_item(EF_STRENGTH, 1, 10, {}, {condition(false, true), condition(true)})};
      d.effect_lists[TWO] = {effect_item(EF_STRENGTH, 1, 10), effect_item(EF_HEAL, 2, 10)};
      d.effect_lists[UNKNOWN_BASE] = {effect_item(EF_UNKNOWN, 4, 10)};
      if (more) more(d);
    });
    game.emplace(cooked->new_game());
    ziz::ignore(set_actor_value_base(*game, PLAYER_REF, AV_HEALTH, 100), "the fixture's player has the value");
    return *game;
  }
  // Counts the events of one code since the last build(), as each game starts its own log.
  std::size_t logged(std::uint32_t code) const {
    return static_cast<std::size_t>(
        std::ranges::count_if(game->event_log, [&](const LoggedEvent& e) { return e.event.code() == code; }));
  }
};

struct Changes : Fixture {};

TEST_F(Changes, AmountKindAndLimbsOfANewEntry) {
  struct Case {
    const char* what;
    snap::ItemData base;
    snap::EffectItem effect;  // its base effect is set per case
    bool permanent;
    MagicItemOptions options;
    std::optional<EffectChange> change;  // as it stands after the start
  };
  // The factor 1.3 may show only in the beneficial case, where 7 becomes floor(9.1) = 9. The
  // hostile and detrimental cases use the same options and keep 7 or -7.
  MagicItemOptions scaled;
  scaled.magnitude_mult = 1.3;
  // Health rises by 4 * 2 = 8. The change is not to a limb condition, so it keeps limb 27 as well
  // as having parts set.
  MagicItemOptions health_twice;
  health_twice.positive_health_mult = 2;
  health_twice.limb = 27;
  // This factor works on a fall only: the detrimental 4 becomes -4, then -2.
  MagicItemOptions rad_half;
  rad_half.negative_rad_level_mult = 0.5;
  rad_half.limb = 27;
  // Used by two cases: code 26 lies in the limb range 25 to 31 and drops limb 28, while code 6
  // lies outside it and keeps the limb.
  MagicItemOptions limb = {};
  limb.limb = 28;
  // Modifier and Once changes show their applied amount as soon as the entry has started. The
  // PerSecond rows leave applied at its default, as no time passes in this test.
  const Case cases[] = {
      {"a beneficial magnitude is scaled and floored", base_effect(0, 0, AV_HEALTH), effect_item(0, 7, 10), false,
       scaled, EffectChange{.code = AV_HEALTH, .kind = K::PerSecond, .amount = 9}},
      {"a hostile magnitude is not scaled", base_effect(EFFECT_HOSTILE, 0, 7), effect_item(0, 7, 10), false, scaled,
       EffectChange{.code = 7, .kind = K::PerSecond, .amount = 7}},
      {"hostile and detrimental", base_effect(EFFECT_HOSTILE | EFFECT_DETRIMENTAL, 0, 7), effect_item(0, 7, 10),
       false, scaled, EffectChange{.code = 7, .kind = K::PerSecond, .amount = -7}},
      {"detrimental", base_effect(EFFECT_DETRIMENTAL, 12, 7), effect_item(0, 7, 10), false, scaled,
       EffectChange{.code = 7, .kind = K::PerSecond, .amount = -7}},
      {"the effect's own value first", base_effect(0, 11, 7), effect_item(0, 3, 10, 8), false, {},
       EffectChange{.code = 8, .kind = K::PerSecond, .amount = 3}},
      {"no value at all", base_effect(0, 0, std::nullopt), effect_item(0, 3, 10), false, {}, std::nullopt},
      {"an archetype that changes nothing", base_effect(0, 5, 7), effect_item(0, 3, 10), false, {}, std::nullopt},
      {"a recovering effect is a modifier", base_effect(EFFECT_RECOVERS, 36, AV_STRENGTH_CODE),
       effect_item(0, 2, 10), false, {},
       EffectChange{.code = AV_STRENGTH_CODE, .kind = K::Modifier, .amount = 2, .applied = 2}},
      {"a permanent regeneration", base_effect(0x80, 0, AV_HEALTH), effect_item(0, 2, 0), true, {},
       EffectChange{.code = AV_HEALTH, .kind = K::PerSecond, .amount = 2}},
      {"a permanent change otherwise applies once", base_effect(0x81, 0, AV_STRENGTH_CODE), effect_item(0, 2, 0),
       true, {}, EffectChange{.code = AV_STRENGTH_CODE, .kind = K::Once, .amount = 2, .applied = 2}},
      {"limb damage always names Perception Condition", base_effect(EFFECT_RECOVERS, 35, 7), effect_item(0, 4, 10),
       false, {}, EffectChange{.code = 25, .kind = K::PerSecond, .amount = 4, .parts = true}},
      {"a multiplied Health change keeps the given limb", base_effect(0, 34, AV_HEALTH), effect_item(0, 4, 10), false,
       health_twice, EffectChange{.code = AV_HEALTH, .kind = K::PerSecond, .amount = 8, .parts = true, .limb = 27}},
      {"a multiplied Rad Level fall", base_effect(EFFECT_DETRIMENTAL, 34, AV_RAD_LEVEL), effect_item(0, 4, 10), false,
       rad_half, EffectChange{.code = AV_RAD_LEVEL, .kind = K::PerSecond, .amount = -2, .parts = true, .limb = 27}},
      {"a limb condition over time spreads without a limb", base_effect(0, 34, 26), effect_item(0, 4, 10), false,
       limb, EffectChange{.code = 26, .kind = K::PerSecond, .amount = 4, .parts = true}},
      {"another value over time keeps the limb", base_effect(0, 34, 6), effect_item(0, 4, 10), false, limb,
       EffectChange{.code = 6, .kind = K::PerSecond, .amount = 4, .parts = true, .limb = 28}},
  };
  // Each case gets a base effect and an item of its own. That lets all of them share one game,
  // because a repeat extends only an entry of the same item.
  more = [&](snap::GameData& d) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto base = static_cast<FormId>(0x8A00 + i);
      d.item_records[base] = cases[i].base;
      snap::EffectItem e = cases[i].effect;
      e.effect = base;
      d.effect_lists[static_cast<FormId>(0x8B00 + i)] = {e};
    }
  };
  build();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const MagicCast cast{.item = static_cast<FormId>(0x8B00 + i), .target = PLAYER_REF};
    const auto applied = apply_magic_item(*game, cast, c.permanent, c.options);
    // An effect that changes no value still makes an entry; only its change is empty.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].change, c.change);
    EXPECT_FALSE(applied[0].extended);
    EXPECT_FALSE(applied[0].inactive);
  }
}

TEST_F(Changes, ResistanceOnlyWithRefresh) {
  struct Case {
    double resistance;
    bool refresh;
    std::optional<double> amount;  // none: no entry
  };
  // The poison is worth -8. With refresh, 50 percent leaves -4, and 100 or more leaves no entry at
  // all. A resistance of -20 counts as 0, so it does not deepen the damage. Without refresh even
  // 100 changes nothing.
  const Case cases[] = {{50, true, -4}, {100, true, std::nullopt}, {150, true, std::nullopt},
                        {-20, true, -8}, {100, false, -8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resistance);
    // A new game for each case, or the cast would extend the poison entry of the case before and
    // never reach the resistance.
    Game& g = build();
    ziz::ignore(set_actor_value_base(g, PLAYER_REF, AV_POISON_RESISTANCE, c.resistance),
                "the fixture's player has the value");
    MagicItemOptions o;
    o.refresh = c.refresh;
    const std::uint32_t next = g.next_effect;
    const auto applied = apply_magic_item(g, {.item = POISON, .target = PLAYER_REF}, false, o);
    EXPECT_EQ(g.next_effect, next + 1);  // a resisted effect still takes its id
    if (!c.amount) {
      EXPECT_TRUE(applied.empty());
      EXPECT_TRUE(g.effects.empty());
      continue;
    }
    ASSERT_EQ(applied.size(), 1u);
    ASSERT_TRUE(applied[0].change);
    EXPECT_EQ(applied[0].change->amount, *c.amount);
  }
}

struct Entries : Fixture {};

TEST_F(Entries, ARepeatExtendsTheEntry) {
  struct Case {
    const char* what;
    bool refresh;
    double elapsed;  // of the first entry when the second cast comes
    double duration;
  };
  // The first entry lasts 50 s when the second cast of 20 s comes.
  const Case cases[] = {
      {"added", false, 4, 70},
      {"refreshed, the old one longer", true, 4, 50},
      {"refreshed, the new one longer", true, 35, 55},
      {"refreshed with NaN elapsed", true, std::nan(""), 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game& g = build();
    MagicItemOptions o;
    // Doubles the 10 s of CHEM to 20 for both casts.
    o.duration_mult = 2;
    ASSERT_EQ(apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, false, o).size(), 1u);
    EXPECT_EQ(g.effects[0].duration, 20);  // scaled: a recovering effect is neither hostile nor detrimental
    // Sets the state the second cast meets. Added, 50 + 20 is 70. Refreshed, 35 + 20 = 55 beats
    // 50, but 4 + 20 = 24 does not, and a NaN sum is ignored.
    g.effects[0].duration = 50;
    g.effects[0].elapsed = c.elapsed;
    o.refresh = c.refresh;
    const auto again = apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, false, o);
    ASSERT_EQ(g.effects.size(), 1u);
    EXPECT_EQ(g.effects[0].duration, c.duration);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].extended);
    // The entry keeps its id when extended, so an id held from the first cast stays good.
    EXPECT_EQ(again[0].id, g.effects[0].id);
    EXPECT_EQ(again[0].duration, c.duration);
    // Code 36 is logged for the extension alone, not for the first cast.
    EXPECT_EQ(logged(36), 1u);
  }

  // A permanent cast never extends, nor is extended.
  Game& g = build();
  // The second cast finds only a permanent entry, which the search passes over. The third is
  // permanent itself and does not search, so all three add an entry.
  apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, true, {});
  apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, false, {});
  apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, true, {});
  EXPECT_EQ(g.effects.size(), 3u);
  EXPECT_EQ(logged(36), 0u);
}

TEST_F(Entries, ACloneCastsItsSourcesEffects) {
  Game& g = build();
  // The effects come from CHEM, but the entry and its event name the clone as their source. A
  // later cast of CHEM itself would therefore add a second entry.
  g.instance_parents[CLONE] = CHEM;
  const auto applied = apply_magic_item(g, {.item = CLONE, .caster = 0x50, .target = PLAYER_REF}, false, {});
  ASSERT_EQ(applied.size(), 1u);
  ASSERT_EQ(g.effects.size(), 1u);
  const ActiveEffect& e = g.effects[0];
  EXPECT_EQ(e.source, CLONE);
  EXPECT_EQ(e.effect, EF_STRENGTH);
  EXPECT_EQ(e.caster, 0x50u);
  EXPECT_EQ(e.magnitude, 5u);
  EXPECT_NE(std::ranges::find(g.event_log, GameEvent(event::MagicEffectApplied{e.id, PLAYER_REF, CLONE, EF_STRENGTH}),
                              &LoggedEvent::event),
            g.event_log.end());
  // An item without effects gives an empty answer instead of failing.
  EXPECT_TRUE(apply_magic_item(g, {.item = 0x8999, .target = PLAYER_REF}, false, {}).empty());
}

TEST_F(Entries, EffectsAddedToAnItemAreCastWithIt) {
  Game& g = build();
  // The front list casts newest first, after the authored effects; the end
  // list oldest first, last.
  g.added_effects[CHEM].front = {effect_item(EF_HEAL, 1, 10), effect_item(EF_HEAL, 2, 10)};
  g.added_effects[CHEM].end = {effect_item(EF_STRENGTH, 3, 10)};
  const auto applied = apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, false, {});
  ASSERT_EQ(applied.size(), 4u);
  ASSERT_EQ(g.effects.size(), 4u);
  std::vector<std::uint32_t> magnitudes;
  for (const ActiveEffect& e : g.effects) magnitudes.push_back(e.magnitude);
  // The authored 5 comes first, then the front list reversed as 2 and 1, then the end list's 3.
  // Base effects repeat here, but each effect has its own index, so none extends another.
  EXPECT_EQ(magnitudes, (std::vector<std::uint32_t>{5, 2, 1, 3}));
  EXPECT_EQ(g.effects[1].effect, EF_HEAL);
}

TEST_F(Entries, AnInstantEffectStartsAndEnds) {
  Game& g = build();
  // Leaves 30 damage for the heal of 10 to work on, so 20 remains.
  damage_actor_value(g, PLAYER_REF, AV_HEALTH, 30);
  const auto applied = apply_magic_item(g, {.item = INSTANT_HEAL, .target = PLAYER_REF}, false, {});
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_FALSE(applied[0].inactive);
  ASSERT_TRUE(applied[0].change);
  EXPECT_EQ(applied[0].change->kind, K::Once);
  // The answer was filled between the start and the removal, so it still shows the 10 applied
  // although the entry is gone.
  EXPECT_EQ(applied[0].change->applied, 10);
  EXPECT_EQ(damage_of(g, PLAYER_REF, AV_HEALTH), 20);
  EXPECT_TRUE(g.effects.empty());
  EXPECT_EQ(logged(34), 1u);
  EXPECT_EQ(logged(35), 1u);
}

TEST_F(Entries, ConditionsOnlyOneAndSwitchedOffEffects) {
  Game& g = build();
  // Effect 0 (instant, fails) is skipped; 1 fails (two groups); 2 holds (one OR group).
  auto applied = apply_magic_item(g, {.item = CONDITIONAL, .target = PLAYER_REF}, false, {});
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_TRUE(applied[0].inactive);
  // The index is the effect's place in the item's list, so the skipped effect 0 leaves a gap: the
  // first entry has index 1.
  EXPECT_EQ(g.effects[0].index, 1u);
  EXPECT_TRUE(g.effects[0].inactive);
  ASSERT_TRUE(applied[0].change);
  EXPECT_EQ(applied[0].change->applied, 0);  // an inactive entry is not started
  EXPECT_FALSE(applied[1].inactive);
  EXPECT_EQ(g.effects[1].index, 2u);

  // Permanent: the failing instant effect is kept, inactive.
  Game& p = build();
  applied = apply_magic_item(p, {.item = CONDITIONAL, .target = PLAYER_REF}, true, {});
  ASSERT_EQ(applied.size(), 3u);
  EXPECT_TRUE(applied[0].inactive);
  EXPECT_EQ(p.effects.size(), 3u);

  Game& o = build();
  MagicItemOptions one;
  one.only_one = true;
  // Place 1 of TWO is the healing effect; the strength effect at place 0 is passed over.
  one.index = 1;
  applied = apply_magic_item(o, {.item = TWO, .target = PLAYER_REF}, false, one);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].effect, EF_HEAL);
  // Now effect 0 is left out by the item's own switch instead of the options. The healing entry of
  // the cast above is still running, so this cast extends it.
  o.switched_off_effects[TWO] = {0};
  applied = apply_magic_item(o, {.item = TWO, .target = PLAYER_REF}, false, {});
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].effect, EF_HEAL);
  EXPECT_TRUE(applied[0].extended);
}

// The once-a-second pass tests an entry's conditions where the cast took
// its effect from: a clone's entry by its source's effect, an added effect
// by its own. An entry that runs while they fail is switched off.
TEST_F(Entries, ConditionsAreTestedAgainWhereTheCastTookTheEffect) {
  struct Case {
    const char* name;
    FormId cast;
    // Applied to the built game, since clones and added effects are part of its state and not of
    // the cooked data.
    void (*edit)(Game&);
  };
  const Case cases[] = {
      {"the item itself", CONDITIONAL, [](Game&) {}},
      {"a clone of it", CLONE, [](Game& g) { g.instance_parents[CLONE] = CONDITIONAL; }},
      {"an effect added at the end", CHEM,
       [](Game& g) { g.added_effects[CHEM].end = {effect_item(EF_STRENGTH, 1, 10, {}, {condition(false)})}; }},
      {"an effect added in front", CHEM,
       [](Game& g) { g.added_effects[CHEM].front = {effect_item(EF_STRENGTH, 1, 10, {}, {condition(false)})}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game& g = build();
    c.edit(g);
    (void)apply_magic_item(g, {.item = c.cast, .target = PLAYER_REF}, false, {});
    // For CONDITIONAL and its clone this is the entry of effect 1, the only one whose conditions
    // fail there. In the other cases it is the added effect.
    auto failing = std::ranges::find_if(g.effects, [](const ActiveEffect& e) { return e.inactive; });
    ASSERT_NE(failing, g.effects.end());
    const std::uint32_t id = failing->id;
    failing->inactive = false;  // as if its conditions held when it was cast
    // The entry lasts 10 s, so after one second it is still listed, and its being inactive can
    // only come from the conditions.
    advance_active_effects(g, 1);
    auto after = std::ranges::find(g.effects, id, &ActiveEffect::id);
    ASSERT_NE(after, g.effects.end());
    EXPECT_TRUE(after->inactive);
  }
}

// A condition list a script edited for an authored effect is that effect's
// list from then on, for the cast and for the once-a-second pass alike; the
// edit belongs to the id the script named, so a clone edited on its own
// keeps its source's list for the source, and the other way round.
TEST_F(Entries, ConditionListsScriptsEditedAreTheOnesTested) {
  struct Case {
    const char* name;
    FormId cast;
    std::uint64_t index;
    FormId edited;
    snap::ConditionList list;
    bool inactive;
  };
  // At index 1 the authored list fails. The last two rows cast the same clone: an edit under its
  // own id is used, while an edit under the source's id leaves the clone with the authored list
  // and so inactive.
  const Case cases[] = {
      {"a failing list made to hold", CONDITIONAL, 1, CONDITIONAL, {condition(true)}, false},
      {"a failing list emptied", CONDITIONAL, 1, CONDITIONAL, {}, false},
      {"an effect without conditions given a failing one", CHEM, 0, CHEM, {condition(false)}, true},
      {"the clone's own edit", CLONE, 1, CLONE, {condition(true)}, false},
      {"the source's edit, cast as the clone", CLONE, 1, CONDITIONAL, {condition(true)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game& g = build();
    g.instance_parents[CLONE] = CONDITIONAL;
    // The key holds the id the script named and the effect's place in the item's list, so the
    // clone's edit and its source's do not meet.
    condition_overrides(g)[ConditionKey{1, c.edited, static_cast<std::int32_t>(c.index), 0}] = c.list;
    MagicItemOptions one;
    // Casts the edited effect alone, so the single answer is the one under test. It lasts 10 s, so
    // it gets an entry even when its conditions fail.
    one.only_one = true;
    one.index = c.index;
    const auto applied = apply_magic_item(g, {.item = c.cast, .target = PLAYER_REF}, false, one);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].inactive, c.inactive);
    // An emptied list leaves the effect to no test at all.
    if (c.list.empty()) continue;
    auto entry = std::ranges::find(g.effects, applied[0].id, &ActiveEffect::id);
    ASSERT_NE(entry, g.effects.end());
    entry->inactive = !c.inactive;  // as if the other answer had been given at the cast
    // Starting from the wrong state shows that the pass works both ways: it switches an entry on
    // as well as off.
    advance_active_effects(g, 1);
    entry = std::ranges::find(g.effects, applied[0].id, &ActiveEffect::id);
    ASSERT_NE(entry, g.effects.end());
    EXPECT_EQ(entry->inactive, c.inactive);
  }
}

TEST_F(Entries, AnUnknownBaseEffectChangesNothing) {
  Game& g = build();
  MagicItemOptions o;
  o.duration_mult = 3;
  const auto applied = apply_magic_item(g, {.item = UNKNOWN_BASE, .target = PLAYER_REF}, false, o);
  // With no data for the base effect there is no change or script to work out, but the entry is
  // still made.
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_FALSE(applied[0].change);
  ASSERT_EQ(g.effects.size(), 1u);
  EXPECT_FALSE(g.effects[0].script);
  EXPECT_EQ(g.effects[0].duration, 10);  // an unknown base effect's duration is not scaled
}

// A script effect's start and finish blocks, run without any run
// machinery installed.
TEST_F(Entries, AScriptEffectRunsItsBlocks) {
  static constexpr FormId EFFECT_SCRIPT = 0x8A20, EF_SCRIPTED = 0x8A21, SCRIPTED = 0x8A22, LASTING = 0x8A23;
  // Each block adds a digit to RunsA, 1 for the start and 2 for the finish, so the number shows
  // which blocks ran and in what order. They are written as GameMode blocks and given their real
  // event numbers in `more`.
  scripts = {{EFFECT_SCRIPT, "EffectScript",
              "scn EffectScript\nBegin GameMode\n  set RunsA to RunsA * 10 + 1\nEnd\n"
              "Begin GameMode\n  set RunsA to RunsA * 10 + 2\nEnd\n"}};
  more = [](snap::GameData& d) {
    snap::CompiledScript& s = d.scripts[d.script_index.at(EFFECT_SCRIPT)];
    s.body.blocks[0].event = 17;  // ScriptEffectStart
    s.body.blocks[1].event = 18;  // ScriptEffectFinish
    // Archetype 1 changes no actor value, so the entry has only its script to run.
    snap::ItemData e = base_effect(0, 1, std::nullopt);
    e.form_a = EFFECT_SCRIPT;
    d.item_records[EF_SCRIPTED] = e;
    d.effect_lists[SCRIPTED] = {effect_item(EF_SCRIPTED, 1, 0)};
    d.effect_lists[LASTING] = {effect_item(EF_SCRIPTED, 1, 10)};
  };
  Game& g = build();
  (void)apply_magic_item(g, {.item = SCRIPTED, .target = PLAYER_REF}, false, {});
  EXPECT_EQ(sim::global_value(g.sim, testing::runs_sample::RUNS_A).value(), 12.0f);  // instant: started, ended
  (void)apply_magic_item(g, {.item = LASTING, .target = PLAYER_REF}, false, {});
  // RunsA was 12, and one more start makes 12 * 10 + 1 = 121. No finish digit follows, because the
  // lasting entry is still running.
  EXPECT_EQ(sim::global_value(g.sim, testing::runs_sample::RUNS_A).value(), 121.0f);
  ASSERT_EQ(g.effects.size(), 1u);
  // While it runs, the entry has a script instance of its own, kept under its id.
  EXPECT_TRUE(g.instances.contains(InstanceOwner::effect(g.effects[0].id)));
  EXPECT_TRUE(std::ranges::none_of(
      g.event_log, [](const LoggedEvent& e) { return e.event.as<event::ScriptFailure>() != nullptr; }));
}

// The player's OnMagicEffectHit blocks and the extender handlers of the
// event leave digits in RunsA: handler 3 and block 1 for the strength
// effect, handler 4 and block 2 for the healing one.
struct EffectHits : Fixture {
  static constexpr FormId HIT_BLOCKS = 0x8A01, FN_THREE = 0x8A02, FN_FOUR = 0x8A03;
  static constexpr FormId THRICE = 0x8A10, INTERLEAVED = 0x8A11;
  static constexpr std::uint16_t BLOCK_ON_MAGIC_EFFECT_HIT = 22;

  EffectHits() {
    // Makes a function script that adds the digit d to RunsA. The doubled braces come out of fmt
    // as {}, the function's empty parameter list.
    auto digit = [](FormId id, const char* name, int d) {
      return testing::ScriptSource{id, name,
                                   fmt::format("scn {}\nBegin Function {{}}\n  set RunsA to RunsA * 10 + {}\nEnd\n",
                                               name, d)};
    };
    scripts = {
        {HIT_BLOCKS, "HitBlocks",
         "scn HitBlocks\nBegin GameMode\n  set RunsA to RunsA * 10 + 1\nEnd\n"
         "Begin GameMode\n  set RunsA to RunsA * 10 + 2\nEnd\n"},
        digit(FN_THREE, "FnThree", 3),
        digit(FN_FOUR, "FnFour", 4),
    };
    more = [](snap::GameData& d) {
      snap::CompiledScript& blocks = d.scripts[d.script_index.at(HIT_BLOCKS)];
      // The blocks are filtered by base effect: the first runs for strength hits only, the second
      // for healing hits only.
      const FormId params[] = {EF_STRENGTH, EF_HEAL};
      for (std::size_t k = 0; k < 2; ++k) {
        blocks.body.blocks[k].event = BLOCK_ON_MAGIC_EFFECT_HIT;
        blocks.body.blocks[k].params =
            std::vector<script::Arg>{script::Arg::Int{static_cast<std::int32_t>(params[k])}};
      }
      // The blocks run on the target of the cast, so the script hangs on the player's base.
      d.base_scripts[PLAYER_BASE] = HIT_BLOCKS;
      d.script_library.block_names[BLOCK_ON_MAGIC_EFFECT_HIT] = "OnMagicEffectHit";
      d.effect_lists[THRICE] = {effect_item(EF_STRENGTH, 1, 10), effect_item(EF_STRENGTH, 2, 10),
                                effect_item(EF_STRENGTH, 3, 10)};
      d.effect_lists[INTERLEAVED] = {effect_item(EF_STRENGTH, 1, 10), effect_item(EF_HEAL, 2, 10),
                                     effect_item(EF_STRENGTH, 3, 10)};
    };
  }
  Game& build_with_handlers() {
    Game& g = build();
    // Each handler is filtered to one base effect, so FnThree answers strength hits and FnFour
    // healing hits. They go into the built game, so every build() needs them set again.
    g.event_handlers = {
        EventHandler{"onmagiceffecthit", "OnMagicEffectHit", {{2, ScriptValue::ref(EF_STRENGTH)}},
                     ScriptValue::ref(FN_THREE), 0, 1, 0},
        EventHandler{"onmagiceffecthit", "OnMagicEffectHit", {{2, ScriptValue::ref(EF_HEAL)}},
                     ScriptValue::ref(FN_FOUR), 1, 1, 0},
    };
    return g;
  }
  // The global is a float, and the longest expected number, 314231, is below 2^24, so each digit
  // is exact.
  float runs_a() { return sim::global_value(game->sim, testing::runs_sample::RUNS_A).value(); }
};

TEST_F(EffectHits, OncePerRunOfABaseEffectThatTookHold) {
  struct Case {
    const char* what;
    FormId item;
    bool permanent;
    float digits;  // handler then block, effect by effect
  };
  // In 3142 the strength effect leaves 3 and 1, then the healing one 4 and 2. THRICE leaves one
  // pair because neighbours of one base effect merge, while INTERLEAVED leaves three since its
  // strength effects are not neighbours. In CONDITIONAL only the last effect is active, hence a
  // single 31.
  const Case cases[] = {
      {"two effects, each in turn", TWO, false, 3142},
      {"three of one base effect in a row count once", THRICE, false, 31},
      {"a base effect again after another counts again", INTERLEAVED, false, 314231},
      {"an instant effect has ended but took hold", INSTANT_HEAL, false, 42},
      {"an inactive entry did not take hold", CONDITIONAL, false, 31},
      {"a permanent cast raises nothing", TWO, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game& g = build_with_handlers();
    (void)apply_magic_item(g, {.item = c.item, .caster = 0x50, .target = PLAYER_REF}, c.permanent, {});
    EXPECT_EQ(runs_a(), c.digits);
  }

  // An extended entry took hold again.
  Game& g = build_with_handlers();
  (void)apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, false, {});
  // Clears the digits of the first cast, so that 31 below can come only from the extension.
  ASSERT_TRUE(sim::set_global(g.sim, testing::runs_sample::RUNS_A, 0));
  const auto again = apply_magic_item(g, {.item = CHEM, .target = PLAYER_REF}, false, {});
  ASSERT_TRUE(again.at(0).extended);
  EXPECT_EQ(runs_a(), 31.0f);
  // The block runs after the handler and after the extension was logged, so its own record closes
  // the log.
  EXPECT_EQ(g.event_log.back().event,
            GameEvent(event::ScriptBlockRun{"HitBlocks", "OnMagicEffectHit", PLAYER_REF}));
}

}  // namespace
}  // namespace ziz::game
