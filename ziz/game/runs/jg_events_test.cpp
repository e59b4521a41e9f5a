/*
 * Runs perk and quest handlers through real function scripts in a cooked game and reads the
 * outcome from two globals. One global counts runs and the other encodes the rank arguments, so a
 * test can tell whether a handler ran and what it was given. The table test resets both before
 * each case because the game is shared between cases.
 */
#include "ziz/game/runs/jg_events.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::runs_sample::RUNS_A;
using testing::runs_sample::RUNS_B;
constexpr FormId FN_PERK = 0x4501, FN_FORM = 0x4502;
constexpr FormId PERK = 0x91, OTHER_PERK = 0x92, PERK_LIST = 0x93, QUEST = 0x94;

// RunsA counts the runs; RunsB keeps the last ranks as before * 10 + after.
class JohnnyGuitar : public ::testing::Test {
 protected:
  // FnPerk declares three parameters and FnForm one, matching the argument counts of the perk and
  // quest events.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      {FN_PERK, "FnPerk",
       "scn FnPerk\nref p\nint a\nint b\nBegin Function {p, a, b}\n  set RunsA to RunsA + 1\n"
       "  set RunsB to a * 10 + b\nEnd\n"},
      {FN_FORM, "FnForm", "scn FnForm\nref f\nBegin Function {f}\n  set RunsA to RunsA + 1\nEnd\n"},
  });
  Game g = cooked->new_game();

  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  void reset() {
    ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 0));
    ASSERT_TRUE(sim::set_global(g.sim, RUNS_B, 0));
  }
};

TEST_F(JohnnyGuitar, PerkHandlersByKindAndFilter) {
  // The list holds only PERK, so the same list filter admits one perk and rejects the other.
  g.form_lists[PERK_LIST] = {PERK};
  struct Case {
    const char* what;
    std::optional<ScriptValue> filter;
    std::uint8_t kind;
    FormId perk;
    float runs;
  };
  const Case cases[] = {
      {"no filter", std::nullopt, 1, OTHER_PERK, 1},
      {"the perk", ScriptValue::ref(PERK), 1, PERK, 1},
      {"another perk", ScriptValue::ref(PERK), 1, OTHER_PERK, 0},
      {"a list holding it", ScriptValue::ref(PERK_LIST), 1, PERK, 1},
      {"a list without it", ScriptValue::ref(PERK_LIST), 1, OTHER_PERK, 0},
      {"another kind", std::nullopt, 0, PERK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    // The last two fields are the option and the kind, so these handlers wait for kind 1 and the
    // row with kind 0 must not run them.
    g.jg_perk_handlers = {JgHandler{{c.filter}, ScriptValue::ref(FN_PERK), 0, 1}};
    run_perk_event_handlers(g, c.perk, c.kind, 1, 2);
    EXPECT_EQ(global(RUNS_A), c.runs);
    // The ranks 1 and 2 give 1 * 10 + 2 = 12, which would be 21 if they were swapped.
    if (c.runs != 0) { EXPECT_EQ(global(RUNS_B), 12.0f); }  // ranks 1 and 2
  }
}

// The script still declares a and b; with only the perk passed they stay 0, so RunsB is 0 rather
// than 5 * 10 + 6 = 56.
TEST_F(JohnnyGuitar, KindZeroPassesThePerkAlone) {
  g.jg_perk_handlers = {JgHandler{{}, ScriptValue::ref(FN_PERK), 0, 0}};
  run_perk_event_handlers(g, PERK, 0, 5, 6);
  EXPECT_EQ(global(RUNS_A), 1.0f);
  EXPECT_EQ(global(RUNS_B), 0.0f);  // the ranks were not passed
}

TEST_F(JohnnyGuitar, QuestHandlersRunForTheirKindAndReportFailures) {
  // The failing handler sits between the others and must not stop the raise, and the last one has
  // kind 0, so each raise of kind 1 adds exactly one run.
  g.jg_quest_handlers = {JgHandler{{}, ScriptValue::ref(FN_FORM), 0, 1}, JgHandler{{}, ScriptValue::ref(0x99), 0, 1},
                         JgHandler{{}, ScriptValue::ref(FN_FORM), 0, 0}};
  run_quest_event_handlers(g, QUEST, 1);
  EXPECT_EQ(global(RUNS_A), 1.0f);
  // The second raise meets the same bad callable again, which is what lets the check below prove
  // that the failure is logged once.
  run_quest_event_handlers(g, QUEST, 1);
  EXPECT_EQ(global(RUNS_A), 2.0f);
  std::vector<GameEvent> failures;
  for (const LoggedEvent& e : g.event_log)
    if (e.event.as<event::ScriptFailure>()) failures.push_back(e.event);
  // A callable that is no function script is reported once per game.
  EXPECT_EQ(failures, (std::vector{GameEvent(
                          event::ScriptFailure{"JohnnyGuitar quest handler", "0x00000099 is not a function script"})}));
}

}  // namespace
}  // namespace ziz::game
