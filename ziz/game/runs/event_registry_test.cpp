/*
 * Drives event registrations, removals and raises through the script extender's commands and
 * checks which handlers ran. The handlers are small scripts that leave their trace in two globals,
 * RunsA and RunsB, since a raise itself answers only a count. The fixture's set and request go
 * through event_command as a script's own request would, while raise calls run_event_handler as
 * game code does. Several tests loop over a table of cases and reset the registry, and RunsA where
 * it is read, before each one, because the game is shared by the whole loop.
 */
#include "ziz/game/runs/event_registry.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/runs_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
using script::EventRequest;
using Request = decltype(EventRequest::v);

// Form ids of the handler scripts compiled below. An id outside this list, such as the 0x99 used
// further down, has no function script behind it.
constexpr FormId FN_ONE = 0x4101, FN_TWO = 0x4102, FN_THREE = 0x4103, FN_REMOVE_SELF = 0x4104, FN_NAME = 0x4105,
                 FN_LOOP = 0x4106, FN_INNER = 0x4107, FN_MAP = 0x4108, FN_REMOVE_TWO = 0x4109,
                 FN_ADD_THREE = 0x410A, FN_MAP_B = 0x410B, FN_GROUP = 0x410C;

// A function that appends its digit to RunsA, so that the global reads as
// the order in which the handlers ran.
testing::ScriptSource digit(FormId id, const std::string& name, int d) {
  // The doubled braces come out of the formatting as the literal {} of an empty parameter list.
  // Starting from 0, digits 1, 2 and 3 run in that order give 1, 12, 123.
  return {id, name, fmt::format("scn {}\nBegin Function {{}}\n  set RunsA to RunsA * 10 + {}\nEnd\n", name, d)};
}

// Scripts that change the registry do so before they append their digit, so the digit also proves
// that a run goes on after its own registration is gone. FnName appends 1 if it sees OnDrop on
// entry and 3 if it sees it again after the inner dispatch. FnLoop never ends by itself, and FnMap
// and FnMapB write to different globals so that two handlers of one raise can be told apart.
std::unique_ptr<testing::CookedGame> cooked_handlers() {
  return testing::cooked_game_with_scripts({
      digit(FN_ONE, "FnOne", 1),
      digit(FN_TWO, "FnTwo", 2),
      digit(FN_THREE, "FnThree", 3),
      {FN_REMOVE_SELF, "FnRemoveSelf",
       "scn FnRemoveSelf\nBegin Function {}\n  RemoveEventHandler \"Ev\" FnRemoveSelf\n"
       "  set RunsA to RunsA * 10 + 4\nEnd\n"},
      {FN_NAME, "FnName",
       "scn FnName\nstring_var s\nBegin Function {}\n  let s := GetCurrentEventName\n"
       "  if eval s == \"OnDrop\"\n    set RunsA to RunsA * 10 + 1\n  elseif eval s == \"Inner\"\n"
       "    set RunsA to RunsA * 10 + 2\n  endif\n  DispatchEventAlt \"Inner\"\n  let s := GetCurrentEventName\n"
       "  if eval s == \"OnDrop\"\n    set RunsA to RunsA * 10 + 3\n  endif\nEnd\n"},
      {FN_REMOVE_TWO, "FnRemoveTwo",
       "scn FnRemoveTwo\nBegin Function {}\n  RemoveEventHandler \"Ev\" FnTwo\n"
       "  set RunsA to RunsA * 10 + 5\nEnd\n"},
      {FN_ADD_THREE, "FnAddThree",
       "scn FnAddThree\nBegin Function {}\n  SetEventHandler \"Ev\" FnThree\n"
       "  set RunsA to RunsA * 10 + 6\nEnd\n"},
      {FN_LOOP, "FnLoop", "scn FnLoop\nBegin Function {}\n  while 1\n  loop\nEnd\n"},
      {FN_INNER, "FnInner", "scn FnInner\nBegin Function {}\n  set RunsB to RunsB + 1\nEnd\n"},
      {FN_MAP, "FnMap", "scn FnMap\narray_var m\nBegin Function {m}\n  let RunsA := Ar_Size m\nEnd\n"},
      {FN_MAP_B, "FnMapB", "scn FnMapB\narray_var m\nBegin Function {m}\n  let RunsB := Ar_Size m\nEnd\n"},
      {FN_GROUP, "FnGroup", "scn FnGroup\nref a\nref b\nBegin Function {a, b}\n  set RunsA to RunsA + 1\nEnd\n"},
  });
}

// Gives each test a fresh game with the handler scripts compiled in, and short forms of the
// requests a script would make.
class Events : public ::testing::Test {
 protected:
  // Declared before the game because the game's initializer calls new_game on it; members are
  // built in declaration order and destroyed in reverse.
  std::unique_ptr<testing::CookedGame> cooked = cooked_handlers();
  Game g = [this] {
    Game game = cooked->new_game();
    // Low enough to stop FnLoop quickly. The expected failure text in the failing-handler test
    // spells out this number, so the two change together.
    game.config.step_limit = 1000;
    return game;
  }();

  float global(FormId id) { return sim::global_value(g.sim, id).value(); }
  // Sends one request down the path a script's command takes, under the unit name "Test". The
  // answer is the command's value, or an error text when the command itself fails.
  std::expected<ScriptValue, std::string> request(Request v) {
    return event_command(g, EventRequest{std::move(v)}, "Test", nullptr);
  }
  // Registers through the command instead of writing to the registry, so that key folding, option
  // parsing and the check for repeats all take part.
  std::expected<ScriptValue, std::string> set(std::string event, FormId fn, EventRequest::Filters filters = {},
                                              bool alt = false) {
    return request(EventRequest::SetHandler{std::move(event), ScriptValue::ref(fn), std::move(filters), alt});
  }
  // Whether there is a receiver is passed apart from its id, so an event without one is not
  // mistaken for an event whose receiver has id 0.
  std::uint64_t raise(std::string_view name, std::vector<ScriptValue> args = {},
                      std::optional<FormId> receiver = std::nullopt) {
    return run_event_handler(g, name, std::move(args), receiver.has_value(), receiver.value_or(0));
  }
};

ScriptValue str(const char* s) { return ScriptValue::str(s); }
ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }

// A registration request ends in one of three ways: the command fails, it answers 0 and keeps
// nothing, or it answers 1 and keeps one handler. Each case states which, and what the kept
// handler looks like.
TEST_F(Events, RegistrationOptions) {
  struct Case {
    const char* what;
    EventRequest::Filters filters;
    bool alt;
    // An error means the command fails with that text; 0 means the options were refused without an
    // error; 1 means the handler was kept.
    std::expected<double, std::string> answer;
    std::int32_t priority;                  // of the kept registration
    std::vector<HandlerFilter> kept;        // its filters
  };
  // Without an option the priority is 1. A fraction is cut off, so 5.9 is kept as 5; -9999 is
  // accepted, while 0 and 10000 are refused. A plain handler names its filters, "first" becoming
  // position 1 and "second" position 2, and an alt handler numbers them from 0 to 15. Using one
  // form's notation with the other is refused, as is an unknown name.
  const Case cases[] = {
      {"plain", {}, false, 1, 1, {}},
      {"first and second", {{str("First"), ref(sample::PISTOL)}, {str("second"), num(2)}}, false, 1, 1,
       {{1, ref(sample::PISTOL)}, {2, num(2)}}},
      {"priority", {{str("priority"), num(5.9)}}, false, 1, 5, {}},
      {"lowest priority", {{str("priority"), num(-9999)}}, false, 1, -9999, {}},
      {"priority 0", {{str("priority"), num(0)}}, false, 0, 0, {}},
      {"priority out of range", {{str("priority"), num(10000)}}, false, 0, 0, {}},
      {"priority as text", {{str("priority"), str("5")}}, false,
       std::unexpected(std::string(script::STRING_FOR_NUMBER)), 0, {}},
      {"numbered filter of a plain handler", {{num(1), ref(sample::PISTOL)}}, false, 0, 0, {}},
      {"numbered filters of an alt handler", {{num(0), ref(sample::ROCK_REF)}, {num(15), num(1)}}, true, 1, 1,
       {{0, ref(sample::ROCK_REF)}, {15, num(1)}}},
      {"number past the last", {{num(16), num(1)}}, true, 0, 0, {}},
      {"named filter of an alt handler", {{str("first"), num(1)}}, true, 0, 0, {}},
      {"unknown option", {{str("third"), num(1)}}, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must start from an empty registry, or a handler kept by the case before would
    // upset the size check and could make this one count as a repeat.
    g.event_handlers.clear();
    const auto r = set("OnHit", FN_ONE, c.filters, c.alt);
    if (!c.answer) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.answer.error());
      // A failing command must not leave a half-made registration behind.
      EXPECT_TRUE(g.event_handlers.empty());
      continue;
    }
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, num(*c.answer));
    if (*c.answer == 0) {
      EXPECT_TRUE(g.event_handlers.empty());
      continue;
    }
    ASSERT_EQ(g.event_handlers.size(), 1u);
    const EventHandler& h = g.event_handlers[0];
    // Look-ups go by the lower-case key, while the name keeps the spelling the script used.
    EXPECT_EQ(h.key, "onhit");
    EXPECT_EQ(h.name, "OnHit");
    EXPECT_EQ(h.priority, c.priority);
    EXPECT_EQ(h.filters, c.kept);
    EXPECT_EQ(h.alt, c.alt ? 1 : 0);
  }
}

// Two registrations are the same only when key, callable, priority and filters all agree. Here the
// second differs from the first in letter case alone and is refused, while a new priority or
// another callable makes a separate entry.
TEST_F(Events, ARegistrationIsNotRepeatedAndSerialsRise) {
  EXPECT_EQ(set("OnHit", FN_ONE).value(), num(1));
  EXPECT_EQ(set("ONHIT", FN_ONE).value(), num(0));  // same key, callable, priority and filters
  EXPECT_EQ(set("OnHit", FN_ONE, {{str("priority"), num(2)}}).value(), num(1));
  EXPECT_EQ(set("OnHit", FN_TWO).value(), num(1));
  ASSERT_EQ(g.event_handlers.size(), 3u);
  // Serials rise strictly in the order of registration, also across the refused repeat in between.
  EXPECT_LT(g.event_handlers[0].serial, g.event_handlers[1].serial);
  EXPECT_LT(g.event_handlers[1].serial, g.event_handlers[2].serial);
}

// FnOne is registered second but has priority 5 and runs first; FnTwo and FnThree share priority 1
// and keep their order of registration. The digits therefore read 123.
TEST_F(Events, HandlersRunByPriorityThenRegistration) {
  EXPECT_EQ(raise("OnActivate"), 0u);  // nothing registered
  ASSERT_TRUE(set("onactivate", FN_TWO));
  ASSERT_TRUE(set("ONACTIVATE", FN_ONE, {{str("priority"), num(5)}}));
  ASSERT_TRUE(set("OnActivate", FN_THREE));
  // Guards against matching by prefix: if OnActivate also reached this handler, the raise would
  // answer 4 and another 3 would be appended.
  ASSERT_TRUE(set("OnActivateX", FN_THREE));  // another event
  const PendingActivation pending{sample::RAIDER_REF, sample::DOOR_REF, 0};
  g.pending_activation = pending;
  EXPECT_EQ(raise("OnActivate"), 3u);
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), 123.0f);
  EXPECT_TRUE(g.current_event_names.empty());
  EXPECT_EQ(g.pending_activation, pending);  // emptied while the handlers ran, then put back
}

// Position 0 of a filter stands for the event's receiver, and positions from 1 on for its
// arguments. Each case raises the event with one handler registered and checks both the count of
// started handlers and the digit that handler leaves.
TEST_F(Events, Filters) {
  // The list holds the pistol's base form, not the placed reference that the event passes. The alt
  // case that uses it thus needs both the search through the elements and the step from reference
  // to base.
  const std::uint32_t with_pistol =
      script::new_array(g.arrays, script::ArrayKind::List, {{script::ArrayKey(0.0), num(7)},
                                                            {script::ArrayKey(1.0), ref(sample::PISTOL)}});
  // An empty list has no element to match, so a filter on it holds the handler back; it does not
  // count as no filter.
  const std::uint32_t empty = script::new_array(g.arrays, script::ArrayKind::List, {});
  // Held as a registration holds its filter arrays, so that no sweep frees them.
  script::retain_array(g.arrays, ScriptValue::array(with_pistol));
  script::retain_array(g.arrays, ScriptValue::array(empty));
  struct Case {
    const char* what;
    std::vector<HandlerFilter> filters;
    bool alt;
    std::vector<ScriptValue> args;
    std::optional<FormId> receiver;
    bool runs;
  };
  // Argument 1 is a placed pistol, argument 2 the number 1 and argument 3 the text abc. A filter
  // on position 4 finds no value and so fails.
  const std::vector<ScriptValue> pistol_args{ref(sample::PISTOL_REF), num(1), str("abc")};
  // A reference filter accepts the same form or the base of the passed reference, but a number
  // equal to the id does not match a reference. Text must agree in full apart from ASCII case. An
  // array filter means "one of these" for alt handlers only, and an array id that does not exist
  // matches nothing.
  const Case cases[] = {
      {"no filters", {}, false, {}, std::nullopt, true},
      {"the same form", {{1, ref(sample::PISTOL_REF)}}, false, pistol_args, std::nullopt, true},
      {"the reference's base", {{1, ref(sample::PISTOL)}}, false, pistol_args, std::nullopt, true},
      {"another form", {{1, ref(sample::ROCK)}}, false, pistol_args, std::nullopt, false},
      {"a value the event lacks", {{4, num(1)}}, false, pistol_args, std::nullopt, false},
      {"number", {{2, num(1)}}, false, pistol_args, std::nullopt, true},
      {"number against a reference", {{1, num(sample::PISTOL_REF)}}, false, pistol_args, std::nullopt, false},
      {"text, ASCII case ignored", {{3, str("ABC")}}, false, pistol_args, std::nullopt, true},
      {"text of another length", {{3, str("abcd")}}, false, pistol_args, std::nullopt, false},
      {"text", {{3, str("abc")}}, false, pistol_args, std::nullopt, true},
      {"receiver", {{0, ref(sample::ROCK_REF)}}, false, {}, sample::ROCK_REF, true},
      {"receiver of an event without one", {{0, ref(sample::ROCK_REF)}}, false, {}, std::nullopt, false},
      {"every filter must hold", {{1, ref(sample::PISTOL)}, {2, num(2)}}, false, pistol_args, std::nullopt, false},
      {"array of an alt handler", {{1, ScriptValue::array(with_pistol)}}, true, pistol_args, std::nullopt, true},
      {"array of a plain handler", {{1, ScriptValue::array(with_pistol)}}, false, pistol_args, std::nullopt, false},
      {"empty array", {{1, ScriptValue::array(empty)}}, true, pistol_args, std::nullopt, false},
      {"array that does not exist", {{1, ScriptValue::array(9999)}}, true, pistol_args, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written straight into the registry, so a case can pair filters and handler kinds that the
    // command would refuse, such as a numbered filter on a plain handler.
    g.event_handlers = {EventHandler{"ev", "Ev", c.filters, ref(FN_ONE), 0, 1, std::uint8_t(c.alt ? 1 : 0)}};
    // FnOne appends to what is there, so without the reset a second running case would read 11
    // instead of 1.
    ASSERT_TRUE(sim::set_global(g.sim, testing::runs_sample::RUNS_A, 0));
    EXPECT_EQ(raise("Ev", c.args, c.receiver), c.runs ? 1u : 0u);
    EXPECT_EQ(global(testing::runs_sample::RUNS_A), c.runs ? 1.0f : 0.0f);
  }
}

// A dispatch runs the handlers it picked when it began: one that registers
// or removes handlers changes the next raise only.
TEST_F(Events, HandlersChangedDuringADispatch) {
  // RunsA is not reset between the two raises of a case, so the second expected value begins with
  // the digits of the first.
  struct Case {
    const char* what;
    std::vector<FormId> registered;  // in order, all for "Ev"
    std::uint64_t first;             // handlers started by the first raise
    float after_first;               // RunsA: the digits of the handlers that ran
    std::uint64_t second;
    float after_second;
    std::size_t left;
  };
  // In the second case FnRemoveTwo removes FnTwo before its turn, yet the first raise still gives
  // 5 then 2, and only the next raise stops at 5, making 525. In the last case the first raise
  // gives 61 and the next appends 613; FnAddThree's second request is a repeat, so three handlers
  // are left.
  const Case cases[] = {
      {"a handler removes itself", {FN_REMOVE_SELF, FN_ONE}, 2, 41, 1, 411, 1},
      {"a handler removes one still to run", {FN_REMOVE_TWO, FN_TWO}, 2, 52, 1, 525, 1},
      {"a handler removes one that ran", {FN_TWO, FN_REMOVE_TWO}, 2, 25, 1, 255, 1},
      {"a handler adds another", {FN_ADD_THREE, FN_ONE}, 2, 61, 3, 61613, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.event_handlers.clear();
    ASSERT_TRUE(sim::set_global(g.sim, testing::runs_sample::RUNS_A, 0));
    for (FormId fn : c.registered) ASSERT_TRUE(set("Ev", fn));
    EXPECT_EQ(raise("Ev"), c.first);
    EXPECT_EQ(global(testing::runs_sample::RUNS_A), c.after_first);
    EXPECT_EQ(raise("Ev"), c.second);
    EXPECT_EQ(global(testing::runs_sample::RUNS_A), c.after_second);
    EXPECT_EQ(g.event_handlers.size(), c.left);
  }
}

// Removal takes every registration of the callable that fits the pattern and answers whether there
// was one, not how many: the empty pattern removes two of the three handlers and still answers 1.
TEST_F(Events, Removal) {
  struct Case {
    const char* what;
    EventRequest::Filters pattern;
    double answer;
    std::size_t left;
  };
  // An empty pattern fits any priority, unlike an empty option list at registration, which means
  // priority 1. That is why the first case also takes the handler registered with priority 7.
  const Case cases[] = {
      {"every registration of the callable", {}, 1, 1},
      {"by filter", {{str("first"), ref(sample::PISTOL)}}, 1, 2},
      {"by a filter none has", {{str("first"), ref(sample::ROCK)}}, 0, 3},
      {"by priority", {{str("priority"), num(7)}}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.event_handlers.clear();
    ASSERT_TRUE(set("Ev", FN_ONE, {{str("first"), ref(sample::PISTOL)}}));
    ASSERT_TRUE(set("Ev", FN_ONE, {{str("priority"), num(7)}}));
    ASSERT_TRUE(set("Ev", FN_TWO));
    // The event is named in another letter case than at registration, so removal has to fold the
    // name too.
    EXPECT_EQ(request(EventRequest::RemoveHandler{"EV", ref(FN_ONE), c.pattern}).value(), num(c.answer));
    EXPECT_EQ(g.event_handlers.size(), c.left);
  }
}

// OnEquip and OnUnequip are the short names of the events an actor's
// equipping raises, in registration, removal and dispatch alike.
TEST_F(Events, EquipEventsAnswerToTheirShortNames) {
  ASSERT_TRUE(set("OnEquip", FN_ONE));
  ASSERT_TRUE(set("onUnequip", FN_TWO));
  EXPECT_EQ(raise("onactorequip"), 1u);
  EXPECT_EQ(raise("OnActorUnequip"), 1u);
  // FnOne answered the equip event and FnTwo the unequip event, one after the other, hence 12.
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), 12.0f);
  // The long name finds the registration made under the short one, so this counts as a repeat and
  // not as a second handler.
  EXPECT_EQ(set("OnActorEquip", FN_ONE).value(), num(0));  // already registered
  EXPECT_EQ(request(EventRequest::RemoveHandler{"OnActorEquip", ref(FN_ONE), {}}).value(), num(1));
  EXPECT_EQ(raise("OnEquip"), 0u);
  EXPECT_EQ(raise("OnUnequip"), 1u);
}

// A handler that fails must neither stop the ones after it nor lower the count the raise answers.
// FnOne comes last and still runs in both raises, leaving 11.
TEST_F(Events, AFailingHandlerIsReportedAndTheOthersRun) {
  ASSERT_TRUE(set("Ev", 0x99));  // no function script: reported once per game
  ASSERT_TRUE(set("Ev", FN_LOOP));  // out of statements: reported every time
  ASSERT_TRUE(set("Ev", FN_ONE));
  EXPECT_EQ(raise("Ev"), 3u);
  EXPECT_EQ(raise("Ev"), 3u);
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), 11.0f);
  const GameEvent no_function(event::ScriptFailure{"event handler for Ev", "0x00000099 is not a function script"});
  const GameEvent budget(event::ScriptFailure{"event handler for Ev", "step budget of 1000 statements exceeded"});
  std::vector<GameEvent> failures;
  // The log takes other kinds of events as well, so only script failures are picked out before
  // comparing.
  for (const LoggedEvent& e : g.event_log)
    if (e.event.as<event::ScriptFailure>()) failures.push_back(e.event);
  // The first raise reports both failures in registration order; the second reports only the
  // exhausted budget again.
  EXPECT_EQ(failures, (std::vector{no_function, budget, budget}));
}

// A dispatch made inside a handler puts its own event name on top, and the outer name must be back
// when it returns. FnName would leave 1 instead of 13 if the name were not restored.
TEST_F(Events, TheCurrentEventNameNests) {
  ASSERT_TRUE(set("OnDrop", FN_NAME));
  ASSERT_TRUE(set("Inner", FN_INNER));
  EXPECT_EQ(raise("OnDrop", {ref(sample::RAIDER_REF)}), 1u);
  // "OnDrop" before the inner dispatch and again after it.
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), 13.0f);
  // Shows that the nested dispatch really ran its handler, as FnInner touches RunsB only.
  EXPECT_EQ(global(testing::runs_sample::RUNS_B), 1.0f);
  EXPECT_TRUE(g.current_event_names.empty());
  EXPECT_EQ(request(EventRequest::CurrentEventName{}).value(), str(""));
}

// With no array given, the handler receives a fresh map holding just the event's name and its
// sender, so its size is 2.
TEST_F(Events, DispatchEventHandsOverAMapOfTheEventAndItsSender) {
  ASSERT_TRUE(set("MyEvent", FN_MAP));
  EXPECT_EQ(request(EventRequest::Dispatch{"MyEvent", std::nullopt, std::nullopt}).value(), num(1));
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), 2.0f);  // eventName and eventSender
  // A list of the script's own keeps its elements and gains the two keys
  // only when it is a string map.
  const std::uint32_t list = script::new_array(g.arrays, script::ArrayKind::List,
                                               {{script::ArrayKey(0.0), num(1)}});
  EXPECT_EQ(request(EventRequest::Dispatch{"MyEvent", ScriptValue::array(list), std::string("Me")}).value(), num(1));
  // The list arrives with its single element; had the two keys been added, the size would be 3.
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), 1.0f);
}

TEST_F(Events, EveryHandlerOfADispatchSeesItsArrays) {
  // Both take the array as a parameter: the first one's frame lets go of
  // it when it ends, and the second must still find it.
  ASSERT_TRUE(set("Ev", FN_MAP));
  // Writes to RunsB, so a lost array in the second handler shows up apart from the first one's
  // result.
  ASSERT_TRUE(set("Ev", FN_MAP_B));
  const std::uint32_t list =
      script::new_array(g.arrays, script::ArrayKind::List, {{script::ArrayKey(0.0), num(1)}, {script::ArrayKey(1.0), num(2)}});
  // Forgets the id noted when the list was made, so that the check at the end sees only what the
  // raise itself puts there.
  g.arrays.new_ids.clear();
  EXPECT_EQ(raise("Ev", {ScriptValue::array(list)}), 2u);
  EXPECT_EQ(global(testing::runs_sample::RUNS_A), 2.0f);
  EXPECT_EQ(global(testing::runs_sample::RUNS_B), 2.0f);
  // Given back unreferenced, for the sweep of whatever raised the event.
  const script::ArrayEntry* after = script::array_get(g.arrays, list);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->refs, 0u);
  EXPECT_EQ(g.arrays.new_ids, std::vector<std::uint32_t>{list});
}

// Repeats are treated differently by event: a second "hit" registration answers 1 although nothing
// is added, whereas a second "queststage" answers 0.
TEST_F(Events, JipRegistrationsAndMainLoopCallbacks) {
  using Jip = EventRequest::JipHandler;
  EXPECT_EQ(request(Jip{true, ref(FN_ONE), "hit", {ref(sample::RAIDER_REF), num(3)}}).value(), num(1));
  EXPECT_EQ(request(Jip{true, ref(FN_ONE), "hit", {ref(sample::RAIDER_REF), num(3)}}).value(), num(1));
  EXPECT_EQ(g.jip_handlers.size(), 1u);  // a repeat keeps one
  EXPECT_EQ(request(Jip{true, ref(FN_ONE), "queststage", {}}).value(), num(1));
  EXPECT_EQ(request(Jip{true, ref(FN_ONE), "queststage", {}}).value(), num(0));
  // Removal by the first of the values it was registered with.
  EXPECT_EQ(request(Jip{false, ref(FN_ONE), "hit", {ref(sample::RAIDER_REF)}}).value(), num(1));
  // The queststage registration is the one left; removing the hit handler does not touch other
  // events of the same callable.
  EXPECT_EQ(g.jip_handlers.size(), 1u);

  using Loop = EventRequest::MainLoopCallback;
  const script::CallReceiver on{script::CallReceiver::Ref{sample::ROCK_REF}};
  // A fixed tick makes the due time below predictable: 100 plus the corrected delay of 1 gives
  // 101.
  g.tick = 100;
  ASSERT_TRUE(request(Loop{true, 3, 5, on, ref(FN_ONE)}));
  ASSERT_TRUE(request(Loop{true, 1, 0, on, ref(FN_ONE)}));  // replaces it; an interval of 0 is 1
  ASSERT_EQ(g.main_loop_callbacks.size(), 1u);
  EXPECT_EQ(g.main_loop_callbacks[0].delay, 1u);
  EXPECT_EQ(g.main_loop_callbacks[0].due_tick, 101u);
  EXPECT_EQ(g.main_loop_callbacks[0].flags, 1u);
  EXPECT_EQ(g.main_loop_callbacks[0].receiver, sample::ROCK_REF);
  // A zero callable is reported, not kept.
  EXPECT_EQ(request(Loop{true, 3, 1, {}, ref(0)}).value(), num(0));
  // The earlier callback is still there, so a refused registration does not disturb the ones
  // already kept.
  EXPECT_EQ(g.main_loop_callbacks.size(), 1u);
  ASSERT_FALSE(g.event_log.empty());
  EXPECT_EQ(g.event_log.back().event,
            GameEvent(event::ScriptFailure{"JIP main-loop callback", "cannot register zero callable token ref:0x00000000"}));
}

// A script may name an animation group by text while the event carries its number, so the text is
// turned into the number at registration. Otherwise the filter would never equal the event's
// value.
TEST(JipPlayGroupHandlers, AGroupNamedByTextIsKeptUnderItsCode) {
  const auto cooked = cooked_handlers();
  // Gives the name Equip the code 5. The requests below write it as equip and EQUIP, so the
  // look-up has to ignore case.
  cooked->data.script_library.script_var_names["anim_group"][5] = "Equip";
  Game g = cooked->new_game();
  g.config.step_limit = 1000;
  using Jip = EventRequest::JipHandler;
  auto request = [&](Jip r) { return event_command(g, EventRequest{std::move(r)}, "Test", nullptr); };
  ASSERT_TRUE(request(Jip{true, ref(FN_GROUP), "playgroup", {ref(sample::RAIDER_REF), str("equip")}}));
  ASSERT_TRUE(request(Jip{true, ref(FN_TWO), "playgroup", {ref(sample::RAIDER_REF), str("NoSuchGroup")}}));
  ASSERT_EQ(g.jip_handlers.size(), 2u);
  EXPECT_EQ(g.jip_handlers[0].values, (std::vector{ref(sample::RAIDER_REF), num(5)}));
  // A name without a code is kept as it was written, and the registration still succeeds.
  EXPECT_EQ(g.jip_handlers[1].values, (std::vector{ref(sample::RAIDER_REF), str("NoSuchGroup")}));
  // The event names its group by code, and reaches the handler.
  dispatch_jip_event(g, "playgroup", true, sample::RAIDER_REF, {num(5)});
  // Only FnGroup ran, adding 1. FnTwo is tied to the unknown group, and its digit would have
  // changed the result.
  EXPECT_EQ(sim::global_value(g.sim, testing::runs_sample::RUNS_A).value(), 1);
  // Removal names the group the same way.
  EXPECT_EQ(request(Jip{false, ref(FN_GROUP), "playgroup", {ref(sample::RAIDER_REF), str("EQUIP")}}).value(), num(1));
  EXPECT_EQ(g.jip_handlers.size(), 1u);
}

}  // namespace
}  // namespace ziz::game
