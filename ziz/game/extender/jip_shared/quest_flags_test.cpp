/*
 * Checks quest flags, objective texts, detection of the player, the kinds of live references and
 * the poison test against a small game built in memory. parts() supplies the records and the
 * QuestFlags fixture builds a game from them; poison_parts() adds items, spells and effects for
 * the one test that stands outside the fixture. The tests change game state directly or through
 * set_quest_flag and read the answers back. Steps within a test build on the state left by earlier
 * ones, so their order matters.
 */
#include "ziz/game/extender/jip_shared/quest_flags.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/dialogue/quest_stages.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

// NEVER gets no quest record in parts(), so it shows how the functions treat an id that has no
// data behind it.
constexpr FormId QUEST = 0x7C00, SHOWN = 0x7C01, NAMELESS = 0x7C02, NEVER = 0x7C03;
constexpr FormId CREATURE = 0x7C10, NPC = 0x7C11, WEAPON = 0x7C12, ACTOR = 0x7C20, PLAYER = 0x14;

DataParts parts() {
  DataParts p;
  const auto quest = [&](FormId id, std::uint8_t flags, std::optional<std::string> name) {
    snap::QuestData q;
    q.form_id = id;
    q.flags = flags;
    q.name = std::move(name);
    p.data.quests[id] = q;
  };
  // 0x05 is bits 0 and 2, so flags 4 and 2 start on for QUEST. 0x20 is bit 5, which makes SHOWN
  // count as shown with no objective at all.
  quest(QUEST, 0x05, "Quest");
  quest(SHOWN, 0x20, "Shown");
  quest(NAMELESS, 0x00, "");
  p.data.quests[QUEST].objectives[10] = snap::IndexedEntry{.number = 10, .text = "Find it"};
  // An objective without a text, which has to answer none just as a missing objective does.
  p.data.quests[QUEST].objectives[20] = snap::IndexedEntry{.number = 20};
  // One default entry is enough for stage 10 to exist and to give a result the first time it is
  // set.
  p.data.quests[QUEST].stages[10] = {snap::QuestStageEntry{}};
  p.set_type(CREATURE, "CREA");
  p.set_type(NPC, "NPC_");
  p.set_type(WEAPON, "WEAP");
  return p;
}

// GoogleTest makes a new fixture object for each test, so overrides, runs and detections written
// by one test are not seen by the next.
class QuestFlags : public ::testing::Test {
 protected:
  QuestFlags() : g(parts()) {}
  DataGame g;
};

TEST_F(QuestFlags, RunFlagsComeFromTheRunAndMakeOneWhenSet) {
  EXPECT_EQ(quest_flag(g.game, NEVER, 1), 0);
  set_quest_flag(g.game, NEVER, 1, true);
  EXPECT_EQ(quest_flag(g.game, NEVER, 1), 1);
  ASSERT_TRUE(g.game.quests.contains(NEVER));
  // The entry was made by writing flag 1. Each run flag is kept by itself, so completing a quest
  // does not make it running.
  EXPECT_FALSE(g.game.quests.at(NEVER).running);
  set_quest_flag(g.game, NEVER, 0, true);
  set_quest_flag(g.game, NEVER, 6, true);
  EXPECT_EQ(quest_flag(g.game, NEVER, 0), 1);
  EXPECT_EQ(quest_flag(g.game, NEVER, 6), 1);
  EXPECT_EQ(quest_flag(g.game, NEVER, 8), 0);
  // Copies of both stores, so that writing the unknown flag 8 can be shown to change neither the
  // runs nor the overrides.
  const auto quests = g.game.quests;
  const auto overrides = g.game.quest_flag_overrides;
  set_quest_flag(g.game, NEVER, 8, true);
  EXPECT_EQ(g.game.quests, quests);
  EXPECT_EQ(g.game.quest_flag_overrides, overrides);
}

TEST_F(QuestFlags, FlagBitsAreOverriddenFromTheRecordsByte) {
  // The record's byte is 0x05: flag 2 reads bit 2 and flag 4 reads bit 0, both on, while bits 3
  // and 7 are off.
  const std::pair<std::uint64_t, std::uint8_t> record[] = {{2, 1}, {3, 0}, {4, 1}, {7, 0}};
  for (const auto& [flag, v] : record) EXPECT_EQ(quest_flag(g.game, QUEST, flag), v) << flag;
  // The first write starts from the record's byte and stores the whole result: 0x05 without bit 2
  // is 0x01. Bit 0 is carried over, so flag 4 still answers 1.
  set_quest_flag(g.game, QUEST, 2, false);
  EXPECT_EQ(g.game.quest_flag_overrides.at(QUEST), 0x01);
  EXPECT_EQ(quest_flag(g.game, QUEST, 4), 1);
  EXPECT_EQ(quest_flag(g.game, QUEST, 2), 0);
  // Later writes build on the override and not on the record: 0x01 with bit 7 is 0x81, and without
  // bit 0 that is 0x80. Starting from the record again would bring bit 2 back.
  set_quest_flag(g.game, QUEST, 7, true);
  set_quest_flag(g.game, QUEST, 4, false);
  EXPECT_EQ(quest_flags(g.game, QUEST), 0x80);
  EXPECT_EQ(quest_flags(g.game, NEVER), 0);
}

// A stage is set again only while the quest's repeatable-stages bit is on,
// and the bit SetQuestFlag wrote is the one that counts.
TEST_F(QuestFlags, SettingAStageAgainTakesTheFlagsAScriptSet) {
  EXPECT_TRUE(quest_stage_result(g.game, QUEST, 10));
  // Bit 3 is off in QUEST's 0x05, so a stage already set is refused until the script turns that
  // bit on.
  EXPECT_FALSE(quest_stage_result(g.game, QUEST, 10));
  set_quest_flag(g.game, QUEST, 3, true);
  EXPECT_TRUE(quest_stage_result(g.game, QUEST, 10));
  set_quest_flag(g.game, QUEST, 3, false);
  EXPECT_FALSE(quest_stage_result(g.game, QUEST, 10));
}

TEST_F(QuestFlags, ShownByOverrideThenBitFiveThenANamedQuestsObjectives) {
  EXPECT_EQ(quest_flag(g.game, SHOWN, 5), 1);
  EXPECT_EQ(quest_flag(g.game, QUEST, 5), 0);
  g.game.quests[QUEST].objectives[10].displayed = true;
  // Both quests now have a displayed objective, but it makes just QUEST shown; NAMELESS stays
  // hidden, even once completed.
  g.game.quests[NAMELESS].objectives[10].displayed = true;
  EXPECT_EQ(quest_flag(g.game, QUEST, 5), 1);
  EXPECT_EQ(quest_flag(g.game, NAMELESS, 5), 0);
  g.game.quests[NAMELESS].completed = true;
  EXPECT_EQ(quest_flag(g.game, NAMELESS, 5), 0);  // a name is needed all the same
  // Cleared by a script: bit 5 goes too, and a displayed objective no longer counts.
  g.game.quests[SHOWN].objectives[0].displayed = true;
  // 0x20 without bit 5 is 0x00, and that zero is still stored as an override. Dropping the entry
  // because it is zero would let the record's bit 5 show through again.
  set_quest_flag(g.game, SHOWN, 5, false);
  EXPECT_EQ(quest_flag(g.game, SHOWN, 5), 0);
  EXPECT_EQ(g.game.quest_flag_overrides.at(SHOWN), 0x00);
  // A script's answer outranks the rule about names: the flag reads 1, and the record's 0x00
  // becomes 0x20.
  set_quest_flag(g.game, NAMELESS, 5, true);
  EXPECT_EQ(quest_flag(g.game, NAMELESS, 5), 1);
  EXPECT_EQ(quest_flags(g.game, NAMELESS), 0x20);
}

TEST_F(QuestFlags, ObjectiveTextsSetByScriptsFirst) {
  EXPECT_EQ(objective_display_text(g.game, QUEST, 10), "Find it");
  EXPECT_EQ(objective_display_text(g.game, QUEST, 20), std::nullopt);
  EXPECT_EQ(objective_display_text(g.game, QUEST, 30), std::nullopt);
  // Script texts are keyed by quest and objective together. They win over the record's text and
  // need no record, as NEVER shows.
  g.game.objective_texts[{QUEST, 10}] = "Found";
  g.game.objective_texts[{NEVER, 1}] = "Made";
  EXPECT_EQ(objective_display_text(g.game, QUEST, 10), "Found");
  EXPECT_EQ(objective_display_text(g.game, NEVER, 1), "Made");
}

TEST_F(QuestFlags, DetectionOfThePlayer) {
  EXPECT_EQ(pc_detection_state(g.game), 0);
  g.game.detections[{ACTOR, 0x7777}] = DetectionRecord{.level = 3};  // about someone else
  EXPECT_EQ(pc_detection_state(g.game), 0);
  // Level 3 answers 2 and not 3, because state 3 also needs the actor to be fighting the player,
  // which this test does not set up.
  const std::pair<unsigned char, double> levels[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}};
  for (const auto& [level, state] : levels) {
    g.game.detections[{ACTOR, PLAYER}] = DetectionRecord{.level = level};
    EXPECT_EQ(pc_detection_state(g.game), state) << int{level};
  }
}

TEST_F(QuestFlags, LiveReferencesByTheirBasesType) {
  const FormId REF = 0xFF200001;
  EXPECT_EQ(live_ref_record_type(std::nullopt, g.game, REF), std::nullopt);
  // The earlier answer comes back although REF is not live yet, so it is taken before any look at
  // the reference.
  EXPECT_EQ(live_ref_record_type("PROJ", g.game, REF), "PROJ");
  // 0x7CFF has no type in parts(); a base of unknown type falls to REFR like the weapon.
  const std::pair<FormId, const char*> cases[] = {{CREATURE, "ACRE"}, {NPC, "ACHR"}, {WEAPON, "REFR"}, {0x7CFF, "REFR"}};
  for (const auto& [base, type] : cases) {
    // Assigns over the entry of the case before. A plain insert would keep the first base, and the
    // later cases would test the creature again.
    g.game.sim.live_refs.insert_or_assign(REF, sim::RefState{.base = base});
    EXPECT_EQ(live_ref_record_type(std::nullopt, g.game, REF), type) << type;
  }
}

constexpr FormId POISON = 0x7C30, MIXED = 0x7C31, EMPTY = 0x7C32, SPELL = 0x7C33, MILD_SPELL = 0x7C34,
                 SPELL_CLONE = 0x7C35, HOSTILE_FX = 0x7C40, MILD_FX = 0x7C41;

DataParts poison_parts() {
  DataParts p = parts();
  // The two values share bit 0 and differ in bits 2 and 8, so a test of bit 0 alone would wrongly
  // count the mild effect.
  p.data.item_records[HOSTILE_FX] = snap::ItemData{.value_a = 0x105};
  p.data.item_records[MILD_FX] = snap::ItemData{.value_a = 0x001};
  for (FormId item : {POISON, MIXED, EMPTY}) {
    p.data.ingestibles[item] = snap::IngestibleData{};
    p.set_type(item, "ALCH");
  }
  // An item counts as a poison when its whole effect list is hostile, as here; MIXED has one mild
  // effect and does not. EMPTY gets no list, which must not pass as "all hostile".
  p.data.effect_lists[POISON] = {snap::EffectItem{.effect = HOSTILE_FX}, snap::EffectItem{.effect = HOSTILE_FX}};
  p.data.effect_lists[MIXED] = {snap::EffectItem{.effect = HOSTILE_FX}, snap::EffectItem{.effect = MILD_FX}};
  p.set_type(SPELL, "SPEL");
  p.set_type(MILD_SPELL, "SPEL");
  return p;
}

TEST(HasPoisonEffect, PoisonsAndHostileSpellsOnTheActor) {
  DataGame g(poison_parts());
  // The clone has no type of its own in these records, so it can be known as a spell only through
  // its parent.
  g.game.instance_parents[SPELL_CLONE] = SPELL;
  struct Case {
    FormId target, source, effect;
    bool permanent, inactive, poisoned;
  };
  const Case cases[] = {
      {ACTOR, POISON, MILD_FX, false, false, true},  // the item decides, not the record's effect
      {ACTOR, POISON, MILD_FX, true, false, true},
      {ACTOR, POISON, HOSTILE_FX, false, true, false},  // no longer counts
      {NPC, POISON, HOSTILE_FX, false, false, false},   // on another actor
      {ACTOR, MIXED, HOSTILE_FX, false, false, false},  // not every effect, and no spell
      {ACTOR, EMPTY, HOSTILE_FX, false, false, false},
      {ACTOR, SPELL, HOSTILE_FX, false, false, true},
      {ACTOR, SPELL_CLONE, HOSTILE_FX, false, false, true},
      {ACTOR, SPELL, HOSTILE_FX, true, false, false},  // an ability's effect
      {ACTOR, MILD_SPELL, MILD_FX, false, false, false},
  };
  for (const Case& c : cases) {
    // Replaces the list instead of adding to it, so that a poison from an earlier case cannot
    // answer for a later one.
    g.game.effects = {ActiveEffect{.target = c.target, .source = c.source, .effect = c.effect,
                                   .permanent = c.permanent, .inactive = c.inactive}};
    EXPECT_EQ(has_poison_effect(g.game, ACTOR), c.poisoned) << std::hex << c.source << " " << c.effect;
  }
  g.game.effects.clear();
  EXPECT_FALSE(has_poison_effect(g.game, ACTOR));
  // One record that counts is enough, wherever it stands.
  g.game.effects = {ActiveEffect{.target = ACTOR, .source = MIXED, .effect = MILD_FX},
                    ActiveEffect{.target = ACTOR, .source = SPELL, .effect = HOSTILE_FX}};
  EXPECT_TRUE(has_poison_effect(g.game, ACTOR));
}

}  // namespace
}  // namespace ziz::game
