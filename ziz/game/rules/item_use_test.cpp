#include "ziz/game/rules/item_use.hpp"

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/rules/events.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId NPC = testing::sample::RAIDER_REF;
constexpr FormId MEDKIT = 0xE001, MEAL = 0xE002, CHEM = 0xE003, WATCHED = 0xE004, STIMPAK = 0xE005;
constexpr FormId WITHDRAWAL = 0xE100, SPELL = 0xE101;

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
    d.effect_lists[WATCHED] = {snap::EffectItem{0x14F}};
    d.ingestibles[STIMPAK] = ingestible(0x04, 11);
  }});
}

TEST(ItemUse, SkillFactorFromMedicineAndSurvival) {
  struct Case {
    FormId item;
    double medicine, survival, factor;
  };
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
    if (c.already_addicted) g->extra[c.user].spells = {WITHDRAWAL};
    if (c.item == WATCHED)
      g->effects = {ActiveEffect{.id = 9, .target = c.user, .source = WATCHED, .effect = 0x14F, .usage = c.usage}};
    const auto before = g->rng.word_pos().lo;
    const ItemUse use = on_item_used(*g, c.user, c.item, std::nullopt);
    EXPECT_NEAR(use.addiction_chance, c.chance, 1e-12);
    EXPECT_EQ(use.addiction == 1 ? 0 : use.addiction, c.outcome);  // the roll itself may go either way
    EXPECT_EQ(g->rng.word_pos().lo - before, c.draws ? 2u : 0u);
    if (use.addiction == 1) {
      EXPECT_EQ(g->extra[c.user].spells, (std::vector<FormId>{WITHDRAWAL}));
      EXPECT_EQ(g.events_of<event::AddictionStarted>().size(), 1u);
    }
  }
}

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
  g->effects = {ActiveEffect{.id = 5, .target = PLAYER_REF, .source = STIMPAK, .duration = 11, .change = heal}};
  g.runs->applied = {CastEffect{5, 16, false, 0x2000}, CastEffect{6, 16, true, 0x2000}};
  const ItemUse use = on_item_used(*g, PLAYER_REF, STIMPAK, std::nullopt);
  EXPECT_EQ(use.started_effects, (std::vector<std::uint32_t>{5}));
  EXPECT_EQ(g->player.misc_stats[6], 1);    // stimpaks used
  EXPECT_EQ(g->player.misc_stats[16], 28);  // 27.5 health, rounded away from zero
  auto npc = game();
  on_item_used(*npc, NPC, STIMPAK, std::nullopt);
  EXPECT_EQ(npc->player.misc_stats[6], 0);
}

TEST(ItemUse, AddSpellOnce) {
  auto g = game();
  EXPECT_TRUE(add_spell(*g, NPC, SPELL));
  EXPECT_FALSE(add_spell(*g, NPC, SPELL));
  EXPECT_EQ(g->extra[NPC].spells, (std::vector<FormId>{SPELL}));
  EXPECT_FALSE(g->refresh_guard);
}

}  // namespace
}  // namespace ziz::game
