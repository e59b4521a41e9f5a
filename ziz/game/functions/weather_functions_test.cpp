/*
 * Runs the weather functions in two ways: by name through call_function on a Game whose fields the
 * test sets directly, and as script text through run_console_case. The direct tests carry one Game
 * from step to step, so the order of their lines matters: later expectations rest on the class,
 * override and release flag left by earlier ones. The script cases go through named forms and
 * declared parameters instead, and some inspect the Game afterwards.
 */
#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

TEST(WeatherFunctions, ClassificationAndShares) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  g.weather_class = 0x2;  // cloudy
  g.weather_percent = 0.4f;
  EXPECT_EQ(call_function(g, "IsCloudy").value, CallValue::num(0.4f));
  EXPECT_EQ(call_function(g, "IsPleasant").value, CallValue::num(0));
  EXPECT_EQ(call_function(g, "GetCurrentWeatherPercent").value, CallValue::num(0.4f));
  // The cloudy bit is still set here, so the zero below comes from the missing percent alone.
  g.weather_percent.reset();
  EXPECT_EQ(call_function(g, "IsCloudy").value, CallValue::num(0));
  // Snow needs both the bit and precipitation, so IsSnowing reads 0 until raining is set.
  g.weather_class = 0x8;
  EXPECT_EQ(call_function(g, "IsSnowing").value, CallValue::num(0));
  g.raining = true;
  EXPECT_EQ(call_function(g, "IsSnowing").value, CallValue::num(1));
  EXPECT_EQ(call_function(g, "IsRaining").value, CallValue::num(1));
}

TEST(WeatherFunctions, OverridesAndRelease) {
  auto cooked = functions_cooked_game();
  Game g = cooked->new_game();
  // Taken before any override is set, so it is the weather that weather_shown alone answers for.
  const FormId current = *g.weather_shown;
  const FormId other = 0x99999;  // unknown to the game data: accepted
  EXPECT_EQ(call_function(g, "GetIsCurrentWeather", {ref_arg(current)}).value, CallValue::num(1));
  EXPECT_EQ(call_function(g, "SetWeather", {ref_arg(other)}).value, CallValue::num(0));
  EXPECT_EQ(call_function(g, "GetIsCurrentWeather", {ref_arg(other)}).value, CallValue::num(1));
  EXPECT_EQ(call_function(g, "GetIsCurrentWeather", {ref_arg(current)}).value, CallValue::num(0));
  EXPECT_FALSE(g.weather_override->forced);

  call_function(g, "ReleaseWeatherOverride");
  call_function(g, "ForceWeather", {ref_arg(current)});
  EXPECT_TRUE(g.weather_override_released);  // no flag leaves the release
  EXPECT_TRUE(g.weather_override->forced);
  call_function(g, "ForceWeather", {ref_arg(current), num_arg(1)});
  EXPECT_FALSE(g.weather_override_released);
  EXPECT_TRUE(g.weather_override->flag);

  // A form of another record type is refused by its label.
  EXPECT_EQ(call_function(g, "SetWeather", {ref_arg(game_sample::FACTION)}).error, "PowderGangers is not a weather");
  // The refused SetWeather left the ForceWeather override as it was.
  EXPECT_EQ(g.weather_override->weather, current);
  EXPECT_EQ(call_function(g, "SetWeather").error, "parameter 1 is not a form");
}

TEST(WeatherFunctionsScripts, EachFunctionFromScriptText) {
  static constexpr FormId RAIN = 0x7800;
  testing::ActorParts parts;
  parts.add_script_library();
  parts.name(RAIN, "Rain", "WTHR");
  parts.name(testing::actors_sample::SETTLER, "Settler", "NPC_");
  for (const char* f : {"SetWeather", "ForceWeather"}) parts.declare(f, {"form", "Integer"});
  parts.declare("GetIsCurrentWeather", {"form"});
  // 0x2 | 0x8 gives a weather that is cloudy and snowy at once but not pleasant.
  const auto cloudy_rain = [](Game& g) {
    g.weather_class = 0x2 | 0x8;
    g.weather_percent = 0.4f;
    g.raining = true;
  };
  // The multipliers keep the values apart in one number: 0.4 + 0 * 10 + 0.4 * 100 = 40.4, and 1 *
  // 10 + 1 = 11. The last case expects its result of 1 although SetWeather fails before it.
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to IsCloudy + IsPleasant * 10 + GetCurrentWeatherPercent * 100", 40.4f, cloudy_rain},
      {"set ActorsResult to IsRaining * 10 + IsSnowing", 11, cloudy_rain},
      {"set ActorsResult to IsRaining * 10 + IsSnowing", 0},
      {"SetWeather Rain\nset ActorsResult to GetIsCurrentWeather Rain", 1, {},
       [](Game& g) { EXPECT_EQ(g.weather_override, (WeatherOverride{RAIN, false, false})); }},
      {"ForceWeather Rain 1\nReleaseWeatherOverride\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_EQ(g.weather_override, (WeatherOverride{RAIN, true, true}));
         // The 1 given to ForceWeather turns the release off, so this true comes from the
         // ReleaseWeatherOverride after it.
         EXPECT_TRUE(g.weather_override_released);
       }},
      {"SetWeather Settler\nset ActorsResult to 1", 1, {}, [](Game& g) { EXPECT_FALSE(g.weather_override); },
       "Settler is not a weather"},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
