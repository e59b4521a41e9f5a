#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace {

constexpr FormId PLAYER = 0x14;
constexpr FormId A = 0x7000, B = 0x7001, C = 0x7002;

TEST(DifficultyMultipliers, TheLevelsSettingsElseItsDefaults) {
  testing::RulesGame g = testing::rules_game({.sim = [](snap::SimData& sim) {
    sim.settings["fdiffmultxph"] = std::int32_t{3};
    sim.settings["fdiffmulthptopch"] = std::string("text");
    sim.settings["fdiffmulthpbypcn"] = 0.25f;
  }});
  EXPECT_EQ(difficulty_multipliers(*g, 0), (DifficultyMultipliers{2.0, 0.5, 0.5}));
  EXPECT_EQ(difficulty_multipliers(*g, 4), (DifficultyMultipliers{0.5, 2.0, 2.0}));
  EXPECT_EQ(difficulty_multipliers(*g, 3), (DifficultyMultipliers{0.75, 1.5, 3.0}));
  EXPECT_EQ(difficulty_multipliers(*g, 2), (DifficultyMultipliers{0.25, 1.0, 1.0}));
  // Custom: the game's own numbers, whatever the settings say.
  EXPECT_EQ(difficulty_multipliers(*g, 5), (DifficultyMultipliers{1.0, 1.0, 1.0}));
  g->custom_difficulty = {3.0, 0.5, 7.0};
  EXPECT_EQ(difficulty_multipliers(*g, 5), (DifficultyMultipliers{3.0, 0.5, 7.0}));
}

TEST(PickpocketSettings, DefaultsAndTheGamesValues) {
  testing::RulesGame g = testing::rules_game({.sim = [](snap::SimData& sim) {
    sim.settings["fpickpocketmaxchance"] = std::int32_t{95};
  }});
  const PickpocketSettings p = pickpocket_settings(*g);
  EXPECT_EQ(p.max_chance, 95);
  EXPECT_EQ(p.grenade_freakout_time, 0.1);
  EXPECT_EQ(p.target_skill_mult, -0.6);
}

TEST(CombatFoe, OnlyOfActorsPastNormal) {
  testing::RulesGame g = testing::rules_game();
  g->awareness[A].targets[PLAYER] = TargetInfo{};
  EXPECT_FALSE(is_combat_foe(*g, PLAYER));  // A is at Normal
  g->awareness[B].state = AwarenessLevel::Lost;
  g->awareness[B].alarms.push_back(CombatAlarm{C, {}, 0, {AlarmCause::Kind::Hurt}, 0, 0, 1});
  EXPECT_TRUE(is_combat_foe(*g, C));
  EXPECT_FALSE(is_combat_foe(*g, PLAYER));
  g->awareness[A].state = AwarenessLevel::Alert;
  EXPECT_TRUE(is_combat_foe(*g, PLAYER));
}

TEST(DetectionRecords, ForgetTheDetectorsAndFindTheTargets) {
  Detections d{{{A, B}, {1, 2, 0}}, {{A, C}, {2, 2, 0}}, {{B, A}, {3, 1, 0}}, {{C, B}, {4, 0, 0}}};
  EXPECT_EQ(detection_of_target(d, B), (std::pair<FormId, DetectionRecord>{A, {1, 2, 0}}));
  EXPECT_EQ(detection_of_target(d, PLAYER), std::nullopt);
  forget_detections_by(d, A);
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(detection_of_target(d, B), (std::pair<FormId, DetectionRecord>{C, {4, 0, 0}}));
  EXPECT_EQ(detection_of_target(d, A)->first, B);  // a record about the actor stays
  Detections last{{{0xFFFFFFFF, A}, {}}, {{0xFFFFFFFF, B}, {}}};
  forget_detections_by(last, 0xFFFFFFFF);
  EXPECT_TRUE(last.empty());
}

TEST(SaidInfos, EachSpeakerOncePerInfo) {
  testing::RulesGame g = testing::rules_game();
  EXPECT_TRUE(record_said_info(*g, A, 0x9000));
  EXPECT_FALSE(record_said_info(*g, A, 0x9000));
  EXPECT_TRUE(record_said_info(*g, 0, 0x9000));
  EXPECT_EQ(g->said_counts.at(0x9000), 2u);
}

TEST(SharedOps, SoundFlagsAndTheEmptyCardGame) {
  testing::RulesGame g = testing::rules_game();
  copy_sound_flags_override(*g, A, B);
  EXPECT_FALSE(g->sound_flag_overrides.contains(B));
  g->sound_flag_overrides.insert_or_assign(A, 5u);
  g->sound_flag_overrides.insert_or_assign(B, 9u);
  copy_sound_flags_override(*g, A, B);
  EXPECT_EQ(g->sound_flag_overrides.at(B), 5u);

  CaravanState caravan;
  EXPECT_TRUE(caravan_is_empty(caravan));
  caravan.help = 1;
  EXPECT_FALSE(caravan_is_empty(caravan));
  caravan.help = 0;
  caravan.deck.push_back(A);
  EXPECT_FALSE(caravan_is_empty(caravan));
}

TEST(GreetingTopics, HelloOrAGreetingKind) {
  constexpr FormId HELLO = 0x9100, GREETING = 0x9101, PLAIN = 0x9102;
  testing::RulesGame g = testing::rules_game({.data = [&](snap::GameData& d) {
    d.editor_ids.insert_or_assign(HELLO, "HELLO");
    d.forms_by_editor_id.insert_or_assign("hello", HELLO);
    d.dialogue_records[HELLO] = snap::TopicData{};
    snap::TopicData greeting;
    greeting.kind_byte = 4;
    d.dialogue_records[GREETING] = greeting;
    d.dialogue_records[PLAIN] = snap::TopicData{};
  }});
  EXPECT_TRUE(is_greeting_like_topic(*g, HELLO));
  EXPECT_TRUE(is_greeting_like_topic(*g, GREETING));
  EXPECT_FALSE(is_greeting_like_topic(*g, PLAIN));
  EXPECT_FALSE(is_greeting_like_topic(*g, 0x9999));
}

}  // namespace
}  // namespace ziz::game
