/*
 * Checks the clock, settings, load order, arithmetic, random and timer functions, mostly by
 * calling them by name on a fresh game from the fixture. State such as globals, time stamps and
 * the forced percentage is set directly before a call, so the expected numbers can be worked out
 * by hand. The last test repeats the functions from script text, which also covers declared
 * parameter types and reported errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

class TimeFunctions : public ::testing::Test {
 protected:
  // Declared before game because members are initialised in this order, and game is made from it.
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
};

TEST_F(TimeFunctions, DayOfWeekFollowsTheDaysPassed) {
  // The day count is floored before the remainder by 7 is taken: 15.75 gives 15 and then 1. For
  // -1.5 the floor is -2, and adding 7 gives 5, so the answer stays within 0 to 6.
  const std::pair<float, double> cases[] = {{3.25f, 3}, {15.75f, 1}, {-1.5f, 5}, {7.0f, 0}};
  for (auto [days, want] : cases) {
    ASSERT_TRUE(sim::set_global(game.sim, sample::DAYS_PASSED, days));
    EXPECT_EQ(call_function(game, "GetDayOfWeek").value, CallValue::num(want)) << days;
  }
  EXPECT_EQ(call_function(game, "GetCurrentTime").value, CallValue::num(13.5));
}

TEST_F(TimeFunctions, GameSettingsAndTheirDefaults) {
  struct Case {
    std::string name;
    double want;
    std::optional<std::string> error = {};
  };
  // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so reading it back
  // gives 16777216.
  ASSERT_TRUE(sim::set_game_setting(game.sim, "iBarterLevel", snap::Setting(std::in_place_index<1>, 16777217)));
  // Names match whatever their case, both in the world's settings and in the built-in defaults. A
  // name that yields no number from either ends in the error.
  const Case cases[] = {
      {"fLeveledActorMultHard", 1.25},
      {"IBARTERLEVEL", 16777216},  // an integer passes through a 32-bit float
      {"iLockLevelMaxHARD", 75},
      {"fAVDSkillLuckBonusMult", 0.5},
      {"sGreeting", 0, "game setting sGreeting is not defined"},
      {"fNoSuchSetting", 0, "game setting fNoSuchSetting is not defined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallOutcome out = call_function(game, "GetGameSetting", {text_arg(c.name)});
    EXPECT_EQ(out.error, c.error);
    if (!c.error) { EXPECT_EQ(out.value, CallValue::num(c.want)); }
  }
}

TEST_F(TimeFunctions, LoadOrderStemsWithoutSpaces) {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  // The last name has no dot, so the whole of it is the stem.
  data.plugin_names = {"FalloutNV.esm", "DeadMoney.esm", "Some Mod"};
  auto c = written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data);
  Game g = c->new_game();
  // Only the plugin's extension is cut, never the argument's: "DeadMoney.esm" is compared with
  // "deadmoney" and fails. An argument of nothing but spaces leaves an empty key and answers 0.
  const std::pair<const char*, double> cases[] = {
      {"Dead Money", 1}, {"DEADMONEY", 1}, {"   ", 0}, {"OldWorldBlues", 0}, {"somemod", 1}, {"DeadMoney.esm", 0}};
  for (auto [name, want] : cases) EXPECT_EQ(call_function(g, "IsDLCInstalled", {text_arg(name)}).value, CallValue::num(want)) << name;
}

TEST_F(TimeFunctions, ArithmeticPlatformAndRandom) {
  EXPECT_EQ(call_function(game, "Sqrt", {num_arg(-4)}).value, CallValue::num(0));
  EXPECT_EQ(call_function(game, "Sqrt", {num_arg(9)}).value, CallValue::num(3));
  EXPECT_EQ(call_function(game, "Abs", {num_arg(-2.5)}).value, CallValue::num(2.5));
  EXPECT_EQ(call_function(game, "Abs").error, "parameter 1 is missing");
  EXPECT_EQ(call_function(game, "IsWin32").value, CallValue::num(1));
  for (const char* f : {"IsXBox", "IsPS3", "IsGoreDisabled"}) EXPECT_EQ(call_function(game, f).value, CallValue::num(0));

  // A copy taken before the call draws the same next number, which shows that the percentage is
  // one draw modulo 100.
  ChaCha8 same = game.rng;
  const double first = call_function(game, "GetRandomPercent").value.number;
  EXPECT_EQ(first, same.next_u32() % 100);
  // A forced value is capped at 99, the highest a real draw can give.
  game.forced_random_percent = 250;
  EXPECT_EQ(call_function(game, "GetRandomPercent").value, CallValue::num(99));
}

TEST_F(TimeFunctions, TheTimeMultiplierMustBeAboveZero) {
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(call_function(game, "SetGlobalTimeMultiplier", {num_arg(bad)}).error.has_value());
    // A refused value leaves the multiplier unset, so the error has no side effect.
    EXPECT_FALSE(game.time_multiplier);
  }
  EXPECT_EQ(call_function(game, "SetGlobalTimeMultiplier", {num_arg(0)}).error,
            "time multiplier 0 refused (must be above 0)");
  call_function(game, "SetGlobalTimeMultiplier", {num_arg(0.5), num_arg(1)});
  EXPECT_EQ(game.time_multiplier, 0.5);
  EXPECT_TRUE(game.time_multiplier_flag);
}

TEST_F(TimeFunctions, SecondsPassedOfAScriptInstance) {
  const InstanceOwner owner = InstanceOwner::ref(0x1003);
  ScriptCall call;
  call.opcode = 0x100C;
  call.var_owner = owner;
  // Goes to the dispatcher with a hand-made call, because the timer is looked up by var_owner. The
  // lambda holds call by reference, so the reset further down takes effect.
  auto seconds = [&] { return call_vanilla_function(game, call, {}, std::nullopt).number; };
  EXPECT_EQ(seconds(), 0);  // no instance yet
  game.instances[owner].run_last = 10.0;
  game.instances[owner].run_prev = 9.5;
  // Now equals run_last, so the difference is taken from run_prev: 10.0 - 9.5 = 0.5.
  game.time = 10.0;  // the frame of the latest stamp: the frame before counts
  EXPECT_EQ(seconds(), 0.5);
  EXPECT_EQ(seconds(), 0.5);  // the same frame answers the same
  // Past the latest stamp run_last counts again: 12.25 - 10.0 = 2.25. The times used here are
  // multiples of 1/64, so the rounding down of the clock does not change them.
  game.time = 12.25;
  EXPECT_EQ(seconds(), 2.25);
  // The stamps of the instance are ignored from here on, and the menu has no timer for this owner
  // yet, so the answer is 0.
  game.base_menu = 1013;  // under the start menu the menu clock counts
  EXPECT_EQ(seconds(), 0);
  // The menu time equals the only stamp and there is no earlier one to measure from, which gives
  // 0.
  game.menu_timers[owner] = ScriptTimer{1.0, std::nullopt};
  game.menu_time = 1.0;
  EXPECT_EQ(seconds(), 0);
  // Without an owner there is no timer to look up.
  call.var_owner.reset();
  EXPECT_EQ(seconds(), 0);
}

TEST_F(TimeFunctions, SleepHoursAndGlobals) {
  EXPECT_EQ(call_function(game, "GetPCSleepHours").value, CallValue::num(0));
  game.last_sleep_hours = 8;
  EXPECT_EQ(call_function(game, "GetPCSleepHours").value, CallValue::num(8));
  EXPECT_EQ(call_function(game, "GetGlobalValue", {ref_arg(sample::CHANCE_GLOBAL)}).value, CallValue::num(150));
  // Text where a form is needed is an error, not a lookup by name.
  EXPECT_EQ(call_function(game, "GetGlobalValue", {text_arg("x")}).error, "parameter 1 is not a form");
}

TEST(TimeFunctionsScripts, EachFunctionFromScriptText) {
  testing::ActorParts parts;
  parts.add_script_library();
  // Gives the global a name that script text can use; the direct calls above pass its id instead.
  parts.name(sample::DAYS_PASSED, "GameDaysPassed", "GLOB");
  parts.declare("SetGlobalTimeMultiplier", {"Float", "Integer"});
  parts.declare("GetGlobalValue", {"form"});
  parts.declare("Abs", {"Float"});
  parts.declare("Sqrt", {"Float"});
  parts.declare("GetGameSetting", {"string"});
  parts.declare("IsDLCInstalled", {"string"});
  // Several answers share one result by weight: day 3 times 100 plus hour 13.5 is 313.5, and 2.5
  // plus 4 times 10 is 42.5. Rows that expect an error also show what the script leaves behind: a
  // refused multiplier stays unset while the next line still runs, and a failed setting reads as
  // 0.
  const testing::ConsoleCase cases[] = {
      // Day 3.25 of the sample clock, at 13.5 hours.
      {"set ActorsResult to GetDayOfWeek * 100 + GetCurrentTime", 313.5f},
      {"set ActorsResult to GetGlobalValue GameDaysPassed", 3.25f},
      {"set ActorsResult to GetPCSleepHours", 6, [](Game& g) { g.last_sleep_hours = 6; }},
      {"SetGlobalTimeMultiplier 2 1\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_EQ(g.time_multiplier, 2.0);
         EXPECT_TRUE(g.time_multiplier_flag);
       }},
      {"SetGlobalTimeMultiplier 0\nset ActorsResult to 1", 1, {}, [](Game& g) { EXPECT_EQ(g.time_multiplier, std::nullopt); },
       "time multiplier 0 refused (must be above 0)"},
      {"set ActorsResult to GetRandomPercent", 99, [](Game& g) { g.forced_random_percent = 150; }},
      {"set ActorsResult to (Abs 2.5) + (Sqrt 16) * 10", 42.5f},
      {"set ActorsResult to GetGameSetting \"fLeveledActorMultHard\"", 1.25f},
      {"set ActorsResult to GetGameSetting \"fNoSuchSetting\"", 0, {}, {}, "game setting fNoSuchSetting is not defined"},
      {"set ActorsResult to (IsDLCInstalled \"Fallout NV\") * 10 + (IsDLCInstalled \"HonestHearts\")", 10},
      {"set ActorsResult to IsWin32 * 10 + IsXBox + IsPS3 + IsGoreDisabled", 10},
      {"set ActorsResult to GetSecondsPassed", 0},  // the console keeps no timer
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
