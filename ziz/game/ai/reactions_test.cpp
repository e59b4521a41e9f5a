/*
 * Runs the detection and combat lines in a small rules game with two actors of one base and four
 * topics. lines_game builds the same world for each test, with only the second actor's distance
 * variable; the tests then change time, speech or flags and look at what was said and remembered.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::sample::CELL;
constexpr FormId PLAYER = 0x14;
// Sharing a base is what makes them friends for the group check, so a line by A can hold back B.
constexpr FormId A = 0x1250, B = 0x1251;  // two of one base: friends
constexpr FormId TO_COMBAT = 0x9200, ALERT_TO_COMBAT = 0x9201, TRESPASS = 0x9202, CRIPPLED = 0x9203;
constexpr FormId INFO = 0x9300;

testing::RulesGame lines_game(float b_x = 4000) {
  testing::RulesGame g = testing::rules_game({
      .data =
          [](snap::GameData& d) {
            const std::pair<FormId, const char*> topics[] = {
                {TO_COMBAT, "NormalToCombat"}, {ALERT_TO_COMBAT, "AlertToCombat"},
                {TRESPASS, "GuardTrespass"},   {CRIPPLED, "Crippled"}};
            for (const auto& [id, name] : topics) {
              d.editor_ids.insert_or_assign(id, name);
              // The lookup table is keyed by the lowercase name, while editor_ids keeps the name
              // as written.
              d.forms_by_editor_id.insert_or_assign(ascii_lowercase(name), id);
              d.dialogue_records[id] = snap::TopicData{};
            }
          },
      .world =
          [b_x](snap::WorldData& w) {
            // One record serves for both actors: A is stored before the position is set, so it
            // keeps the default place, and B gets b_x.
            snap::PlacedRef p;
            p.signature = esm::make_signature("ACHR");
            p.base = testing::sample::RAIDER;
            p.set_cell(CELL);
            w.refs.emplace(A, p);
            p.pos = {b_x, 0, 0};
            w.refs.emplace(B, p);
          },
  });
  // Each topic needs an info to say; the last test empties this table to make saying fail.
  for (FormId t : {TO_COMBAT, ALERT_TO_COMBAT, TRESPASS, CRIPPLED}) g.runs->topic_infos[t] = INFO;
  g->time = 50;
  return g;
}

TEST(DetectionLines, AGroupHoldsBackFriendsNearby) {
  struct Case {
    float apart;
    bool second_said;
  };
  // A speaker placed at no number is near no one.
  for (const Case c : {Case{4000, false}, Case{4100, true}, Case{NAN, true}}) {
    // The reach is 4096 and A stands at 0, so B is held back at 4000 and free to speak at 4100.
    SCOPED_TRACE(c.apart);
    testing::RulesGame g = lines_game(c.apart);
    EXPECT_TRUE(say_detection_topic(*g, A, PLAYER, "NormalToCombat"));
    // The remembered group is "to combat", not the topic's name, which is why AlertToCombat can be
    // held back by NormalToCombat.
    EXPECT_EQ(g->recent_lines, (std::vector<RecentLine>{{"to combat", 50, A, 0, 0, 0}}));
    EXPECT_EQ(say_detection_topic(*g, B, PLAYER, "AlertToCombat"), c.second_said);
  }
}

TEST(DetectionLines, LinesRunOutAfterTheIdleLimit) {
  testing::RulesGame g = lines_game();
  EXPECT_TRUE(say_detection_topic(*g, A, PLAYER, "NormalToCombat"));
  g->time = 64;
  // Only 14 seconds have passed since 50, and the speaker's own earlier line holds it back.
  EXPECT_FALSE(say_detection_topic(*g, A, PLAYER, "NormalToCombat"));
  g->time = 65;  // 15 seconds on: the old line is dropped
  EXPECT_TRUE(say_detection_topic(*g, A, PLAYER, "NormalToCombat"));
  // One entry rather than two shows that the expired line was erased before the new one was added.
  EXPECT_EQ(g->recent_lines.size(), 1u);
  EXPECT_EQ(g->recent_lines[0].time, 65);
}

TEST(DetectionLines, TalkingSpeakersAndTrespassers) {
  testing::RulesGame g = lines_game();
  // This one line tests both roles: A is its target and B its speaker. A trespass line ignores the
  // first role but not the second.
  g->speech.push_back(SpeechLine{.speaker = B, .target = A});
  EXPECT_FALSE(say_detection_topic(*g, A, PLAYER, "NormalToCombat"));  // A is spoken to
  EXPECT_TRUE(say_detection_topic(*g, A, PLAYER, "GuardTrespass"));
  EXPECT_TRUE(say_detection_topic(*g, A, PLAYER, "GuardTrespass"));  // a recent line holds it not back
  EXPECT_FALSE(say_detection_topic(*g, B, PLAYER, "GuardTrespass"));  // B is speaking
  EXPECT_FALSE(say_detection_topic(*g, A, PLAYER, "NoSuchTopic"));
  // Only the two trespass lines of A got through; the refused calls left nothing in says.
  EXPECT_EQ(g.runs->says.size(), 2u);
  // A line said to nobody is not remembered.
  g.runs->topic_infos.clear();
  // Speech is cleared so that the refusal below comes from the missing info and not from B's
  // running line. With the earlier lines gone too, an empty list proves that the failed attempt
  // stored nothing.
  g->speech.clear();
  g->recent_lines.clear();
  EXPECT_FALSE(say_detection_topic(*g, A, PLAYER, "NormalToCombat"));
  EXPECT_TRUE(g->recent_lines.empty());
}

TEST(CombatLines, TeammatesKeepTheirComplaintsUnderTheTweak) {
  testing::RulesGame g = lines_game();
  actor_entry_mut(*g, A).teammate = true;
  EXPECT_TRUE(say_combat_topic(*g, A, "Crippled", std::nullopt));
  g->tweaks.bRemoveFollowerTopics = true;
  EXPECT_FALSE(say_combat_topic(*g, A, "Crippled", std::nullopt));
  // The tweak silences a teammate only for the listed topics, and this one is not among them.
  EXPECT_TRUE(say_combat_topic(*g, A, "NormalToCombat", std::nullopt));
  // B has no teammate flag, so the same topic passes for it.
  EXPECT_TRUE(say_combat_topic(*g, B, "Crippled", std::nullopt));
  // An open menu stops even B, which could say this very line a moment before.
  g->menu = 1001;
  EXPECT_FALSE(say_combat_topic(*g, B, "Crippled", std::nullopt));
}

}  // namespace
}  // namespace ziz::game
