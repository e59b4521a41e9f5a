/*
 * Drives the needs, their stages and the timed effects through a small fixture game, then checks
 * values, stored state and recorded events. Most tests build a game with game(), write actor
 * entries or effects straight into its state, pass time with update_needs or
 * advance_active_effects, and compare the outcome with sums worked out by hand. Several also
 * measure processor time, to show that work grows in step with the number of effects. Unless a
 * test changes it, the time scale is 30, so one game hour is 120 real seconds.
 */
#include "ziz/game/rules/needs.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/effects_over_time.hpp"
#include "ziz/game/rules/need_stages.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr std::uint16_t DEHYDRATION = 73, HUNGER = 74, SLEEP = 75, RADS = 54;
constexpr FormId TIME_SCALE = 0x7A00, THIRSTY = 0x7B01, PARCHED = 0x7B02, THIRSTY_SPELL = 0x7C01,
                 PARCHED_SPELL = 0x7C02, GLOWING = 0x7B10, GLOWING_SPELL = 0x7C10, ADDICTION = 0x7D00,
                 CHEM = 0x7D01, NPC = testing::sample::RAIDER_REF;
constexpr double INF = std::numeric_limits<double>::infinity();

struct Setup {
  float time_scale = 30;
  // Left empty, the setting is absent and the default of 10 seconds a point applies.
  std::optional<float> dehydration_rate;
  bool stages = false;
};

// Builds the data that the tests share. The stage tables are added only on request, so the other
// tests run without stage changes or notices.
testing::RulesGame game(Setup s = {}) {
  return testing::rules_game({
      .data =
          [&](snap::GameData& d) {
            if (s.stages) {
              // Rows rise in threshold, as the stage search from the end of the table needs.
              d.need_stages[DEHYDRATION] = {{THIRSTY, 200, THIRSTY_SPELL}, {PARCHED, 600, PARCHED_SPELL}};
              d.need_stages[RADS] = {snap::U32Triple{GLOWING, 200, GLOWING_SPELL}};
            }
            d.record_types[ADDICTION] = {'S', 'P', 'E', 'L'};
            d.equip_types[ADDICTION] = static_cast<std::int64_t>(SPELL_ADDICTION);
            d.record_types[CHEM] = {'A', 'L', 'C', 'H'};
            // This link makes ADDICTION the withdrawal of CHEM, which is what lets a dose of the
            // one hold back the other.
            d.ingestibles[CHEM].withdrawal_effect = ADDICTION;
          },
      .sim =
          [&](snap::SimData& sim) {
            sim.global_ids["timescale"] = TIME_SCALE;
            sim.global_values[TIME_SCALE] = s.time_scale;
            if (s.dehydration_rate) sim.settings["fhcdehydrationrate"] = *s.dehydration_rate;
            // Setting names are stored in lower case here, while the rules ask for them in mixed
            // case.
            sim.settings["sdehydrationincrease"] = std::string("You are thirsty.");
            // A text of blanks only must count as no text, so leaving the last stage shows no
            // notice.
            sim.settings["sdehydrationnotsick"] = std::string("  ");
          },
  });
}

// A missing value reads as -1, so it cannot pass for a need that is at zero.
double need(testing::RulesGame& g, std::uint16_t code) { return actor_value(*g, PLAYER_REF, code).value_or(-1); }

TEST(HardcoreNeeds, GrowthPerStepOfAtMostAnHour) {
  // At 120 seconds an hour the default rates of 10, 25 and 50 give 12, 4.8 and 2.4 points, cut to
  // 12, 4 and 2. A negative or NaN span must leave everything at zero.
  struct Case {
    double hours;
    double dehydration, hunger, sleep;
    double seconds;
  };
  const Case cases[] = {
      {1, 12, 4, 2, 120},     // per hour 4.8 counts as 4: only the whole part
      {2.5, 30, 10, 5, 300},  // steps of 1, 1 and 0.5 hours
      {0, 0, 0, 0, 0},
      {-3, 0, 0, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto g = game();
    set_hardcore(*g, true);
    const PassTimeReport r = update_needs(*g, c.hours, false, true);
    EXPECT_EQ(need(g, DEHYDRATION), c.dehydration) << c.hours;
    EXPECT_EQ(need(g, HUNGER), c.hunger) << c.hours;
    EXPECT_EQ(need(g, SLEEP), c.sleep) << c.hours;
    EXPECT_EQ(r.seconds, c.seconds) << c.hours;
    // The report lists the needs in the order of NEED_RATES, each with its value before and after.
    EXPECT_EQ(r.needs, (std::vector<NeedChange>{{0, DEHYDRATION, c.dehydration}, {0, HUNGER, c.hunger}, {0, SLEEP, c.sleep}}));
    // The event is recorded even when no time passes, and its seconds are the corrected span, not
    // the raw one.
    const auto advanced = g.events_of<event::NeedsAdvanced>();
    ASSERT_EQ(advanced.size(), 1u);
    EXPECT_EQ(advanced[0].seconds, c.seconds);
  }
}

TEST(HardcoreNeeds, SlowRatesCarryTheirFractions) {
  auto g = game({.dehydration_rate = 600});  // 0.2 points an hour
  set_hardcore(*g, true);
  std::vector<double> seen;
  for (int i = 0; i < 5; ++i) {
    (void)update_needs(*g, 1, false, true);
    seen.push_back(need(g, DEHYDRATION));
  }
  // The carry runs 0.2, 0.4, 0.6, 0.8 and reaches a whole point only in the fifth hour.
  EXPECT_EQ(seen, (std::vector<double>{0, 0, 0, 0, 1}));
  // Five sums of 0.2 may miss 1 by a rounding error, so the carry left over is compared with a
  // tolerance.
  EXPECT_NEAR(g->player.need_carry.at(DEHYDRATION), 0, 1e-6);
}

TEST(HardcoreNeeds, SleepRelievesBeforeEachStepGrows) {
  auto g = game();
  set_hardcore(*g, true);
  g->extra[PLAYER_REF].actor_values[SLEEP] = 200;
  // Code 16 is Health: restore_health is expected to report these 30 points and drop the entry.
  g->extra[PLAYER_REF].av_damage[16] = 30;
  g->extra[PLAYER_REF].av_damage[27] = 100;  // a crippled left arm
  // With hardcore on, sleep heals only when both tweaks are set; without bHardcoreTweaks the mode
  // itself forbids it.
  g->tweaks.bHardcoreTweaks = true;
  g->tweaks.bSleepingHeals = true;
  const PassTimeReport r = update_needs(*g, 3, true, true);
  // Each hour takes 60 off and then adds 2, a net loss of 58: 200, 142, 84, 26.
  EXPECT_EQ(need(g, SLEEP), ((200 - 60 + 2) - 60 + 2) - 60 + 2);
  EXPECT_EQ(r.health_restored, 30);
  EXPECT_EQ(r.healed_limbs, (std::vector<std::uint16_t>{27}));
  EXPECT_FALSE(g->extra[PLAYER_REF].av_damage.contains(16));

  (void)update_needs(*g, 5, true, true);
  // From 26 the first hour falls to 0 and grows to 2, and each later hour ends at 2 again.
  EXPECT_EQ(need(g, SLEEP), 2);  // never below 0 before the growth
}

// The mode is never switched on here, so the report lists no needs and sleep may heal without any
// tweak.
TEST(HardcoreNeeds, OffGrowsNothingAndHealsOnlyTheSleeper) {
  auto g = game();
  g->extra[PLAYER_REF].av_damage[16] = 10;
  EXPECT_TRUE(update_needs(*g, 2, false, true).needs.empty());
  EXPECT_EQ(need(g, DEHYDRATION), 0);
  // Two hours awake leave the damage alone; the same two hours asleep, below, give back all 10.
  EXPECT_EQ(g->extra[PLAYER_REF].av_damage.at(16), 10);
  EXPECT_EQ(update_needs(*g, 2, true, true).health_restored, 10);
}

TEST(HardcoreNeeds, SwitchingOffClearsTheNeedsForGood) {
  auto g = game();
  set_hardcore(*g, true);
  // Switching on twice must not mark the player as having had the mode off.
  set_hardcore(*g, true);
  EXPECT_FALSE(g->player.hardcore_was_off);
  (void)update_needs(*g, 1, false, true);
  // A permanent change is stored apart from the base, so zeroing the base alone would leave Hunger
  // at 3.
  g->extra[PLAYER_REF].av_permanent[HUNGER] = 3;
  set_hardcore(*g, false);
  EXPECT_EQ(need(g, DEHYDRATION), 0);
  EXPECT_EQ(need(g, HUNGER), 0);
  EXPECT_TRUE(g->player.need_carry.empty());
  set_hardcore(*g, true);
  EXPECT_TRUE(hardcore_on(*g));
  // The mark outlasts switching the mode on again; nothing in set_hardcore takes it back.
  EXPECT_TRUE(g->player.hardcore_was_off);
}

// Spans of 0, 1, 10,000 and infinitely many hours all end, move the player
// through the stages and end the timed effects. An endless span grows the
// needs hour by hour up to the step bound; its endless rest would make a
// need no save can hold, so it adds nothing.
TEST(HardcoreNeeds, AnySpanEndsWithItsStageChanges) {
  struct Case {
    double hours;
    double dehydration;
    std::optional<FormId> stage;
    bool timed_effect_left;
  };
  const Case cases[] = {
      {0, 0, std::nullopt, true},
      {1, 12, std::nullopt, true},
      {10'000, 120'000, PARCHED, false},
      {INF, 12.0 * MAX_NEED_STEPS, PARCHED, false},
  };
  for (const Case& c : cases) {
    auto g = game({.stages = true});
    set_hardcore(*g, true);
    // One hour is only 120 of the effect's 3600 seconds, so it survives the short spans and ends
    // in the long ones.
    g->effects.push_back(ActiveEffect{.id = 1, .target = NPC, .source = 0x9999, .duration = 3600});
    const auto started = ziz::testing::process_cpu_time();
    const PassTimeReport r = update_needs(*g, c.hours, false, true);
    // A generous bound: it is there to catch a loop that follows the span without limit, not to
    // measure speed.
    EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(20)) << c.hours;
    EXPECT_EQ(need(g, DEHYDRATION), c.dehydration) << c.hours;
    EXPECT_EQ(r.needs.front().after, c.dehydration) << c.hours;
    const auto stage = g->player.need_stages.find(DEHYDRATION);
    EXPECT_EQ(stage == g->player.need_stages.end() ? std::nullopt : std::optional(stage->second), c.stage) << c.hours;
    EXPECT_EQ(!g->effects.empty(), c.timed_effect_left) << c.hours;
    if (c.stage) {
      // From no stage straight to the second: one change, one notice.
      EXPECT_EQ(g.events_of<event::NeedStageChanged>(),
                (std::vector<event::NeedStageChanged>{{PARCHED, PARCHED_SPELL, c.dehydration, PLAYER_REF, DEHYDRATION}}));
      EXPECT_EQ(g.events_of<event::NotificationShown>(),
                (std::vector<event::NotificationShown>{{"You are thirsty.", std::nullopt, 3.0f}}));
      // Only the second stage's spell is there, as the first stage was never entered on the way.
      EXPECT_EQ(g->extra.at(PLAYER_REF).spells, (std::vector<FormId>{PARCHED_SPELL}));
    } else {
      EXPECT_TRUE(g.events_of<event::NeedStageChanged>().empty()) << c.hours;
    }
  }
}

// A player carrying many lasting effects: passing an hour counts the ones
// that ended by a look-up each, not a walk of the list each.
TEST(HardcoreNeeds, ManyPlayerEffectsAreCountedInProportion) {
  const auto pass_hour = [](std::uint32_t n) {
    auto g = game();
    // The effects are permanent, so the hour ends none of them and the time measured goes into
    // ageing and counting.
    for (std::uint32_t id = 1; id <= n; ++id)
      g->effects.push_back(ActiveEffect{.id = id, .target = PLAYER_REF, .source = 0x9999, .permanent = true});
    const auto start = ziz::testing::process_cpu_time();
    const PassTimeReport report = update_needs(*g, 1.0, false, true);
    const auto took = ziz::testing::process_cpu_time() - start;
    EXPECT_EQ(report.ended_player_effects, 0u);
    EXPECT_EQ(g->effects.size(), n);
    return took;
  };
  const auto small = pass_hour(2000);
  const auto large = pass_hour(20000);
  // Ten times the effects may take up to thirty times as long. That leaves room for noise, while a
  // walk of the list for each effect would take about a hundred times as long.
  EXPECT_LT(large, ziz::testing::at_least_a_tick(small) * 30);
}

TEST(NeedStages, ThresholdsOverridesAndHardcoreOff) {
  auto g = game({.stages = true});
  set_hardcore(*g, true);
  g->extra[PLAYER_REF].actor_values[DEHYDRATION] = 200;  // exactly the threshold
  g->extra[PLAYER_REF].actor_values[RADS] = 250;
  // An override that holds no form means the stage brings no spell at all, unlike a missing
  // override, which leaves the stage its own.
  g->stage_spell_overrides[GLOWING] = std::nullopt;
  update_need_stages(*g);
  // The radiation stage is still stored although its spell was overridden away.
  EXPECT_EQ(g->player.need_stages, (std::map<std::uint16_t, FormId>{{RADS, GLOWING}, {DEHYDRATION, THIRSTY}}));
  EXPECT_EQ(g->extra.at(PLAYER_REF).spells, (std::vector<FormId>{THIRSTY_SPELL}));  // the override brings none
  // Radiation is handled first, so its event leads, and it names the stage's own spell in spite of
  // the override.
  EXPECT_EQ(g.events_of<event::NeedStageChanged>().front(),
            (event::NeedStageChanged{GLOWING, GLOWING_SPELL, 250, PLAYER_REF, RADS}));

  const std::size_t mark = g->event_log.size();
  update_need_stages(*g);
  EXPECT_EQ(g->event_log.size(), mark);  // nothing changed, nothing recorded

  // Leaving the stage must end running effects that came from its spell, not just take the spell
  // off the list.
  g->effects.push_back(ActiveEffect{.id = 7, .target = PLAYER_REF, .source = THIRSTY_SPELL, .permanent = true});
  // The flag is written directly because set_hardcore would zero the need first; the event below
  // can then show the value still at 200.
  g->player.hardcore = false;
  update_need_stages(*g);
  // Radiation does not depend on hardcore mode, so its stage remains.
  EXPECT_EQ(g->player.need_stages, (std::map<std::uint16_t, FormId>{{RADS, GLOWING}}));
  EXPECT_TRUE(g->extra.at(PLAYER_REF).spells.empty());
  EXPECT_TRUE(g->effects.empty());
  EXPECT_EQ(g.events_of<event::NeedStageChanged>().back(),
            (event::NeedStageChanged{std::nullopt, std::nullopt, 200, PLAYER_REF, DEHYDRATION}));
  // The single notice is the increase on entering the Dehydration stage; radiation has none.
  EXPECT_EQ(g.events_of<event::NotificationShown>().size(), 1u);  // "NotSick" is only white space
}

TEST(EffectsOverTime, PerSecondChangesStopAtTheirDuration) {
  auto g = game();
  ziz::ignore(set_actor_value_base(*g, NPC, AV_HEALTH, 100),
              "the fixture's actor has the value");  // a Health loss is a hit: enough to live through it
  // The first effect has one second left of its ten, so a pass of 120 seconds may apply only 1 x 2
  // points of damage. The third never runs out but finds no damage to mend.
  g->effects = {
      ActiveEffect{.id = 1, .target = NPC, .source = 0x9999, .duration = 10, .elapsed = 9,
                   .change = EffectChange{.code = 16, .kind = EffectChangeKind::PerSecond, .amount = -2}},
      ActiveEffect{.id = 2, .target = NPC, .source = 0x9999, .duration = 5, .elapsed = 1, .inactive = true},
      ActiveEffect{.id = 3, .target = NPC, .source = 0x9999, .permanent = true,
                   .change = EffectChange{.code = 15, .kind = EffectChangeKind::PerSecond, .amount = 1}},
  };
  advance_active_effects(*g, 120);
  EXPECT_EQ(g->extra.at(NPC).av_damage.at(16), 2);  // one second's worth
  ASSERT_EQ(g->effects.size(), 1u);                   // the inactive one aged out too
  EXPECT_EQ(g->effects[0].id, 3u);
  EXPECT_EQ(g->effects[0].change->applied, 0);  // no damage to mend
  // Both the effect that ran its course and the inactive one are recorded as ended.
  EXPECT_EQ(g.events_of<event::ActiveEffectEnded>().size(), 2u);

  g->extra.at(NPC).av_damage[15] = 50;
  // Now there is damage to mend: 20 seconds at 1 a second bring 50 down to 30.
  advance_active_effects(*g, 20);
  EXPECT_EQ(g->extra.at(NPC).av_damage.at(15), 30);
  // Effects no longer change a dead actor, so the damage stays at 30 over the next 20 seconds.
  g->extra.at(NPC).dead = true;
  advance_active_effects(*g, 20);
  EXPECT_EQ(g->extra.at(NPC).av_damage.at(15), 30);
}

TEST(EffectsOverTime, AnEndlessSpanMendsAllDamageAndNothingBecomesNaN) {
  auto g = game();
  g->extra[NPC].av_damage[15] = 50;
  g->extra[NPC].av_damage[16] = 20;
  g->effects = {
      ActiveEffect{.id = 1, .target = NPC, .source = 0x9999, .permanent = true,
                   .change = EffectChange{.code = 15, .kind = EffectChangeKind::PerSecond, .amount = 1}},
      ActiveEffect{.id = 2, .target = NPC, .source = 0x9999, .permanent = true,
                   .change = EffectChange{.code = 16, .kind = EffectChangeKind::PerSecond, .amount = 0}},
  };
  advance_active_effects(*g, INF);
  // Damage mended in full loses its entry instead of staying behind as a zero.
  EXPECT_FALSE(g->extra.at(NPC).av_damage.contains(15));
  EXPECT_EQ(g->extra.at(NPC).av_damage.at(16), 20);  // 0 x infinity applies nothing
  EXPECT_EQ(g->effects[1].change->applied, 0);
}

TEST(EffectsOverTime, HealthLostOverTimeKeepsThePlayersProtections) {
  struct Case {
    const char* what;
    bool god;
    std::uint8_t immortal;
    double per_second;  // for 10 seconds, from 40 Health
    double health;
  };
  // Ten seconds at -2 take 20 of the 40 Health, and at -10 they would take 100, more than there
  // is. The stronger loss shows that mode 2 blocks it whole and mode 1 stops it at 1.
  const Case cases[] = {
      {"the loss is taken as damage", false, 0, -2, 20},
      {"god mode loses nothing", true, 0, -2, 40},
      {"invulnerable loses nothing", false, 2, -10, 40},
      {"immortal keeps 1 Health", false, 1, -10, 1},
      {"an unknown mode counts as off", false, 9, -2, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = game();
    g->difficulty = 5;  // custom, every multiplier 1
    ziz::ignore(set_actor_value_base(*g, PLAYER_REF, AV_HEALTH, 40), "the fixture's player has the value");
    g->god_mode = c.god;
    // The braces accept a number with no named mode, such as 9, which the rules must treat as no
    // protection.
    g->immortal_mode = ImmortalMode{c.immortal};
    g->effects = {ActiveEffect{.id = 1, .target = PLAYER_REF, .source = 0x9999, .duration = 10,
                               .change = EffectChange{.code = AV_HEALTH, .kind = EffectChangeKind::PerSecond,
                                                      .amount = c.per_second}}};
    advance_active_effects(*g, 10);
    EXPECT_EQ(actor_value(*g, PLAYER_REF, AV_HEALTH).value_or(-1), c.health);
    // The effect runs out even where the player's protection blocked its loss.
    EXPECT_TRUE(g->effects.empty());
  }
}

TEST(EffectsOverTime, HealingOverTimeReachesTheLimbs) {
  auto g = game();
  ActorEntry& npc = g->extra[NPC];
  npc.av_damage[AV_HEALTH] = 60;
  // Each limb gets 20 damage, so the sixth of 60 that reaches it, 10, leaves a remainder to check.
  for (std::uint16_t limb = 25; limb <= 31; ++limb) npc.av_damage[limb] = 20;
  g->effects = {
      // 6 Health a second for 10 seconds: 60, and a sixth of it to each limb.
      ActiveEffect{.id = 1, .target = NPC, .source = 0x9999, .duration = 10,
                   .change = EffectChange{.code = AV_HEALTH, .kind = EffectChangeKind::PerSecond, .amount = 6,
                                          .parts = true}},
      // A limb's own heal mends at least 100.
      ActiveEffect{.id = 2, .target = NPC, .source = 0x9999, .duration = 10,
                   .change = EffectChange{.code = 27, .kind = EffectChangeKind::PerSecond, .amount = 0.5,
                                          .parts = true, .limb = 27}},
  };
  advance_active_effects(*g, 10);
  const auto& damage = g->extra.at(NPC).av_damage;
  // 27 is left out of the loop below because its own effect mends it fully: 0.5 x 10 is just 5,
  // but the minimum of 100 covers all its damage.
  EXPECT_FALSE(damage.contains(AV_HEALTH));
  EXPECT_FALSE(damage.contains(27));
  for (std::uint16_t limb : {25, 26, 28, 29, 30, 31}) EXPECT_EQ(damage.at(limb), 10) << limb;
}

TEST(EffectsOverTime, AnEffectActiveAgainDispelsTheOthers) {
  constexpr FormId DISPEL = 0x7E00, DISPEL_SPELL = 0x7E01, OTHER = 0x7E02;
  auto g = testing::rules_game({.data = [&](snap::GameData& d) {
    d.item_records[DISPEL].kind = 2;
    snap::EffectItem item;
    item.effect = DISPEL;
    snap::Condition holds;
    holds.function = 1;
    holds.operand = 5.0;
    item.conditions = {holds};
    d.effect_lists[DISPEL_SPELL] = {item};
  }});
  g.runs->vanilla = {{0x1001, 5.0}};
  // Indexing alone creates an empty entry for the actor.
  g->extra[NPC];
  // The first effect starts inactive and becomes active during the pass, which ends the second.
  // The third stays because it is permanent, the fourth because it is on another target.
  g->effects = {
      ActiveEffect{.id = 1, .target = NPC, .source = DISPEL_SPELL, .effect = DISPEL, .duration = 100,
                   .inactive = true},
      ActiveEffect{.id = 2, .target = NPC, .source = OTHER, .effect = 0x200, .duration = 100},
      ActiveEffect{.id = 3, .target = NPC, .source = OTHER, .effect = 0x200, .permanent = true},
      ActiveEffect{.id = 4, .target = PLAYER_REF, .source = OTHER, .effect = 0x200, .duration = 100},
  };
  advance_active_effects(*g, 1);
  std::vector<std::uint32_t> left;
  for (const ActiveEffect& e : g->effects) left.push_back(e.id);
  EXPECT_EQ(left, (std::vector<std::uint32_t>{1, 3, 4}));
  EXPECT_FALSE(g->effects[0].inactive);
}

TEST(EffectsOverTime, WithdrawalWaitsWhileTheChemWorks) {
  auto g = game();
  // A Strength to take the point from: a decrease stops at zero.
  g->extra[PLAYER_REF].actor_values[5] = 5;
  // The temporary value must match the change's applied amount, since holding the addiction back
  // undoes exactly that -1.
  g->extra[PLAYER_REF].av_temporary[5] = -1;
  g->effects = {
      ActiveEffect{.id = 1, .target = PLAYER_REF, .source = ADDICTION, .permanent = true,
                   .change = EffectChange{.code = 5, .amount = -1, .applied = -1}},
      ActiveEffect{.id = 2, .target = PLAYER_REF, .source = CHEM, .effect = 0x200, .duration = 30},
  };
  advance_active_effects(*g, 60);  // the dose holds it back, then ends
  // The dose lasts 30 of the 60 seconds, yet the addiction stays suspended to the end of this
  // pass; it comes back in the next one.
  EXPECT_TRUE(g->effects[0].change->suspended);
  EXPECT_EQ(g->effects[0].change->applied, 0);
  // Taking back -1 leaves zero, and a temporary change of zero keeps no entry.
  EXPECT_FALSE(g->extra.at(PLAYER_REF).av_temporary.contains(5));
  ASSERT_EQ(g->effects.size(), 1u);
  advance_active_effects(*g, 60);
  EXPECT_FALSE(g->effects[0].change->suspended);
  EXPECT_EQ(g->effects[0].change->applied, -1);
  EXPECT_EQ(g->extra.at(PLAYER_REF).av_temporary.at(5), -1);
}

// Many actors each with an addiction beside as many other effects: the
// pass looks for each withdrawal's dose in a table of the doses, not in a
// walk of the whole list for each withdrawal.
TEST(EffectsOverTime, ManyWithdrawalsAreHeldBackInProportion) {
  const auto pass = [](std::uint32_t n) {
    auto g = game();
    std::uint32_t id = 1;
    for (std::uint32_t i = 0; i < n; ++i) {
      // Each pair of effects has an actor of its own, so a dose must be matched by actor as well
      // as by source.
      const FormId actor = 0x100000 + i;
      g->effects.push_back(ActiveEffect{.id = id++, .target = actor, .source = ADDICTION, .permanent = true,
                                        .change = EffectChange{.code = 5, .amount = -1}});
      // Every other actor is under a dose of the chem.
      g->effects.push_back(ActiveEffect{.id = id++, .target = actor, .source = i % 2 == 0 ? CHEM : 0x9999,
                                        .effect = 0x200, .permanent = true});
    }
    const auto start = ziz::testing::process_cpu_time();
    advance_active_effects(*g, 1);
    const auto took = ziz::testing::process_cpu_time() - start;
    // Effects were added in pairs and none end, so the addiction of actor i is still at index 2 *
    // i.
    for (std::uint32_t i = 0; i < n; ++i) EXPECT_EQ(g->effects[2 * i].change->suspended, i % 2 == 0) << i;
    return took;
  };
  const auto small = pass(2000);
  const auto large = pass(20000);
  EXPECT_LT(large, ziz::testing::at_least_a_tick(small) * 30);
}

std::vector<std::uint32_t> effect_ids(testing::RulesGame& g) {
  std::vector<std::uint32_t> ids;
  for (const ActiveEffect& e : g->effects) ids.push_back(e.id);
  return ids;
}

// Ids in the order the endings were recorded, which can differ from the order in the list.
std::vector<std::uint32_t> ended_ids(testing::RulesGame& g) {
  std::vector<std::uint32_t> ids;
  for (const auto& e : g.events_of<event::ActiveEffectEnded>()) ids.push_back(e.effect_id);
  return ids;
}

// All these effects are on NPC, from a source to which the fixture's data gives no meaning.
ActiveEffect timed(std::uint32_t id, double duration, std::optional<EffectChange> change = std::nullopt) {
  return ActiveEffect{.id = id, .target = NPC, .source = 0x9999, .duration = duration, .change = change};
}

// The change counts as already in force, so a test must also put the sum of such changes into
// av_temporary itself.
EffectChange modifier(std::uint16_t code, double applied) {
  return EffectChange{.code = code, .kind = EffectChangeKind::Modifier, .amount = applied, .applied = applied};
}

// Effects that run out in one pass, some taken back within the target's
// values and some through a hit or a Strength change that reaches further,
// end in list order (the inactive ones first), each taking its change back;
// the others stay in their order.
TEST(EffectsOverTime, EffectsRunningOutTogetherEndInOrder) {
  auto g = game();
  g->runs = nullptr;  // as in a game: the endings run the rules themselves
  // The fixture keeps a pointer of its own beside the game's, so both are cleared.
  g.runs = nullptr;
  ziz::ignore(set_actor_value_base(*g, NPC, AV_HEALTH, 100), "the fixture's actor has the value");
  // The sum of effects 1, 2 and 7, each -1; effect 3 accounts for the -1 on code 5 below.
  g->extra[NPC].av_temporary[15] = -3;
  g->extra[NPC].av_temporary[5] = -1;
  g->effects = {
      timed(1, 10, modifier(15, -1)),
      timed(2, 1000, modifier(15, -1)),
      timed(3, 10, modifier(5, -1)),
      ActiveEffect{.id = 4, .target = NPC, .source = 0x9999, .duration = 10, .inactive = true},
      timed(5, 1000),
      timed(6, 10, EffectChange{.code = AV_HEALTH, .kind = EffectChangeKind::PerSecond, .amount = -1}),
      timed(7, 10, modifier(15, -1)),
      timed(8, 1000),
  };
  advance_active_effects(*g, 60);
  // The three with 1000 seconds remain, in their first order.
  EXPECT_EQ(effect_ids(g), (std::vector<std::uint32_t>{2, 5, 8}));
  // 4 leads because inactive effects end first; the rest follow the list, though 3 and 6 reach
  // beyond plain values.
  EXPECT_EQ(ended_ids(g), (std::vector<std::uint32_t>{4, 1, 3, 6, 7}));
  EXPECT_EQ(g->extra.at(NPC).av_temporary.at(15), -1);  // only 2's is in force
  EXPECT_FALSE(g->extra.at(NPC).av_temporary.contains(5));
  EXPECT_LT(actor_value(*g, NPC, AV_HEALTH).value_or(100), 100);  // 6's last ten seconds hit
  EXPECT_EQ(g->effects[0].elapsed, 60);
}

// Every other of n effects runs out: ten times the effects take about ten
// times as long, where closing each gap at once moved the rest of the list
// every time.
TEST(EffectsOverTime, ManyEffectsRunningOutTakeLinearTime) {
  auto timed_pass = [](std::uint32_t n) {
    auto g = game();
    g->runs = nullptr;
    g.runs = nullptr;
    // One point for each of the n effects, so that the half running out must bring it back to -n /
    // 2.
    g->extra[NPC].av_temporary[15] = -static_cast<double>(n);
    // Odd ids last 10 seconds and even ones 1000, so the gaps are spread over the whole list, the
    // costliest pattern for closing them one at a time.
    for (std::uint32_t id = 1; id <= n; ++id) g->effects.push_back(timed(id, id % 2 == 0 ? 1000 : 10, modifier(15, -1)));
    const auto start = ziz::testing::process_cpu_time();
    advance_active_effects(*g, 60);
    const auto took = ziz::testing::process_cpu_time() - start;
    EXPECT_EQ(g->effects.size(), n / 2);
    // n is even, so the last effect is a survivor and must still be at the end.
    EXPECT_EQ(g->effects.back().id, n);
    EXPECT_EQ(g->extra.at(NPC).av_temporary.at(15), -static_cast<double>(n / 2));
    EXPECT_EQ(ended_ids(g).size(), n / 2);
    return took;
  };
  const auto small = timed_pass(2000);
  const auto large = timed_pass(20000);
  // Both timings go into the test report, where they can be read even when the check passes.
  RecordProperty("small_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(small).count()));
  RecordProperty("large_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(large).count()));
  // Windows counts processor time in clock ticks of about 16 ms, so the
  // small case may read as none there.
  EXPECT_LT(large, std::max<std::chrono::nanoseconds>(small, std::chrono::milliseconds(16)) * 30);
}

TEST(EffectsOverTime, AreaEventsFadeOut) {
  auto g = game();
  // The first has no duration and the third no strength, so both go at once, whatever time passes.
  g->timed_area_events = {
      {.elapsed = 0, .strength = 1, .duration = 0},
      {.elapsed = 0, .strength = 1, .duration = 10},
      {.elapsed = 0, .strength = 0, .duration = 10},
      {.elapsed = 5, .strength = 1, .duration = 6},
  };
  // A negative span passes no time: were the clock turned back by 4, the last event would outlive
  // the next call and the second would not end at 1.
  age_area_events(*g, -4);
  ASSERT_EQ(g->timed_area_events.size(), 2u);
  // One second brings the last event from 5 to its full 6, which ends it: reaching the duration is
  // enough.
  age_area_events(*g, 1);
  ASSERT_EQ(g->timed_area_events.size(), 1u);
  EXPECT_EQ(g->timed_area_events[0].elapsed, 1);
}

}  // namespace
}  // namespace ziz::game
