/*
 * Checks the event dispatch end to end by registering handlers, raising events and reading what
 * the handlers left in the global RunsA. The script functions either append a digit to RunsA or
 * store a value in it, so its number tells which handlers ran and in what order. Filter rules are
 * also asked directly through `jip_handler_applies`, without running a script. The remaining tests
 * cover failure reports, the text form of values, and form lists used as filters.
 */
#include "ziz/game/runs/jip_events.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/log_capture.hpp"
#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using testing::runs_sample::RUNS_A;

// FN_ONE and FN_TWO declare two parameters, FN_VALUE one and FN_NONE none; the tests on argument
// counts depend on this.
constexpr FormId FN_ONE = 0x4301, FN_TWO = 0x4302, FN_NONE = 0x4303, FN_VALUE = 0x4304;

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }
ScriptValue str(const char* s) { return ScriptValue::str(s); }

// Shifts RunsA one decimal place and adds `d`, so the digits read left to right give the running
// order: from 0, FnTwo and then FnOne leave 2 and then 21.
testing::ScriptSource digit(FormId id, const std::string& name, int d) {
  return {id, name,
          fmt::format("scn {}\nref a\nref b\nBegin Function {{a, b}}\n  set RunsA to RunsA * 10 + {}\nEnd\n", name, d)};
}

class Jip : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      digit(FN_ONE, "FnOne", 1),
      digit(FN_TWO, "FnTwo", 2),
      {FN_NONE, "FnNone", "scn FnNone\nBegin Function {}\n  set RunsA to 9\nEnd\n"},
      // RunsA keeps the id it was handed.
      {FN_VALUE, "FnValue", "scn FnValue\nref v\nBegin Function {v}\n  set RunsA to v\nEnd\n"},
  });
  // Must stay declared after `cooked`, whose `new_game` initializes it.
  Game g = cooked->new_game();

  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  // Registers through the event command, as opposed to filling `jip_handlers` by hand. A failed
  // ASSERT_TRUE leaves only this helper; the calling test goes on.
  void add(std::string event, FormId fn, std::vector<ScriptValue> values = {}) {
    ASSERT_TRUE(event_command(g,
                              script::EventRequest{script::EventRequest::JipHandler{true, ref(fn), std::move(event),
                                                                                       std::move(values)}},
                              "Test", nullptr));
  }
};

// Builds each handler directly and never calls its function, so a row tests the filter rule alone.
TEST_F(Jip, FilterSlotsOfEachEvent) {
  struct Case {
    const char* event;
    std::vector<ScriptValue> values;
    std::optional<FormId> receiver;
    std::vector<ScriptValue> args;
    bool applies;
  };
  // For "hit" and "playgroup" the first filter value is held against the receiver, and the second
  // value of "playgroup" against the first argument: 3 meets 3 and passes, 3 meets 4 and fails.
  // The two "criticalhit" rows differ only in their last argument, so the third filter value
  // decides them. In "queststage" a 0 in the second slot is compared with the stage 10 and refuses
  // it.
  const Case cases[] = {
      {"hit", {ref(sample::RAIDER_REF)}, sample::RAIDER_REF, {}, true},
      {"hit", {ref(sample::ROCK_REF)}, sample::RAIDER_REF, {}, false},
      {"hit", {ref(sample::RAIDER_REF)}, std::nullopt, {}, false},
      {"hit", {ref(0)}, std::nullopt, {}, true},  // a wildcard passes the slot unseen
      {"hit", {num(0)}, sample::RAIDER_REF, {}, true},
      {"hit", {num(-0.0)}, sample::RAIDER_REF, {}, false},  // -0 is no wildcard
      {"menuopen", {num(1004)}, std::nullopt, {num(1004)}, true},
      {"menuopen", {num(1004)}, std::nullopt, {num(1002)}, false},
      {"menuopen", {num(1004)}, std::nullopt, {}, false},
      {"controldown", {num(0)}, std::nullopt, {num(0)}, true},  // strict: 0 is compared
      {"controldown", {num(0)}, std::nullopt, {num(5)}, false},
      {"playgroup", {ref(sample::RAIDER_REF), num(3)}, sample::RAIDER_REF, {num(3)}, true},
      {"playgroup", {ref(0), num(3)}, sample::ROCK_REF, {num(4)}, false},
      {"criticalhit", {ref(0x3B), ref(0), ref(sample::PISTOL)}, sample::ROCK_REF, {ref(7), ref(sample::PISTOL)},
       true},
      {"criticalhit", {ref(0x3B), ref(0), ref(sample::PISTOL)}, sample::ROCK_REF, {ref(7), ref(sample::ROCK)},
       false},
      {"queststage", {ref(0x55)}, std::nullopt, {ref(0x55), num(10)}, true},  // fewer values than slots
      {"queststage", {ref(0x55), num(0)}, std::nullopt, {ref(0x55), num(10)}, false},
      {"someevent", {num(1), num(2)}, std::nullopt, {}, true},  // no slots
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.event, ::testing::PrintToString(c.values)));
    const JipHandler h{c.event, c.values, ref(FN_ONE), 1};
    EXPECT_EQ(jip_handler_applies(g, h, c.receiver.has_value(), c.receiver.value_or(0), c.args), c.applies);
  }
}

// Going backwards through the registrations, the filter 1002 refuses menu 1004, 0x99 fails, FnTwo
// makes RunsA 2 and FnOne makes it 21. Only the last two count, hence the answer 2.
TEST_F(Jip, TheLastRegisteredRunsFirstAndFailuresAreNotCounted) {
  add("menuopen", FN_ONE);
  add("menuopen", FN_TWO);
  add("menuopen", 0x99);
  add("menuopen", FN_ONE, {num(1002)});  // another menu
  // Created before both dispatches, so the single warning expected below stands for two failures
  // of the same handler.
  ziz::testing::CapturingSink sink;
  EXPECT_EQ(dispatch_jip_event(g, "menuopen", false, 0, {num(1004)}), 2u);
  EXPECT_EQ(global(RUNS_A), 21.0f);
  // The failing handler stays registered and the count is again 2; only its report is left out
  // this time.
  EXPECT_EQ(dispatch_jip_event(g, "menuopen", false, 0, {num(1004)}), 2u);
  // The callable that is no function script is reported once per game.
  const auto warned = sink.events("ziz_game::game", log::Level::warn);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0].message, "extender handler failed");
  EXPECT_EQ(ziz::testing::field_text(warned[0], "unit"), "JIP menuopen handler");
  EXPECT_EQ(ziz::testing::field_text(warned[0], "error"), "0x00000099 is not a function script");
  // The handler on 0x99 was the third one added, which gives registration 3, and it was added
  // without filter values.
  EXPECT_EQ(ziz::testing::field_text(warned[0], "handler_context"),
            "registration=3 callable=ref:0x00000099 receiver=none args=1 filters(total=0)=[]");
  EXPECT_EQ(ziz::testing::field_text(warned[0], "registrar_kind"), "unregistered");
  // The game's own event log follows the same rule as the warnings: one entry for two failed runs.
  std::size_t failures = 0;
  for (const LoggedEvent& e : g.event_log) failures += e.event.as<event::ScriptFailure>() != nullptr;
  EXPECT_EQ(failures, 1u);
}

// FnNone has no parameter for the two values of "queststage", so it is not entered: RunsA stays 0
// instead of becoming 9. The opposite mismatch is allowed, as the "menuopen" tests hand one value
// to functions with two parameters.
TEST_F(Jip, AHandlerTakingFewerValuesThanTheEventDoesNotRun) {
  add("queststage", FN_NONE);
  EXPECT_EQ(dispatch_jip_event(g, "queststage", false, 0, {ref(0x55), num(10)}), 0u);
  EXPECT_EQ(global(RUNS_A), 0.0f);
}

TEST_F(Jip, DialogueTopicsHandTheInfoToHandlersFilteredOnIt) {
  constexpr FormId TOPIC = 0x71, INFO = 0x72;
  struct Case {
    std::vector<ScriptValue> values;
    float runs_a;  // 0: did not run
  };
  // FnValue stores the id it receives, so RunsA shows whether the topic (0x71) or the info (0x72)
  // was handed over. No filter and a zero filter both get the topic, and 0x73 matches neither id.
  const Case cases[] = {
      {{}, TOPIC}, {{ref(0)}, TOPIC}, {{ref(INFO)}, INFO}, {{ref(TOPIC)}, TOPIC}, {{ref(0x73)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    // Replaces the whole list, so the handler of the previous row cannot run again.
    g.jip_handlers = {JipHandler{"dialogtopic", c.values, ref(FN_VALUE), 1}};
    // Zero means "did not run" in this table, so the id stored by the previous row has to be
    // cleared first.
    ASSERT_TRUE(sim::set_global(g.sim, RUNS_A, 0));
    dispatch_dialogtopic_event(g, sample::RAIDER_REF, TOPIC, INFO);
    EXPECT_EQ(global(RUNS_A), c.runs_a);
  }
}

// Uses the overloads that take one list. FnOne runs for "healthdamage" and leaves 1, then FnTwo
// runs for "menuopen" and leaves 12.
TEST_F(Jip, AListOfValuesBeginsWithTheReceiverOfEventsRaisedOnOne) {
  g.jip_handlers = {JipHandler{"healthdamage", {ref(sample::RAIDER_REF)}, ref(FN_ONE), 1},
                    JipHandler{"menuopen", {num(1004)}, ref(FN_TWO), 2}};
  // The raider is split off as the receiver, which leaves two arguments for the two parameters of
  // FnOne.
  const ScriptValue damage[] = {ref(sample::RAIDER_REF), num(-5), ref(0)};
  dispatch_jip_event(g, "healthdamage", damage);
  const ScriptValue menu[] = {num(1004)};
  dispatch_jip_event(g, "menuopen", menu);
  EXPECT_EQ(global(RUNS_A), 12.0f);
  // The handler's own event name decides the split: 1004 stands in the receiver's place but is no
  // reference, so the filter on the raider finds no receiver.
  EXPECT_FALSE(jip_handler_applies(g, g.jip_handlers[0], std::span<const ScriptValue>(menu)));
}

TEST(JipText, ValuesAsDescriptionsWriteThem) {
  struct Case {
    ScriptValue value;
    std::string text;
  };
  // The digit string has 34 characters and is cut after 32, with the marker inside the quotes. The
  // literal with \x01 is split in two because the hex escape would otherwise take the following b
  // as a digit. The accented letter stays as it is.
  const Case cases[] = {
      {num(2.5), "number:2.5"},
      {num(3), "number:3"},
      {ref(0xAB), "ref:0x000000AB"},
      {ScriptValue::array(7), "array:7"},
      {str("say \"hi\"\n"), "string:\"say \\\"hi\\\"\\n\""},
      {str("0123456789012345678901234567890123"), "string:\"01234567890123456789012345678901<truncated>\""},
      {str("a\x01" "b"), "string:\"a\\u{1}b\""},
      {str("caf\xC3\xA9"), "string:\"caf\xC3\xA9\""},
  };
  for (const Case& c : cases) EXPECT_EQ(format_extender_value(c.value), c.text);
}

// A temporary clone of a form list is a list, by its source's record, once
// the game keeps members of its own for it: those added at run time, or the
// copy an extender list command edited. Emptied, it lets every hit through;
// else it passes hits on its members only.
TEST(JipClonedLists, FilterByTheMembersTheGameKeepsForThem) {
  // The source list holds only the rock, so a hit on the raider could not pass by its members. A
  // row that expects the handler to run therefore shows that the clone's own members are the ones
  // used.
  static constexpr FormId LIST = 0x4310, CLONE = 0xFF000210, CLONE_OF_CLONE = 0xFF000211;
  const auto cooked = testing::cooked_game_with_scripts({digit(FN_ONE, "FnOne", 1)}, [](snap::GameData& d) {
    d.record_types[LIST] = esm::make_signature("FLST");
    d.form_lists[LIST] = {sample::ROCK_REF};
  });
  struct Case {
    const char* what;
    FormId list;
    bool edited_copy;  // else members added at run time
    std::vector<FormId> members;
    bool runs;  // for a hit on the raider
  };
  const Case cases[] = {
      {"added members, none left", CLONE, false, {}, true},
      {"an edited copy, emptied", CLONE, true, {}, true},
      {"an edited copy of a clone's clone, emptied", CLONE_OF_CLONE, true, {}, true},
      {"an edited copy holding the actor", CLONE, true, {sample::RAIDER_REF}, true},
      {"an edited copy holding another", CLONE, true, {sample::ROCK_REF}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh game for each row keeps members and handlers of earlier rows out.
    Game g = cooked->new_game();
    g.config.step_limit = 1000;
    g.instance_parents.insert_or_assign(CLONE, LIST);
    // The second clone reaches the list record in two steps, through the first clone.
    g.instance_parents.insert_or_assign(CLONE_OF_CLONE, CLONE);
    // Assigning an empty vector still creates the map entry, which is what tells an emptied list
    // from one without members of its own.
    if (c.edited_copy) g.form_list_copies[c.list] = c.members;
    else g.form_lists[c.list] = c.members;
    ASSERT_TRUE(event_command(
        g, script::EventRequest{script::EventRequest::JipHandler{true, ref(FN_ONE), "hit", {ref(c.list)}}}, "Test",
        nullptr));
    EXPECT_EQ(dispatch_jip_event(g, "hit", true, sample::RAIDER_REF, {}), c.runs ? 1u : 0u);
  }
}

}  // namespace
}  // namespace ziz::game
