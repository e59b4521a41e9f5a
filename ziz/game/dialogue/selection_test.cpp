/*
 * Tests the choice of a topic's info and the single checks behind it. dialogue_game builds a small
 * world of quests, infos and topics, and each test changes the records through its callback or the
 * live state afterwards. Condition functions are stubbed with fixed answers in runs->vanilla, so a
 * test makes a condition pass or fail by writing 0 or 1 there. The log of function calls and the
 * position of the random generator show how often conditions ran and whether a draw took place.
 */
#include "ziz/game/dialogue/selection.hpp"

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId SPEAKER = testing::sample::RAIDER_REF, OTHER = testing::game_sample::LEVELED_REF;
constexpr FormId RAIDER = testing::sample::RAIDER, VOICE = 0xA000;
constexpr FormId TOPIC = 0xA100, EMPTY_TOPIC = 0xA101, RANDOM_TOPIC = 0xA102, FALLBACK_TOPIC = 0xA103;
constexpr FormId Q50 = 0xA200, Q10 = 0xA201, Q_STOPPED = 0xA202, Q_RANDOM = 0xA203;
// Infos of TOPIC, stored in this order.
constexpr FormId LOW_A = 0xA300, NONE_A = 0xA301, HIGH_A = 0xA302, LOW_B = 0xA303, HIGH_B = 0xA304;
// Infos of RANDOM_TOPIC: a failing plain info, a random run of four (one
// said once already) ended by the flag, a plain fallback.
constexpr FormId FAILS = 0xA310, R1 = 0xA311, R2 = 0xA312, R3 = 0xA313, R4 = 0xA314, AFTER = 0xA315;
constexpr FormId GHOST_INFO = 0xA3FF;  // in no table

// GET_IS_VOICE_TYPE is one of the identity functions that selection looks for, while GET_IS_SEX is
// not; the voice-type test relies on that difference.
constexpr std::uint16_t PASSING_FUNCTION = 1, FAILING_FUNCTION = 2, GET_IS_SEX = 70, GET_IS_VOICE_TYPE = 427,
                        GET_RANDOM_PERCENT = 77;

// run_on keeps its default. The test of the info's speaker needs that default to be the subject,
// or its identity condition would not switch the speaker field off.
snap::Condition condition(std::uint16_t function) {
  snap::Condition c;
  c.function = function;
  c.operand = 0.0;  // each function answers 0 (passes) or 1 (fails)
  return c;
}

snap::DialogueInfo info(std::optional<FormId> quest = std::nullopt, std::uint16_t flags = 0,
                        snap::ConditionList conditions = {}) {
  snap::DialogueInfo i;
  i.link_a = quest;
  i.flags = flags;
  i.conditions = std::move(conditions);
  return i;
}

snap::QuestData quest(std::uint8_t priority, snap::ConditionList conditions = {}) {
  snap::QuestData q;
  q.priority = priority;
  q.conditions = std::move(conditions);
  return q;
}

// The callback runs after the standard records are in place, so it can replace or extend them.
// Q_STOPPED gets a record but is never set running below, which makes it the quest that fails the
// running test.
testing::RulesGame dialogue_game(std::function<void(snap::GameData&)> more = {}) {
  auto g = testing::rules_game({.data = [&](snap::GameData& d) {
    d.quests[Q50] = quest(50);
    d.quests[Q10] = quest(10);
    d.quests[Q_STOPPED] = quest(90);
    d.quests[Q_RANDOM] = quest(0, {condition(GET_RANDOM_PERCENT)});
    d.dialogue_entries[LOW_A] = info(Q10);
    d.dialogue_entries[NONE_A] = info();
    d.dialogue_entries[HIGH_A] = info(Q50);
    d.dialogue_entries[LOW_B] = info(Q10);
    d.dialogue_entries[HIGH_B] = info(Q50);
    d.topic_infos[TOPIC] = {LOW_A, NONE_A, HIGH_A, LOW_B, HIGH_B};
    d.fallback_topic_infos[TOPIC] = {NONE_A};  // `topic_infos` wins
    d.fallback_topic_infos[FALLBACK_TOPIC] = {NONE_A};

    const std::uint16_t random = snap::INFO_RANDOM, end = snap::INFO_RANDOM_END;
    d.dialogue_entries[FAILS] = info(std::nullopt, 0, {condition(FAILING_FUNCTION)});
    d.dialogue_entries[R1] = info(std::nullopt, random);
    d.dialogue_entries[R2] = info(std::nullopt, random);
    d.dialogue_entries[R2].flag_a = true;  // say once
    d.dialogue_entries[R3] = info(std::nullopt, random, {condition(PASSING_FUNCTION)});
    d.dialogue_entries[R4] = info(std::nullopt, random | end);
    d.dialogue_entries[AFTER] = info();
    d.topic_infos[RANDOM_TOPIC] = {FAILS, R1, R2, R3, R4, AFTER};
    d.topic_infos[EMPTY_TOPIC] = {};
    if (more) more(d);
  }});
  g->quests[Q50].running = true;
  g->quests[Q10].running = true;
  g->quests[Q_RANDOM].running = true;
  // Stub answers are keyed by 0x1000 plus the condition function's number, the same opcode that
  // calls_of counts in the call log.
  g.runs->vanilla[0x1000 + PASSING_FUNCTION] = 0;
  g.runs->vanilla[0x1000 + FAILING_FUNCTION] = 1;
  g.runs->vanilla[0x1000 + GET_IS_SEX] = 0;
  g.runs->vanilla[0x1000 + GET_IS_VOICE_TYPE] = 0;
  g.runs->vanilla[0x1000 + GET_RANDOM_PERCENT] = 0;
  return g;
}

std::size_t calls_of(const testing::RulesGame& g, std::uint16_t function) {
  return static_cast<std::size_t>(std::ranges::count(g.runs->function_calls, 0x1000 + function, &ScriptCall::opcode));
}

TEST(InfoSelection, QuestPriorityOrdersTheTopic) {
  auto g = dialogue_game();
  // The two infos of priority 50 come first, then the two of priority 10, and the info without a
  // quest comes last. Infos of equal priority keep their stored order, so HIGH_A stays ahead of
  // HIGH_B.
  EXPECT_EQ(topic_infos_by_priority(g->data, TOPIC), (std::vector<FormId>{HIGH_A, HIGH_B, LOW_A, LOW_B, NONE_A}));
  EXPECT_EQ(topic_infos_by_priority(g->data, FALLBACK_TOPIC), (std::vector<FormId>{NONE_A}));
  EXPECT_TRUE(topic_infos_by_priority(g->data, 0xBEEF).empty());
  EXPECT_EQ(pick_say_info(*g, SPEAKER, PLAYER_REF, TOPIC), HIGH_A);
  EXPECT_FALSE(g->quest_condition_cache.has_value());  // the choice's cache is gone
}

TEST(InfoSelection, RandomGroupsDrawAmongThePassingMembers) {
  auto g = dialogue_game();
  g->said.insert({OTHER, R2});
  // R2 is say-once, and info_said reads this count, so R2 drops out of the run whoever said it.
  g->said_counts[R2] = 1;
  // FAILS fails alone; the random run R1..R4 passes without R2: three
  // candidates, one draw of the game's generator picks among them.
  std::vector<FormId> chosen;
  for (int i = 0; i < 6; ++i) {
    const Uint128 before = g->rng.word_pos();
    chosen.push_back(pick_say_info(*g, SPEAKER, std::nullopt, RANDOM_TOPIC).value());
    // Three passing candidates cost exactly one word, whichever of them is chosen.
    EXPECT_EQ(g->rng.word_pos().lo, before.lo + 1);
  }
  EXPECT_EQ(chosen, (std::vector<FormId>{R4, R3, R4, R4, R3, R3}));  // pinned by the game's seed

  // A failing run gives way to the plain info after it, with no draw; a run
  // ends before an info that is nowhere to be found.
  g.runs->vanilla[0x1000 + PASSING_FUNCTION] = 1;
  const Uint128 before = g->rng.word_pos();
  {
    // pick_topic_info leaves the cache to its caller, so the test installs one by hand and removes
    // it afterwards.
    g->quest_condition_cache.emplace();
    EXPECT_EQ(pick_topic_info(*g, SPEAKER, std::nullopt, {R3, AFTER}), AFTER);
    // The missing info cuts the run down to R1, a single candidate that needs no draw. Were R4
    // still part of the group, two infos would pass and the generator would move, which the check
    // of its position below would catch.
    EXPECT_EQ(pick_topic_info(*g, SPEAKER, std::nullopt, {R1, GHOST_INFO, R4}), R1);
    g->quest_condition_cache.reset();
  }
  EXPECT_EQ(g->rng.word_pos().lo, before.lo);
  EXPECT_EQ(pick_say_info(*g, SPEAKER, std::nullopt, EMPTY_TOPIC), std::nullopt);
  EXPECT_EQ(g->rng.word_pos().lo, before.lo);
}

TEST(InfoSelection, SaidOnceAndOnceADay) {
  struct Case {
    FormId speaker;
    double said_at;  // game hours; the clock stands at 240
    InfoCheck::Kind kind;
  };
  const Case cases[] = {
      {SPEAKER, 240 - 11.9, InfoCheck::Kind::SaidToday},
      {SPEAKER, 240 - 12.0, InfoCheck::Kind::Passed},
      {OTHER, 240 - 11.9, InfoCheck::Kind::Passed},  // the line was said by someone else
  };
  for (const Case& c : cases) {
    auto g = dialogue_game([](snap::GameData& d) { d.dialogue_entries[NONE_A].flags = 0x0100; });
    // Ten days passed make 240 hours on the game clock, the base for the times in the table.
    ASSERT_TRUE(sim::set_global(g->sim, testing::sample::DAYS_PASSED, 10.0f));
    // The time is always recorded for SPEAKER, so the case with OTHER shows that one speaker's
    // timer does not bind another.
    g->said_day[SPEAKER][NONE_A] = c.said_at;
    const InfoCheck check = check_info(*g, c.speaker, std::nullopt, NONE_A, CHECK_ALL);
    EXPECT_EQ(check.kind, c.kind) << c.said_at;
    // 240 minus 11.9 is not exact in floating point, so the hours are compared with a tolerance.
    if (c.kind == InfoCheck::Kind::SaidToday) { EXPECT_NEAR(check.hours, 11.9, 1e-9); }
  }

  // A say-once info counts as said by anyone; a said override decides first.
  auto g = dialogue_game();
  EXPECT_EQ(check_info(*g, SPEAKER, std::nullopt, R2, CHECK_ALL).kind, InfoCheck::Kind::Passed);
  g->said_counts[R2] = 1;
  EXPECT_EQ(check_info(*g, SPEAKER, std::nullopt, R2, CHECK_ALL).kind, InfoCheck::Kind::SaidOnce);
  // The count is still 1 here, so a false answer can only come from the override. The next step
  // turns this round, with an override of true and no counts left.
  g->said_overrides[R2] = false;
  EXPECT_FALSE(info_said(*g, R2));
  g->said_overrides[R2] = true;
  g->said_counts.clear();
  EXPECT_TRUE(info_said(*g, R2));
}

TEST(InfoSelection, IntelligenceOfThePlayer) {
  struct Case {
    double intelligence;
    std::uint16_t flags;
    bool passes;
  };
  // An intelligence of 3 sits on the limit and counts as low, and 4 is the first value above it.
  // Flags 0x3000 set both bits, and the info is then judged as a low-intelligence one, so it
  // passes at 3.
  const Case cases[] = {
      {3, 0x1000, true}, {3, 0x2000, false}, {3, 0x3000, true},
      {4, 0x1000, false}, {4, 0x2000, true}, {0, 0x1000, true},  // clamped to 1
  };
  for (const Case& c : cases) {
    auto g = dialogue_game([&](snap::GameData& d) { d.dialogue_entries[NONE_A].flags = c.flags; });
    g->extra[PLAYER_REF].actor_values[9] = c.intelligence;
    // Reading the value back shows that 0 is stored as it is, so the clamping is done by the check
    // and not by the actor value.
    ASSERT_EQ(actor_value(*g, PLAYER_REF, 9).value(), c.intelligence);
    const InfoCheck check = check_info(*g, SPEAKER, std::nullopt, NONE_A, CHECK_ALL);
    EXPECT_EQ(check.kind == InfoCheck::Kind::Passed, c.passes) << c.intelligence << " " << c.flags;
    // low_intelligence is filled in only on a failure, so a passing check has nothing to compare.
    if (!c.passes) { EXPECT_EQ(check.low_intelligence, (c.flags & 0x1000) != 0); }
  }
}

TEST(InfoSelection, TheInfosSpeaker) {
  auto g = dialogue_game([](snap::GameData& d) {
    d.dialogue_entries[NONE_A].speaker = RAIDER;  // the speaker's base
    d.dialogue_entries[LOW_A].speaker = 0xA999;   // someone else
    d.dialogue_entries[LOW_B].speaker = 0xA999;
    snap::Condition is_id = condition(72);
    // LOW_B names the wrong speaker just as LOW_A does, but its identity condition takes over from
    // the field, and the stub answers that condition with a pass.
    d.dialogue_entries[LOW_B].conditions = {is_id};
    d.dialogue_entries[HIGH_A].link_a = Q_STOPPED;
  });
  g.runs->vanilla[0x1000 + 72] = 0;
  EXPECT_EQ(check_info(*g, SPEAKER, PLAYER_REF, NONE_A, CHECK_ALL).kind, InfoCheck::Kind::Passed);
  const InfoCheck wrong = check_info(*g, SPEAKER, PLAYER_REF, LOW_A, CHECK_ALL);
  EXPECT_EQ(wrong.kind, InfoCheck::Kind::WrongSpeaker);
  EXPECT_EQ(wrong.form, 0xA999u);
  // The same info and speaker pass once the mode leaves the speaker field untested.
  EXPECT_EQ(check_info(*g, SPEAKER, PLAYER_REF, LOW_A, CHECK_NO_SPEAKER_FIELD).kind, InfoCheck::Kind::Passed);
  EXPECT_EQ(check_info(*g, SPEAKER, PLAYER_REF, LOW_B, CHECK_ALL).kind, InfoCheck::Kind::Passed);  // GetIsID decides
  const InfoCheck stopped = check_info(*g, SPEAKER, PLAYER_REF, HIGH_A, CHECK_ALL);
  EXPECT_EQ(stopped.kind, InfoCheck::Kind::QuestNotRunning);
  EXPECT_EQ(stopped.form, Q_STOPPED);
  EXPECT_EQ(check_info(*g, SPEAKER, PLAYER_REF, GHOST_INFO, CHECK_ALL).kind, InfoCheck::Kind::NotFound);
}

TEST(InfoSelection, RestrictedVoiceTypes) {
  auto g = dialogue_game([](snap::GameData& d) {
    d.actor_bases[RAIDER].voice_type = VOICE;
    // SPEAKER's base gets a voice type that is on the restricted list, so infos without an
    // identity condition are closed to it.
    d.speaker_check_ids.insert(VOICE);
    d.dialogue_entries[LOW_A].conditions = {condition(GET_IS_VOICE_TYPE)};
    d.dialogue_entries[LOW_B].conditions = {condition(GET_IS_SEX)};
  });
  EXPECT_EQ(check_info(*g, SPEAKER, PLAYER_REF, NONE_A, CHECK_ALL).kind, InfoCheck::Kind::VoiceTypeExcluded);
  EXPECT_EQ(check_info(*g, SPEAKER, PLAYER_REF, LOW_A, CHECK_ALL).kind, InfoCheck::Kind::Passed);
  // A condition on sex does not name an identity, so it does not lift the restriction even though
  // it would pass.
  EXPECT_EQ(check_info(*g, SPEAKER, PLAYER_REF, LOW_B, CHECK_ALL).kind, InfoCheck::Kind::VoiceTypeExcluded);
  EXPECT_EQ(check_info(*g, SPEAKER, PLAYER_REF, NONE_A, CHECK_NO_SPEAKER_RULES).kind, InfoCheck::Kind::Passed);
  // The player is exempt from the voice-type rule, so the same info passes with the roles swapped.
  EXPECT_EQ(check_info(*g, PLAYER_REF, SPEAKER, NONE_A, CHECK_ALL).kind, InfoCheck::Kind::Passed);
}

TEST(InfoSelection, QuestConditionsOncePerChoiceUnlessTheyDraw) {
  auto g = dialogue_game([](snap::GameData& d) {
    d.quests[Q50].conditions = {condition(PASSING_FUNCTION)};
    // Each info's own condition fails, so the walk has to visit all five and asks for the quest
    // conditions as often as it ever would.
    for (const FormId i : {LOW_A, NONE_A, HIGH_A}) d.dialogue_entries[i] = info(Q_RANDOM, 0, {condition(FAILING_FUNCTION)});
    for (const FormId i : {LOW_B, HIGH_B}) d.dialogue_entries[i] = info(Q50, 0, {condition(FAILING_FUNCTION)});
  });
  EXPECT_EQ(pick_say_info(*g, SPEAKER, PLAYER_REF, TOPIC), std::nullopt);
  EXPECT_EQ(calls_of(g, PASSING_FUNCTION), 1u);     // Q50 once for its two infos
  EXPECT_EQ(calls_of(g, GET_RANDOM_PERCENT), 3u);  // Q_RANDOM for each of its three
  // The log is emptied so that the next count covers the second choice alone.
  g.runs->function_calls.clear();
  EXPECT_EQ(pick_say_info(*g, SPEAKER, PLAYER_REF, TOPIC), std::nullopt);
  EXPECT_EQ(calls_of(g, PASSING_FUNCTION), 1u);  // a new choice asks again

  g->quests[Q50].running = true;
  g.runs->vanilla[0x1000 + PASSING_FUNCTION] = 1;
  // No cache is installed for this direct check, so the quest condition is evaluated anew and sees
  // the changed answer.
  const InfoCheck failed = check_info(*g, SPEAKER, PLAYER_REF, HIGH_B, CHECK_ALL);
  EXPECT_EQ(failed.kind, InfoCheck::Kind::QuestConditionsFailed);
  EXPECT_EQ(failed.form, Q50);
  ASSERT_EQ(failed.results.size(), 1u);
  EXPECT_FALSE(failed.results[0].passed);
}

}  // namespace
}  // namespace ziz::game
