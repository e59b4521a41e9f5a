/*
 * Checks the factors, addiction roll, statistics and lasting spells of item use. Tests of single
 * rules run on a light fixture whose cast results are set by hand, which pins them to exact
 * numbers. The two tests on instant effects and added spells build a cooked game instead, so that
 * real effects run and their outcome shows in actor values. Table tests make a fresh game for each
 * case, so no spell, statistic or cached value passes from one to the next.
 */
#include "ziz/game/rules/item_use.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "testing/rules_fixture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId NPC = testing::sample::RAIDER_REF;
constexpr FormId MEDKIT = 0xE001, MEAL = 0xE002, CHEM = 0xE003, WATCHED = 0xE004, STIMPAK = 0xE005;
constexpr FormId WITHDRAWAL = 0xE100, SPELL = 0xE101;

// The withdrawal effect is set only along with a chance above 0. An item built without one can
// therefore never addict, and its use ends in outcome 2.
snap::IngestibleData ingestible(std::uint8_t flags, std::int64_t equip_type = 0, float chance = 0) {
  snap::IngestibleData d;
  d.flags = flags;
  d.equip_type = equip_type;
  d.addiction_chance = chance;
  if (chance > 0) d.withdrawal_effect = WITHDRAWAL;
  return d;
}

testing::RulesGame game() {
  return testing::rules_game({.data = [](snap::GameData& d) {
    for (const FormId item : {MEDKIT, MEAL, CHEM, WATCHED, STIMPAK}) d.record_types[item] = esm::make_signature("ALCH");
    d.ingestibles[MEDKIT] = ingestible(0x04);
    d.ingestibles[MEAL] = ingestible(0x06);  // food and medicine
    d.ingestibles[CHEM] = ingestible(0, 10, 0.25f);
    d.ingestibles[WATCHED] = ingestible(0, 10, 0.5f);
    // This single entry is what makes the item monitored, so its own chance of 0.5 plays no part
    // and only the usage decides.
    d.effect_lists[WATCHED] = {snap::EffectItem{0x14F}};
    d.ingestibles[STIMPAK] = ingestible(0x04, 11);
  }});
}

TEST(ItemUse, SkillFactorFromMedicineAndSurvival) {
  struct Case {
    FormId item;
    double medicine, survival, factor;
  };
  // With a base of 1 and a multiplier of 2, Medicine 150 is cut to 100 and gives 3. The meal has
  // both flags: at 50 and 0 it gives 2 * 1 = 2, at 100 and 100 it gives 3 * 3 = 9. The chem has
  // neither flag, so skill leaves it at 1.
  for (const Case& c : {Case{MEDKIT, 150, 0, 3}, {MEAL, 50, 0, 2}, {MEAL, 100, 100, 9}, {CHEM, 100, 100, 1}}) {
    auto g = game();
    g->extra[PLAYER_REF].actor_values[37] = c.medicine;
    g->extra[PLAYER_REF].actor_values[44] = c.survival;
    EXPECT_EQ(on_item_used(*g, PLAYER_REF, c.item, std::nullopt).skill_factor, c.factor) << c.item;
    EXPECT_EQ(g.events_of<event::ItemConsumed>().back().skill_factor, c.factor);
  }
}

TEST(ItemUse, AddictionChanceAndRoll) {
  struct Case {
    const char* name;
    FormId user, item;
    double usage;  // of the usage monitor, when the item has one
    bool already_addicted, prevent_npc;
    double chance;
    std::uint8_t outcome;  // 2: no roll
    bool draws;
  };
  // Usage 80 lies 10 points over the threshold of 70 and gives 0.1, while 69 gives 0 and no draw.
  // The protected NPC also ends in outcome 0, not 2, because the item could addict and only its
  // chance was removed. The medkit has no withdrawal effect, so there is nothing to roll for.
  const Case cases[] = {
      {"a chem", PLAYER_REF, CHEM, 0, false, false, 0.25, 0, true},
      {"already addicted", PLAYER_REF, CHEM, 0, true, false, 0.25, 2, false},
      {"watched, used a lot", PLAYER_REF, WATCHED, 80, false, false, 0.1, 0, true},
      {"watched, used little", PLAYER_REF, WATCHED, 69, false, false, 0, 0, false},
      {"an NPC kept clean", NPC, CHEM, 0, false, true, 0, 0, false},
      {"no withdrawal", PLAYER_REF, MEDKIT, 0, false, false, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = game();
    g->tweaks.bPreventNPCAddiction = c.prevent_npc;
    // Addiction is recognised by the withdrawal spell in the actor's list, so listing it is all
    // the setup needed.
    if (c.already_addicted) g->extra[c.user].spells = {WITHDRAWAL};
    // Target and source must both match the use, or the monitor is not found and its usage reads
    // as 0.
    if (c.item == WATCHED)
      g->effects = {ActiveEffect{.id = 9, .target = c.user, .source = WATCHED, .effect = 0x14F, .usage = c.usage}};
    // The stream position tells whether a roll was made, whatever it came to: one draw moves it by
    // 2 words.
    const auto before = g->rng.word_pos().lo;
    const ItemUse use = on_item_used(*g, c.user, c.item, std::nullopt);
    EXPECT_NEAR(use.addiction_chance, c.chance, 1e-12);
    EXPECT_EQ(use.addiction == 1 ? 0 : use.addiction, c.outcome);  // the roll itself may go either way
    EXPECT_EQ(g->rng.word_pos().lo - before, c.draws ? 2u : 0u);
    // Reached only when a roll succeeded, so the checks hold whichever way the random stream
    // falls.
    if (use.addiction == 1) {
      EXPECT_EQ(g->extra[c.user].spells, (std::vector<FormId>{WITHDRAWAL}));
      EXPECT_EQ(g.events_of<event::AddictionStarted>().size(), 1u);
    }
  }
}

// A chance of 1 takes luck out of the outcome, so the spell, the statistic and the refusal to roll
// again can be checked outright.
TEST(ItemUse, CertainAddictionCountsForThePlayer) {
  auto g = testing::rules_game({.data = [](snap::GameData& d) {
    d.record_types[CHEM] = esm::make_signature("ALCH");
    d.ingestibles[CHEM] = ingestible(0, 10, 1.0f);
  }});
  EXPECT_EQ(on_item_used(*g, PLAYER_REF, CHEM, std::nullopt).addiction, 1);
  EXPECT_EQ(g->player.misc_stats[10], 1);
  EXPECT_EQ(g->extra[PLAYER_REF].spells, (std::vector<FormId>{WITHDRAWAL}));
  EXPECT_EQ(on_item_used(*g, PLAYER_REF, CHEM, std::nullopt).addiction, 2);  // no second roll
}

TEST(ItemUse, StimpakStatisticsFromTheAppliedHealth) {
  auto g = game();
  EffectChange heal;
  heal.code = 16;
  heal.kind = EffectChangeKind::PerSecond;
  heal.amount = 2.5;
  // The fixture hands these back as the result of the cast. The second is marked as not applied,
  // so effect 6 must not be listed and its health must not be added: counting both would give 55
  // instead of 2.5 * 11 = 27.5.
  g.runs->applied = {CastEffect{5, 16, false, 0x2000, heal, 11}, CastEffect{6, 16, true, 0x2000, heal, 11}};
  const ItemUse use = on_item_used(*g, PLAYER_REF, STIMPAK, std::nullopt);
  EXPECT_EQ(use.started_effects, (std::vector<std::uint32_t>{5}));
  EXPECT_EQ(g->player.misc_stats[6], 1);    // stimpaks used
  EXPECT_EQ(g->player.misc_stats[16], 28);  // 27.5 health, rounded away from zero
  // The same item used by an NPC must leave the player's count alone.
  auto npc = game();
  on_item_used(*npc, NPC, STIMPAK, std::nullopt);
  EXPECT_EQ(npc->player.misc_stats[6], 0);
}

// With the game's own effect machinery: an effect of no duration has done
// its work and ended by the time the use is counted, and it counts all the
// same.
TEST(ItemUse, InstantEffectsCountInTheStatistics) {
  constexpr FormId RESTORE = 0xE200, INSTANT_STIMPAK = 0xE201, SNACK = 0xE202, DOCTORS_BAG = 0xE203;
  const auto restore = [](std::uint32_t magnitude, std::uint16_t value) {
    snap::EffectItem e;
    e.effect = RESTORE;
    e.magnitude = magnitude;
    e.actor_value = value;  // duration 0: at once
    return e;
  };
  auto cooked = testing::cooked_game_with_scripts({}, [&](snap::GameData& d) {
    snap::ItemData base;  // a value restored at once, archetype 0
    base.short_a = AV_HEALTH;
    d.item_records[RESTORE] = base;
    for (const FormId item : {INSTANT_STIMPAK, SNACK, DOCTORS_BAG}) d.record_types[item] = esm::make_signature("ALCH");
    d.ingestibles[INSTANT_STIMPAK] = ingestible(0, 11);
    d.effect_lists[INSTANT_STIMPAK] = {restore(10, AV_HEALTH)};
    d.ingestibles[SNACK] = ingestible(0x02);  // food
    d.effect_lists[SNACK] = {restore(7, AV_HEALTH)};
    d.ingestibles[DOCTORS_BAG] = ingestible(0);
    // Two effects, but the bag is expected to count once for the use and not once for each value
    // it restores.
    d.effect_lists[DOCTORS_BAG] = {restore(50, 25), restore(50, 26)};
  });
  struct Case {
    FormId item;
    std::map<std::uint16_t, double> stats;
  };
  // Each map is the full set of statistics expected, so a count under any other index fails the
  // case too. The stimpak adds one use and its 10 health, the snack only its 7.
  const Case cases[] = {
      {INSTANT_STIMPAK, {{6, 1}, {16, 10}}},
      {SNACK, {{18, 7}}},
      {DOCTORS_BAG, {{26, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Game g = cooked->new_game();
    ASSERT_TRUE(set_actor_value_base(g, PLAYER_REF, AV_HEALTH, 100));
    // Whatever a new game starts with is dropped, so that the comparison sees this use alone.
    g.player.misc_stats.clear();
    (void)on_item_used(g, PLAYER_REF, c.item, std::nullopt);
    std::map<std::uint16_t, double> stats;
    // An entry of 0 means the same as no entry, so it is left out before the maps are compared.
    for (const auto& [index, amount] : g.player.misc_stats)
      if (amount != 0) stats.emplace(index, amount);
    EXPECT_EQ(stats, c.stats);
  }
}

// An added spell stands on its actor for good: a recovering +3 Health
// effect of no duration still raises Health afterwards, and its entry
// stays. So do an addiction's withdrawal effects.
TEST(ItemUse, AddedSpellsStay) {
  constexpr FormId FORTIFY = 0xE300, BLESSING = 0xE301, HOOKED = 0xE302;
  auto cooked = testing::cooked_game_with_scripts({}, [&](snap::GameData& d) {
    snap::ItemData fortify;  // archetype 0, recovers when it ends
    fortify.short_a = AV_HEALTH;
    fortify.value_a = EFFECT_RECOVERS;
    d.item_records[FORTIFY] = fortify;
    snap::EffectItem plus_three;
    plus_three.effect = FORTIFY;
    plus_three.magnitude = 3;
    plus_three.actor_value = AV_HEALTH;
    // Both spells carry the same effect, so either way of getting one must lead to the same
    // Health.
    for (const FormId spell : {BLESSING, WITHDRAWAL}) {
      d.record_types[spell] = esm::make_signature("SPEL");
      d.effect_lists[spell] = {plus_three};
    }
    d.record_types[HOOKED] = esm::make_signature("ALCH");
    d.ingestibles[HOOKED] = ingestible(0, 10, 1.0f);  // always addicts
  });
  struct Case {
    const char* name;
    FormId spell;
    // How the actor comes by the spell: directly, or through an item that addicts. The checks
    // after it are shared.
    std::function<void(Game&)> give;
  };
  const Case cases[] = {
      {"add_spell", BLESSING, [&](Game& g) { EXPECT_TRUE(add_spell(g, PLAYER_REF, BLESSING)); }},
      {"an addiction", WITHDRAWAL,
       [&](Game& g) { EXPECT_EQ(on_item_used(g, PLAYER_REF, HOOKED, std::nullopt).addiction, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = cooked->new_game();
    ASSERT_TRUE(set_actor_value_base(g, PLAYER_REF, AV_HEALTH, 100));
    c.give(g);
    // 100 + 3 while the effect stands; it would be back at 100 had the effect ended. The -1 makes
    // an unreadable value fail.
    EXPECT_EQ(actor_value(g, PLAYER_REF, AV_HEALTH).value_or(-1), 103);
    // The effect must name the spell as its source, also when an item brought it on, and have no
    // caster. A count of exactly 1 rules out a second application.
    const auto standing = std::ranges::count_if(g.effects, [&](const ActiveEffect& e) {
      return e.target == PLAYER_REF && e.source == c.spell && e.permanent && !e.caster;
    });
    EXPECT_EQ(standing, 1);
    EXPECT_FALSE(g.refresh_guard);
  }
}

TEST(ItemUse, AddSpellOnce) {
  auto g = game();
  EXPECT_TRUE(add_spell(*g, NPC, SPELL));
  EXPECT_FALSE(add_spell(*g, NPC, SPELL));
  EXPECT_EQ(g->extra[NPC].spells, (std::vector<FormId>{SPELL}));
  // The guard must be down again after both calls, the one that applied the spell and the one that
  // was refused.
  EXPECT_FALSE(g->refresh_guard);
}

}  // namespace
}  // namespace ziz::game
