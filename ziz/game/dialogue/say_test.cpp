/*
 * Tests say_topic_line, and say_topic once, on a game without run machinery. say_game supplies
 * topics with an unrestricted info, infos bound to one speaker, or none, plus a placed talking
 * activator. The tests check which info is returned, the missed-line event, the remembered topics
 * and the restored activator context.
 */
#include "ziz/game/dialogue/say.hpp"

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId SPEAKER = testing::sample::RAIDER_REF;
constexpr FormId PLAIN_TOPIC = 0xA500, OTHERS_TOPIC = 0xA501, EMPTY_TOPIC = 0xA502;
// SOMEONE is not the raider, so the speaker field of SOMEONE_ELSES keeps that info from SPEAKER.
constexpr FormId PLAIN = 0xA510, SOMEONE_ELSES = 0xA511, RAIDERS_OWN = 0xA512, SOMEONE = 0xA520;
constexpr FormId RAIDERS_TOPIC = 0xA503, ACTIVATOR = 0xA530, ACTIVATOR_BASE = 0xA531;

// A game with no run machinery: the say path is the dialogue's own.
testing::RulesGame say_game() {
  auto g = testing::rules_game({.data = [](snap::GameData& d) {
    d.dialogue_entries[PLAIN] = snap::DialogueInfo{};
    d.dialogue_entries[SOMEONE_ELSES] = snap::DialogueInfo{};
    d.dialogue_entries[SOMEONE_ELSES].speaker = SOMEONE;
    d.topic_infos[PLAIN_TOPIC] = {PLAIN};
    d.topic_infos[OTHERS_TOPIC] = {SOMEONE_ELSES};
    d.topic_infos[EMPTY_TOPIC] = {};
    d.dialogue_entries[RAIDERS_OWN] = snap::DialogueInfo{};
    d.dialogue_entries[RAIDERS_OWN].speaker = testing::sample::RAIDER;
    d.topic_infos[RAIDERS_TOPIC] = {RAIDERS_OWN};
    // The base's record type marks the placed reference below as a talking activator.
    d.record_types[ACTIVATOR_BASE] = {'T', 'A', 'C', 'T'};
  },
                                .world = [](snap::WorldData& w) {
                                  snap::PlacedRef r;
                                  r.signature = {'R', 'E', 'F', 'R'};
                                  r.base = ACTIVATOR_BASE;
                                  w.refs.insert_or_assign(ACTIVATOR, r);
                                }});
  // The fixture's own pointer is cleared along with the machinery, so it can't be left pointing at
  // what the reset released.
  g->runs.reset();
  g.runs = nullptr;
  return g;
}

TEST(SayPath, ChoosesForTheSpeakerOrRemembersTheTopic) {
  struct Case {
    const char* name;
    FormId topic;
    bool remember, strict;
    std::optional<FormId> said;
  };
  // The second and third cases differ only in `strict`. Every info of OTHERS_TOPIC is kept from
  // the raider by its speaker field, so the strict choice ignores that field and finds the line.
  // EMPTY_TOPIC has no infos, so there `remember` alone changes the outcome.
  const Case cases[] = {
      {"a line of its own", PLAIN_TOPIC, false, false, PLAIN},
      {"only another speaker's lines", OTHERS_TOPIC, false, false, std::nullopt},
      {"the strict choice passes over the speaker field", OTHERS_TOPIC, false, true, SOMEONE_ELSES},
      {"nothing to say, not remembered", EMPTY_TOPIC, false, false, std::nullopt},
      {"nothing to say, remembered", EMPTY_TOPIC, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game per case keeps events and remembered topics from one case out of the next.
    auto g = say_game();
    EXPECT_EQ(say_topic_line(*g, SPEAKER, std::nullopt, c.topic, c.remember, c.strict), c.said);
    const auto missed = g.events_of<event::NoLineForTopic>();
    if (c.said) {
      EXPECT_TRUE(missed.empty());
    } else {
      ASSERT_EQ(missed.size(), 1u);
      EXPECT_EQ(missed[0].speaker, SPEAKER);
      EXPECT_EQ(missed[0].topic, c.topic);
    }
    // Missing a line always leaves the event above, but the pair is stored only when asked for.
    const std::vector<FormPair> remembered =
        c.remember ? std::vector<FormPair>{{SPEAKER, c.topic}} : std::vector<FormPair>{};
    EXPECT_EQ(g->say_to_unsaid, remembered);
  }
}

TEST(SayPath, ATalkingActivatorsActorSpeaksFirst) {
  auto g = say_game();
  // Links the raider to the activator, which makes it the substitute speaker tried first.
  g->extra[ACTIVATOR].talking_actor = SPEAKER;
  // Only the raider may say its own line; it speaks through the activator.
  EXPECT_EQ(say_topic_line(*g, ACTIVATOR, std::nullopt, RAIDERS_TOPIC, false, false), RAIDERS_OWN);
  // The context was set to the raider during the choice and must be back to empty.
  EXPECT_EQ(g->talking_activator_context, std::nullopt);
  // Without its actor the activator has nothing of the raider's to say.
  g->extra[ACTIVATOR].talking_actor.reset();
  // The activator now speaks for itself, and the info's speaker field rules it out.
  EXPECT_EQ(say_topic_line(*g, ACTIVATOR, std::nullopt, RAIDERS_TOPIC, false, false), std::nullopt);
}

TEST(SayPath, TheSeamTakesItWithoutMachinery) {
  auto g = say_game();
  // say_topic is called instead of say_topic_line: with no machinery installed it must still reach
  // the same choice.
  EXPECT_EQ(say_topic(*g, SPEAKER, PLAYER_REF, PLAIN_TOPIC), PLAIN);
  EXPECT_EQ(say_topic(*g, SPEAKER, PLAYER_REF, EMPTY_TOPIC), std::nullopt);
  // The miss on EMPTY_TOPIC was not remembered, so say_topic doesn't ask for that here.
  EXPECT_TRUE(g->say_to_unsaid.empty());
}

}  // namespace
}  // namespace ziz::game
