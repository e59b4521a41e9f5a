/*
 * Tests the pad and timer commands mostly as scripts reach them, by name through the general
 * dispatcher, on a small game built from fixtures. Many cases are tables of steps run in order on
 * one game, so a step's expected answer depends on the steps before it, and moving a row changes
 * the results. Timer tests set the game clock by hand. Handler runs are counted from the event
 * log, where a handler without a function leaves a failure entry.
 */
#include "ziz/game/extender/controller_input/controller_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
// Tells a name the module does not know from one it took, whether that one gave a value or failed.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// Timers started without a receiver are stored under this reference.
constexpr FormId PLAYER = 0x14;

struct PadTest : ::testing::Test {
  testing::DataGame g{testing::ActorParts{}};
  // Refers into g, so g must be declared first: members are built in the order of their
  // declaration.
  Game& game = g.game;

  // Goes through the dispatcher over all modules, so it also reaches commands of other modules,
  // such as the timer handler registrations. Without a reference in the last argument the call has
  // no explicit receiver.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> on = std::nullopt) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
};

// The name list covers the pad and timer commands only, not the queries, hence 38. Each name is
// called without arguments, which also shows that the handlers cope with empty input.
TEST_F(PadTest, TheModuleTakesItsOwnNamesOnly) {
  EXPECT_EQ(CONTROLLER_INPUT_NAMES.size(), 38u);
  for (std::string_view name : CONTROLLER_INPUT_NAMES)
    EXPECT_FALSE(not_mine(controller_input_commands(game, DispatchCall{{}, name, false, 0, std::nullopt, {}}))) << name;
  // Near misses: one letter too many, one too few, a bare prefix, a changed last letter and an
  // empty name. They fail if names are matched by prefix or by length.
  for (std::string_view other : {"tapbuttons", "tapbutto", "auxtimer", "getdeadzonelx", "isbuttonheldx", ""})
    EXPECT_TRUE(not_mine(controller_input_commands(game, DispatchCall{{}, other, false, 0, std::nullopt, {}})))
        << other;
  // The loop above also ran the tap and hold commands, but a missing mask selects no button, so
  // nothing is held.
  EXPECT_EQ(call("getpressedbuttons"), num(0));
  EXPECT_EQ(command_entry_of("getpressedbuttons"), 76);
}

// Held and disabled buttons are bit masks: the mask is the number's
// integer part, saturated to 64 bits and cut to its low 32.
TEST_F(PadTest, ButtonMasks) {
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    double answer;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The held mask goes 3, then 2 after releasing 1, then 7 after holding 5, then 0 after releasing
  // -1. Neither 4294967296, NaN nor the text "7" adds a button, while 1e30 saturates and sets all
  // 32 bits. Holding 2.9 means mask 2 and must be accepted with the buttons already held.
  const Step steps[] = {
      {"tapbutton", {n(3)}, 0},        {"isbuttonheld", {n(1)}, 1},    {"releasebutton", {n(1)}, 0},
      {"isbuttonheld", {n(3)}, 1},     {"isbuttonheld", {n(1)}, 0},    {"isbuttonpressed", {n(0)}, 0},
      {"isbuttonpressed", {n(2)}, 1},  {"getpressedbuttons", {}, 2},   {"holdbutton", {n(5)}, 0},
      {"getpressedbuttons", {}, 7},    {"releasebutton", {n(-1)}, 0},  {"getpressedbuttons", {}, 0},
      {"holdbutton", {n(4294967296.0)}, 0}, {"getpressedbuttons", {}, 0}, {"holdbutton", {n(nan)}, 0},
      {"holdbutton", {s("7")}, 0},     {"getpressedbuttons", {}, 0},   {"holdbutton", {n(1e30)}, 0},
      {"getpressedbuttons", {}, 4294967295.0}, {"releasebutton", {n(-1)}, 0}, {"holdbutton", {n(-1)}, 0},
      {"getpressedbuttons", {}, 4294967295.0}, {"holdbutton", {n(2.9)}, 0},
      {"disablebutton", {n(6)}, 0},    {"isbuttondisabled", {n(2)}, 1}, {"enablebutton", {n(2)}, 0},
      {"isbuttondisabled", {n(2)}, 0}, {"isbuttondisabled", {n(4)}, 1},
  };
  for (const Step& st : steps) EXPECT_EQ(call(st.name, st.args), num(st.answer)) << st.name;
  // Disabling 6 and enabling 2 leaves 4. The many hold and release steps must not have touched
  // this separate mask.
  EXPECT_EQ(jip_state(game).pad.disabled_buttons, 4u);
}

struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  double answer;
};

TEST_F(PadTest, TriggersSticksAndDeadZones) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The side is 0 for a missing argument and 1 for any non-zero number, so -2 and NaN both mean
  // the right trigger. The dead zone answers have long decimals because the values are kept as
  // 32-bit floats. The tapped left trigger is never released here, and the checks after the table
  // rely on that.
  const Step steps[] = {
      {"holdtrigger", {n(1)}, 0},         {"getrighttrigger", {}, 1},        {"getlefttrigger", {}, 0},
      {"istriggerheld", {s("right")}, 0},  // a text is the left trigger
      {"istriggerheld", {n(nan)}, 1},       {"releasetrigger", {n(1)}, 0},    {"getrighttrigger", {}, 0},
      {"taptrigger", {}, 0},              {"getlefttrigger", {}, 1},         {"disabletrigger", {n(-2)}, 0},
      {"istriggerdisabled", {n(1)}, 1},   {"istriggerdisabled", {}, 0},      {"enabletrigger", {n(1)}, 0},
      {"istriggerdisabled", {n(1)}, 0},
      {"setstickdisabled", {n(1), n(1)}, 0}, {"setstickdisabled", {n(0), n(1)}, 0},
      {"setstickdisabled", {}, 0},        {"isstickdisabled", {}, 0},        {"isstickdisabled", {n(1)}, 1},
      {"setstickdisabled", {n(1)}, 0},    {"isstickdisabled", {n(1)}, 0},    {"getleftstickx", {}, 0},
      {"getdeadzonels", {}, 0.23999999463558197}, {"getdeadzoners", {}, 0.27000001072883606},
      {"setdeadzonels", {n(0.5)}, 0},     {"getdeadzonels", {}, 0.5},        {"setdeadzoners", {}, 0},
      {"getdeadzoners", {}, 0},           {"setdeadzoners", {n(0.1)}, 0},    {"getdeadzoners", {}, 0.10000000149011612},
      {"setdeadzonels", {n(7)}, 0},       {"getdeadzonels", {}, 7},
  };
  for (const Step& st : steps) EXPECT_EQ(call(st.name, st.args), num(st.answer)) << st.name;
  // What a real pad would deliver is answered as it stands.
  PadState& pad = jip_state(game).pad;
  // Four different values, so that a getter reading the wrong axis shows up.
  pad.stick_values = {0.25f, -0.5f, 0.75f, 1};
  // The left trigger is still held from the steps above and answers 1, not 0.5; the right one was
  // released and answers its analog 0.25.
  pad.trigger_values = {0.5f, 0.25f};
  // A value other than 0 or 1 shows that the flag is passed on as a number and not turned into a
  // yes or no.
  pad.in_kill_cam = -1;
  pad.input_auto_move = 1;
  for (const Step& st : {Step{"getleftstickx", {}, 0.25}, Step{"getleftsticky", {}, -0.5},
                         Step{"getrightstickx", {}, 0.75}, Step{"getrightsticky", {}, 1},
                         Step{"getlefttrigger", {}, 1}, Step{"getrighttrigger", {}, 0.25},
                         Step{"isinkillcam", {}, -1}, Step{"getautomove", {}, 1}, Step{"getcontroller", {}, 0}})
    EXPECT_EQ(call(st.name, st.args), num(st.answer)) << st.name;
}

TEST_F(PadTest, ScopeAndIronSightsNeedAimingWithAWeapon) {
  // Neither a weapon nor aiming yet, so the answer is 0 before the weapon is looked at.
  EXPECT_EQ(call("getpcusingscope"), num(0));
  ASSERT_TRUE(sim::add_item_plain(game.sim, PLAYER, sample::PISTOL, 1, {}));
  ASSERT_TRUE(sim::equip_item(game.sim, PLAYER, sample::PISTOL, {}, false));
  EXPECT_EQ(call("getpcusingironsights"), num(0));  // not aiming
  game.player_aiming = 1;
  // The sample pistol has no MOD3 at first, so aiming with it counts as iron sights. The two
  // commands never both answer 1.
  EXPECT_EQ(call("getpcusingironsights"), num(1));
  EXPECT_EQ(call("getpcusingscope"), num(0));
  // The edit goes to the game's field edits and leaves the loaded data alone, yet it must turn the
  // same pistol into a scoped weapon at once.
  set_form_field(game.field_edits, sample::PISTOL, "MOD3/", s("Weapons\\Scope.nif"));
  EXPECT_EQ(call("getpcusingironsights"), num(0));
  EXPECT_EQ(call("getpcusingscope"), num(1));
  // Aiming state 2 is not the state these commands ask for, even with a scoped weapon in hand.
  game.player_aiming = 2;
  EXPECT_EQ(call("getpcusingscope"), num(0));
}

TEST_F(PadTest, AuxTimersRunOnTheGameClockAndPause) {
  game.time = 100;
  // The owner is taken from the calling source at the moment of the start, so it has to be set
  // before that call.
  game.calling_source.name = "myquestscript";
  EXPECT_EQ(call("auxtimerstart", {s("T"), n(10)}), num(1));
  // Started as "T" but stored as "t"; the steps below use both spellings for the same timer.
  const AuxTimerKey key{PLAYER, "t"};
  // 7 is the flags value used when the script passes none.
  EXPECT_EQ(game.aux_timer_settings.at(key), (AuxTimerSettings{10, 7}));
  EXPECT_EQ(game.aux_timer_owners.at(key), "myquestscript");
  struct At {
    double clock;
    const char* name;
    std::vector<ScriptValue> args;
    double answer;
  };
  // Ten seconds start at 100. The pause at 104 freezes 6, which still reads 6 at 110; a call
  // without a number there only reports the state. Resumed at 110, the timer has 3 left at 113 and
  // 0 at 200, where the elapsed time stops at 6 because it counts from the resume. The unknown
  // name "u" and a missing name answer -1, also when a pause is asked for.
  const At steps[] = {
      {104, "auxtimertimeleft", {s("t")}, 6},         {104, "auxtimertimeelapsed", {s("T")}, 4},
      {104, "auxtimerpaused", {s("T"), n(1)}, 0},     {110, "auxtimertimeleft", {s("t")}, 6},
      {110, "auxtimertimeelapsed", {s("t")}, 0},      {110, "auxtimerpaused", {s("T")}, 1},
      {110, "auxtimerpaused", {s("T"), s("x")}, 1},   {110, "auxtimerpaused", {s("T"), n(0)}, 1},
      {113, "auxtimertimeleft", {s("t")}, 3},         {113, "auxtimertimeelapsed", {s("t")}, 3},
      {113, "auxtimerpaused", {s("t"), n(0)}, 0},     {200, "auxtimertimeleft", {s("t")}, 0},
      {200, "auxtimertimeelapsed", {s("t")}, 6},      {200, "auxtimertimeleft", {s("u")}, -1},
      {200, "auxtimertimeelapsed", {}, -1},           {200, "auxtimerpaused", {s("u"), n(1)}, -1},
  };
  for (const At& st : steps) {
    game.time = st.clock;
    EXPECT_EQ(call(st.name, st.args), num(st.answer)) << st.name << " at " << st.clock;
  }
  // A new start of the same key replaces the timer, running again.
  EXPECT_EQ(call("auxtimerstart", {s("t"), n(5), n(2)}), num(1));
  EXPECT_EQ(game.aux_timer_settings.at(key), (AuxTimerSettings{5, 2}));
  // The restart happened at clock 200, where the last step left it, so 5 seconds minus 2 leaves 3.
  game.time = 202;
  EXPECT_EQ(call("auxtimertimeleft", {s("t")}), num(3));
}

// The handlers name no function here, so each run shows as a reported failure.
TEST_F(PadTest, AuxTimersBelongToTheirReceiverAndStopRunsHandlers) {
  const FormId other = sample::RAIDER_REF;
  // Collects the sources of the logged script failures in order, so a comparison checks both how
  // many handlers ran and which.
  const auto handler_runs = [&] {
    std::vector<std::string> out;
    for (const LoggedEvent& e : game.event_log)
      if (const auto* f = e.event.as<event::ScriptFailure>()) out.push_back(f->source);
    return out;
  };
  using Runs = std::vector<std::string>;
  // Put straight into the game's list, so this test does not depend on the registration commands.
  // Both handlers watch "t" of the other reference only.
  game.timer_handlers.push_back({TIMER_STOPPED, ScriptValue::ref(0x9001), "t", other});
  game.timer_handlers.push_back({TIMER_STARTED, ScriptValue::ref(0x9002), "t", other});
  EXPECT_EQ(call("auxtimerstart", {s("T"), n(4)}), num(1));
  EXPECT_EQ(handler_runs(), Runs{});  // the player's timer has no handler
  EXPECT_EQ(call("auxtimerstart", {s("T"), n(8)}, other), num(1));
  EXPECT_EQ(handler_runs(), Runs{"aux timer start handler"});
  // Both timers are named "t" but keep their own durations. The clock does not move in this test,
  // so each still has its full time.
  EXPECT_EQ(call("auxtimertimeleft", {s("t")}), num(4));
  EXPECT_EQ(call("auxtimertimeleft", {s("t")}, other), num(8));

  // Handlers were asked for here, but a stop that finds no timer must not run them.
  EXPECT_EQ(call("auxtimerstop", {s("missing"), n(1)}, other), num(0));
  EXPECT_EQ(call("auxtimerstop", {s("t"), n(0)}, other), num(1));  // no handlers asked for
  EXPECT_EQ(call("auxtimerstop", {s("t"), n(1)}, other), num(0));  // already gone
  EXPECT_EQ(handler_runs(), Runs{"aux timer start handler"});
  EXPECT_EQ(call("auxtimerstart", {s("T"), n(8)}, other), num(1));
  // NaN counts as a non-zero number, so it asks for the stop handlers just as 1 does.
  EXPECT_EQ(call("auxtimerstop", {s("T"), n(std::numeric_limits<double>::quiet_NaN())}, other), num(1));
  EXPECT_EQ(handler_runs(), (Runs{"aux timer start handler", "aux timer start handler", "aux timer stop handler"}));
  EXPECT_EQ(call("auxtimertimeleft", {s("t")}, other), num(-1));
  // Stopping the other reference's timer leaves the player's timer of the same name running.
  EXPECT_EQ(call("auxtimertimeleft", {s("t")}), num(4));
  // A stop leaves the start settings and the owner for the clearing command.
  EXPECT_TRUE(game.aux_timer_settings.contains(AuxTimerKey{other, "t"}));
  EXPECT_TRUE(game.aux_timer_owners.contains(AuxTimerKey{other, "t"}));
}

// Registrations through the commands: a twin replaces itself, the plain
// and auxiliary names are one registration, a removal removes it, and a
// handler given no timer name watches every timer of its owner. The
// handlers name no function, so each run shows as a reported failure.
TEST_F(PadTest, TimerHandlersOfScriptsRunOncePerEventUntilRemoved) {
  const FormId other = sample::RAIDER_REF;
  const ScriptValue fn = ScriptValue::ref(0x9001);
  // Counts the runs of one kind of handler since the game began; the totals only grow, so the
  // steps below give running sums.
  const auto runs = [&](std::string_view label) {
    std::size_t out = 0;
    for (const LoggedEvent& e : game.event_log)
      if (const auto* f = e.event.as<event::ScriptFailure>(); f != nullptr && f->source == label) ++out;
    return out;
  };
  struct TimerStep {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    double answer;
    std::size_t starts, stops;  // handler runs so far
  };
  // The first three rows register the same start handler in different spellings, yet the first
  // start adds just one run. The stop handler is registered once with its owner as an argument and
  // once with the owner as receiver, and again runs once. Removing by the auxiliary name also
  // removes what the plain name registered, so the second removal answers 0.
  const TimerStep steps[] = {
      {"setonauxtimerstarthandler", {n(1), fn, s("Tick")}, other, 1, 0, 0},
      {"setonauxtimerstarthandler", {n(1), fn, s("Tick")}, other, 1, 0, 0},
      {"setontimerstarthandler", {n(1), fn, s("tick")}, other, 1, 0, 0},
      {"setonauxtimerstophandler", {n(1), fn, s("Tick"), ScriptValue::ref(other)}, {}, 1, 0, 0},
      {"setontimerstophandler", {n(1), fn, s("TICK")}, other, 1, 0, 0},
      {"auxtimerstart", {s("TICK"), n(5)}, other, 1, 1, 0},
      {"auxtimerstop", {s("tick"), n(1)}, other, 1, 1, 1},
      {"auxtimerstart", {s("Tick"), n(5)}, {}, 1, 1, 1},  // the player's timer: not watched
      {"setonauxtimerstarthandler", {n(0), fn, s("Tick")}, other, 1, 1, 1},
      {"setontimerstarthandler", {n(0), fn, s("Tick")}, other, 0, 1, 1},  // nothing left to remove
      {"auxtimerstart", {s("Tick"), n(5)}, other, 1, 1, 1},
      {"setonauxtimerstarthandler", {n(1), fn}, other, 1, 1, 1},  // any timer of its owner
      {"auxtimerstart", {s("Other"), n(5)}, other, 1, 2, 1},
      {"auxtimerstart", {s("Other"), n(5)}, {}, 1, 2, 1},
      {"setonauxtimerstophandler", {n(0), fn, s("tick"), ScriptValue::ref(other)}, {}, 1, 2, 1},
      {"auxtimerstop", {s("Tick"), n(1)}, other, 1, 2, 1},
  };
  for (const TimerStep& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.name << " " << ::testing::PrintToString(step.args));
    // The answer comes first because the call itself may run handlers; the two counts below are
    // read after it.
    EXPECT_EQ(call(step.name, step.args, step.on), num(step.answer));
    EXPECT_EQ(runs("aux timer start handler"), step.starts);
    EXPECT_EQ(runs("aux timer stop handler"), step.stops);
  }
  // However often a script registers one handler, it runs once.
  for (int i = 0; i < 2000; ++i) call("setonauxtimerstarthandler", {n(1), fn, s("many")}, other);
  EXPECT_EQ(call("auxtimerstart", {s("Many"), n(5)}, other), num(1));
  // Two runs came from the table; this start adds one for the handler named "many" and one for the
  // handler without a name.
  EXPECT_EQ(runs("aux timer start handler"), 4u);  // the named one and the one for any timer
}

// Pad state and timers last for one session: a second new game must not see those of the first,
// and a save must not carry them into the loaded game.
TEST(PadState, ANewOrLoadedGameStartsWithAnEmptyPadAndNoTimers) {
  testing::DataGame first{testing::ActorParts{}};
  Game& game = first.game;
  const std::vector<ScriptValue> hold{n(5)}, start{s("t"), n(30)};
  call_function_by_name(game, CommandContext{}, "holdbutton", false, 0, hold);
  call_function_by_name(game, CommandContext{}, "auxtimerstart", false, 0, start);
  // Makes sure there is something to lose; otherwise the checks for empty state below would prove
  // nothing.
  ASSERT_EQ(jip_state(game).pad.held_buttons, 5u);
  ASSERT_EQ(game.aux_timers.size(), 1u);

  testing::DataGame second{testing::ActorParts{}};
  EXPECT_EQ(jip_state(second.game).pad, PadState{});
  EXPECT_TRUE(second.game.aux_timers.empty());

  Result<GameSnapshot> saved = save_game_taking_refs(game);
  ASSERT_TRUE(saved) << saved.error().message;
  // Loading needs a world rebuilt from the saved simulation state first; load_game then takes it
  // over by move.
  auto world = sim::build_world_taking_refs(first.cooked->sim, first.cooked->world, saved->sim);
  ASSERT_TRUE(world);
  Result<Game> loaded = load_game(first.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(call_function_by_name(*loaded, CommandContext{}, "getpressedbuttons", false, 0, {}), num(0));
  // The start arguments are used again, but only the name in front is read. -1 means there is no
  // such timer, where 0 would mean one that has run out.
  EXPECT_EQ(call_function_by_name(*loaded, CommandContext{}, "auxtimertimeleft", false, 0, start), num(-1));
}

TEST(PadHelpers, CloneRecordTypeFollowsTheCloneChain) {
  testing::DataGame g{testing::ActorParts{}};
  // The second clone is made from the first, which is made from the pistol, so the lookup has to
  // follow two links to reach a form with a record.
  g.game.instance_parents[0xFF000001] = sample::PISTOL;
  g.game.instance_parents[0xFF000002] = 0xFF000001;
  EXPECT_EQ(clone_record_type(g.game, 0xFF000002), "WEAP");
  EXPECT_EQ(clone_record_type(g.game, sample::PISTOL), "WEAP");
  // A form without a record in the game data has no type, and the answer is empty rather than an
  // error.
  EXPECT_EQ(clone_record_type(g.game, 0x7FFFFF), std::nullopt);
  const ScriptValue a = new_number_array(g.game, {1.5, -2});
  ASSERT_NE(a.as_array(), nullptr);
  EXPECT_NE(a.as_array()->id, 0u);
}

// A timer belongs to its plugin under the plugin's lower-case name, so the
// plugin's own scripts can clear the plain timers they started.
TEST(AuxTimerOwners, AScriptClearsTheTimersItsPluginStarted) {
  namespace x = testing::x;
  // Uses host runs in place of the fixture's direct calls, because the owner comes from the name
  // of the plugin whose script is running.
  const auto cooked = testing::host_cooked_game();
  Game game = cooked->new_game();
  testing::HostRun mine(game, testing::host_unit("MyMod.esp"));
  testing::HostRun other(game, testing::host_unit("Other.esp"));
  // Both plugins start a timer on the player, so only the stored owner can tell the two apart when
  // one plugin clears its own.
  for (testing::HostRun* run : {&mine, &other}) {
    const auto started = run->eval(x::call("auxtimerstart", {x::str(run == &mine ? "Mine" : "Theirs"), x::num(10)}));
    ASSERT_TRUE(started) << started.error().display();
  }
  // "MyMod.esp" is stored in lower case; the clearing compares in that form, and an owner kept as
  // written would not match.
  EXPECT_EQ(game.aux_timer_owners.at(AuxTimerKey{PLAYER_REF, "mine"}), "mymod.esp");
  const auto cleared = mine.eval(x::call("clearshowoffsaveddata", {x::num(0), x::num(1)}));
  ASSERT_TRUE(cleared) << cleared.error().display();
  EXPECT_FALSE(game.aux_timers.contains(AuxTimerKey{PLAYER_REF, "mine"}));
  // The other plugin's timer must survive, though it sits in the same map under the same
  // reference.
  EXPECT_TRUE(game.aux_timers.contains(AuxTimerKey{PLAYER_REF, "theirs"}));
}

}  // namespace
}  // namespace ziz::game
