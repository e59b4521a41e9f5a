/*
 * Checks what recording an event causes besides the log entry: progress of the player's challenges
 * and calls of the quest and reputation handlers. Handler calls are read back from the fixture's
 * list of calls, and the order of challenges from captured log messages.
 */
#include "ziz/game/runs/events.hpp"

#include <gtest/gtest.h>

#include "testing/log_capture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/runs/challenges.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId STIM = 0x7100, LIST = 0x7200, OTHER_ITEM = 0x7101;
constexpr FormId BY_ITEM = 0x7300, BY_LIST = 0x7301, REPUTATION = 0x7400, QUEST = 0x7500;

// A challenge reduced to the fields these tests depend on; the rest keep their defaults.
snap::ChallengeData challenge(std::int64_t kind, FormId form, std::uint32_t threshold) {
  snap::ChallengeData c;
  c.kind = kind;
  c.form_a = form;
  c.threshold = threshold;
  return c;
}

// A game with one challenge on the item itself, one on a list that holds it, and one whose form is
// not a list at all.
testing::RulesGame acquiring_game() {
  return testing::rules_game({.data = [](snap::GameData& d) {
    d.form_lists[LIST] = {STIM};
    // The list challenge has the lower id: kind 6 still goes first.
    d.challenges[BY_LIST] = challenge(CHALLENGE_ACQUIRE_LISTED_ITEM, LIST, 10);
    d.challenges[BY_ITEM] = challenge(CHALLENGE_ACQUIRE_ITEM, STIM, 10);
    d.challenges[BY_LIST - 0x100] = challenge(CHALLENGE_ACQUIRE_LISTED_ITEM, OTHER_ITEM, 10);  // no form list
  }});
}

// Readers compare these numbers, so inserting or reordering event kinds must not shift them.
TEST(GameEvents, KindCodesAreWhatReadersCompare) {
  const std::pair<GameEvent, std::uint32_t> cases[] = {
      {event::QuestStarted{}, 0},          {event::ItemsAdded{}, 13},      {event::ScriptFailure{}, 27},
      {event::NeedsAdvanced{}, 41},        {event::InfoSaid{}, 45},        {event::TopicAdded{}, 52},
      {event::ConversationEnded{}, 55},    {event::ReputationChanged{}, 63}, {event::Reserved65{}, 65},
  };
  for (const auto& [e, code] : cases) EXPECT_EQ(e.code(), code);
}

TEST(GameEvents, LoggedWithTheTick) {
  auto g = testing::rules_game();
  g->tick = 41;
  // The new game may already have logged something, so the test counts from here.
  const std::size_t mark = g->event_log.size();
  record_event(*g, event::MenuOpened{1001});
  ASSERT_EQ(g->event_log.size(), mark + 1);
  EXPECT_EQ(g->event_log.back(), (LoggedEvent{event::MenuOpened{1001}, 41}));
  // Asking for the events from the end of the log on gives none.
  EXPECT_TRUE(g.events(g->event_log.size()).empty());
}

// Three items bring both matching challenges to 3 of 10. The log messages prove the order, which
// the stored progress cannot show.
TEST(GameEvents, ItemsThePlayerAcquiresAdvanceTheirChallengesItemFirst) {
  auto g = acquiring_game();
  ziz::testing::CapturingSink sink;
  record_event(*g, event::ItemsAdded{PLAYER_REF, STIM, 3, false});
  EXPECT_EQ(g->player.challenges.at(BY_ITEM).progress, 3u);
  EXPECT_EQ(g->player.challenges.at(BY_LIST).progress, 3u);
  // A form that names no list counts as not containing the item, so this challenge never gets an
  // entry.
  EXPECT_FALSE(g->player.challenges.contains(BY_LIST - 0x100));
  const auto logs = sink.events("ziz_game::challenges", log::Level::info);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].message, "challenge: 0x00007300 3/10");
  EXPECT_EQ(logs[1].message, "challenge: 0x00007301 3/10");
}

TEST(GameEvents, ItemsElsewhereOrNoneAreOnlyLogged) {
  auto g = acquiring_game();
  const std::size_t mark = g->event_log.size();
  // The first event fails on the holder, a chest, and the second on its count of 0; both are still
  // logged.
  record_event(*g, event::ItemsAdded{testing::sample::CHEST_REF, STIM, 3, false});
  record_event(*g, event::ItemsAdded{PLAYER_REF, STIM, 0, false});
  EXPECT_EQ(g->event_log.size(), mark + 2);
  EXPECT_TRUE(g->player.challenges.empty());
}

TEST(GameEvents, QuestFinishedRunsTheQuestHandlersOnly) {
  auto g = testing::rules_game();
  record_event(*g, event::QuestFinished{QUEST});
  // Without a registered handler the event calls nothing.
  EXPECT_TRUE(g.runs->calls.empty());
  g->jg_handlers.push_back(JgHandler{{}, ScriptValue::ref(0x9001), 0, JG_QUEST_FAILED});
  // This handler's filter asks for quest 0x1234, but the finished quest is 0x7500, so only the
  // first handler is called.
  g->jg_handlers.push_back(JgHandler{{ScriptValue::ref(0x1234)}, ScriptValue::ref(0x9002), 0, JG_QUEST_FAILED});
  record_event(*g, event::QuestFinished{QUEST});
  ASSERT_EQ(g.runs->calls.size(), 1u);
  EXPECT_EQ(g.runs->calls[0].callable, ScriptValue::ref(0x9001));
  EXPECT_EQ(g.runs->calls[0].args, std::vector{ScriptValue::ref(QUEST)});
}

TEST(GameEvents, ReputationHandlersGetTheSecondValueFirst) {
  auto g = testing::rules_game();
  g->jg_handlers.push_back(JgHandler{{}, ScriptValue::ref(0x9001), 0, JG_REPUTATION_CHANGE});
  // No reputation is stored yet, so both values reach the handler as 0.
  record_event(*g, event::ReputationChanged{0, 5, REPUTATION});
  g->player.reputation[REPUTATION] = {12.5, 3.0};
  record_event(*g, event::ReputationChanged{1, 3, REPUTATION});
  ASSERT_EQ(g.runs->calls.size(), 2u);
  EXPECT_EQ(g.runs->calls[0].args,
            (std::vector{ScriptValue::ref(REPUTATION), ScriptValue::num(0), ScriptValue::num(0)}));
  // The stored pair 12.5 and 3.0 arrives as 3.0, then 12.5. The numbers inside the event itself
  // are not passed on.
  EXPECT_EQ(g.runs->calls[1].args,
            (std::vector{ScriptValue::ref(REPUTATION), ScriptValue::num(3.0), ScriptValue::num(12.5)}));
}

}  // namespace
}  // namespace ziz::game
