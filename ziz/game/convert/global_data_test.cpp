/*
 * Builds raw global data entries of a save by hand, converts them, and checks both what reached
 * the game state and what the report says of the rest. Each test adds bodies under a type number
 * to the fixture's sample save before converting, as a conversion sees only what the save holds by
 * then. Most tests read the finished snapshot with its converted, left-out and hypothesis counts;
 * the weather test runs the one stage alone to look at its working state.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::Bytes;
using testing::FosBody;
using testing::FosRef;

// GoogleTest makes a new fixture object for each test, so entries added to `save` in one test
// never reach another. Within a test they stay until `save` is assigned again.
class GlobalData : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();

  // Converts `save` as it stands at the call, so a test may replace the save and run again against
  // the same cooked game.
  FosConversion run() { return testing::convert(*cooked, save, testing::convert_options()); }
};

// Body of a type 10 entry: filler, the on byte, a string, then the speakers, each a reference
// followed by four zero bytes. The count is written from the list's size, so the two cannot
// disagree.
Bytes radio(std::uint8_t on, std::vector<FosRef> speakers) {
  FosBody b;
  b.fill(4).sep().u8s(on).string("radio").vsvals(static_cast<std::uint32_t>(speakers.size()));
  for (FosRef s : speakers) b.refs(s).u8s(0).u8s(0).u8s(0).u8s(0);
  return b.take();
}

TEST_F(GlobalData, GlobalVariablesReachTheWorld) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Five entries, each with its own outcome: GAME_HOUR fails on its NaN, PISTOL is no global,
  // index 1 names a form whose plugin is not loaded, GAME_DAY converts, and index 9 vanishes
  // without a count.
  save.global(3, FosBody()
                     .vsvals(5)
                     .refs(FosRef::form(GAME_HOUR)).f32s(nan)
                     .refs(FosRef::form(PISTOL)).f32s(1.0f)
                     .refs(FosRef::index(1)).f32s(1.0f)
                     .refs(FosRef::form(GAME_DAY)).f32s(7.0f)
                     .refs(FosRef::index(9)).f32s(1.0f)  // not in the array: the reader drops it
                     .take());
  const FosConversion out = run();
  // `at` throws when the reason is absent, so a reworded report text fails here as surely as a
  // wrong count does.
  EXPECT_EQ(out.report.left_out.at("global: non-finite value"), 1u);
  EXPECT_EQ(out.report.left_out.at("global: no GLOB record"), 1u);
  EXPECT_EQ(out.report.left_out.at("global: form of a plugin not loaded"), 1u);
  EXPECT_EQ(out.report.converted.at("globals"), 1u);
  EXPECT_EQ(out.body.snapshot.sim.globals.at(GAME_DAY), 7.0f);
  EXPECT_FALSE(out.body.snapshot.sim.globals.contains(GAME_HOUR));  // keeps the game data's value
}

TEST_F(GlobalData, MiscStatisticsAndDeadCounts) {
  // The leading 4 is the number of statistics; the values 0, 7, 0, 3 then take the indices 0 to 3.
  // Zeros are not kept, which leaves {1: 7, 3: 3} and a converted count of 2.
  save.global(0, FosBody().u32s(4).u32s(0).u32s(7).u32s(0).u32s(3).take());
  // RAIDER and CREATURE are kept, PISTOL is reported for its record type, and GUARD with a count
  // of 0 is simply absent from the result. The extra byte after the last entry costs one report
  // line but not the entries before it.
  save.global(2, FosBody()
                     .vsvals(4)
                     .refs(FosRef::form(RAIDER)).u16s(2)
                     .refs(FosRef::form(PISTOL)).u16s(1)
                     .refs(FosRef::form(GUARD)).u16s(0)
                     .refs(FosRef::form(CREATURE)).u16s(5)
                     .u8(0xAA)
                     .take());
  const FosConversion out = run();
  const PlayerState& p = out.body.snapshot.player;
  EXPECT_EQ(p.misc_stats, (CodeFloatMap{{1, 7.0}, {3, 3.0}}));
  EXPECT_EQ(out.report.converted.at("misc_stats"), 2u);
  EXPECT_EQ(p.dead_count, (std::map<FormId, std::uint32_t>{{RAIDER, 2}, {CREATURE, 5}}));
  EXPECT_EQ(out.report.converted.at("dead_counts"), 2u);
  EXPECT_EQ(out.report.left_out.at("dead_count: not an NPC_ or CREA record"), 1u);
  EXPECT_EQ(out.report.left_out.at("global_table: type 2 trailing bytes unmapped"), 1u);
}

TEST_F(GlobalData, MalformedEntriesAreEachOneLine) {
  // These bodies announce entries and then end: three globals, nine statistics and one dead count,
  // with no data behind them.
  save.global(3, FosBody().vsvals(3).take());
  save.global(0, FosBody().u32s(9).take());
  save.global(2, FosBody().vsvals(1).take());
  save.global(8, FosBody().u8(1).take());
  // Long enough to be tried as a radio record, unlike the three-byte body of the radio test, so it
  // yields two lines: malformed and layout unmapped.
  save.global(10, FosBody().fill(4).sep().u8s(7).fill(4).take());
  const FosConversion out = run();
  // `count` on a map is 0 or 1, so this proves that each line is present, not how often it was
  // raised.
  for (const char* text : {"global_table: type 3 (globals) malformed", "global_table: type 0 (misc stats) malformed",
                           "global_table: type 2 (dead counts) malformed", "global_table: type 8 (weather) malformed",
                           "global_table: type 10 (radio) malformed", "global_table: type 10 layout unmapped"})
    EXPECT_EQ(out.report.left_out.count(text), 1u) << text;
}

TEST_F(GlobalData, WeatherKeepsThePreviousOneAndNamesTheSky) {
  struct Case {
    FosRef weather;
    std::optional<FormId> shown;
    std::optional<FormId> previous;
    std::optional<std::string> sky;
    const char* left_out;
  };
  // The stage starts with WEATHER shown. RAIN replaces it and makes it the previous weather;
  // WEATHER again changes nothing and so leaves no previous one, but does name the sky. A form of
  // another record type or a null reference keeps WEATHER and gives its reason.
  const Case cases[] = {
      {FosRef::form(RAIN), RAIN, WEATHER, std::nullopt, nullptr},
      {FosRef::form(WEATHER), WEATHER, std::nullopt, "SunnyWeather", nullptr},
      {FosRef::form(PISTOL), WEATHER, std::nullopt, std::nullopt, "weather: not a WTHR record"},
      {FosRef::null(), WEATHER, std::nullopt, std::nullopt, "weather: not in save form ID array"},
  };
  for (const Case& k : cases) {
    // A new save for each case, so that the weather entry of the case before is not converted with
    // it.
    save = testing::convert_save();
    save.global(8, FosBody().refs(k.weather).refs(FosRef::null()).take());
    testing::StageRun stage(*cooked, save);
    convert_global_data(stage.c);
    EXPECT_EQ(stage.game.weather_shown, k.shown);
    EXPECT_EQ(stage.game.previous_weather, k.previous);
    if (k.sky) {
      EXPECT_EQ(stage.c.engine.sections.at("sky"), JsonValue(JsonObject{{"weather", JsonValue(*k.sky)}}));
      // The same editor id later becomes the weather field of the save header.
      EXPECT_EQ(stage.c.weather_editor_id, k.sky);
    } else {
      EXPECT_FALSE(stage.c.engine.sections.contains("sky"));
    }
    // A null `left_out` marks the cases that convert. The state checked for them is the same for
    // both, so even RAIN leaves `raining` false.
    if (k.left_out) {
      EXPECT_EQ(stage.report.left_out.count(k.left_out), 1u) << k.left_out;
    } else {
      EXPECT_EQ(stage.report.converted.at("weather"), 1u);
      EXPECT_EQ(stage.game.weather_state, 2);
      EXPECT_FALSE(stage.game.raining);
    }
  }
}

TEST_F(GlobalData, RadioFromTheHeaderFallbackCountsItsHypothesis) {
  // CHEST_REF is a placed reference, which is what a speaker must be to become the station.
  save.global(10, radio(1, {FosRef::form(CHEST_REF)}));
  FosConversion out = run();
  EXPECT_TRUE(out.body.snapshot.pipboy_radio_on);
  EXPECT_EQ(out.body.snapshot.pipboy_station, CHEST_REF);
  EXPECT_EQ(out.report.converted.at("radio_state"), 1u);
  EXPECT_EQ(out.report.converted.at("radio_station"), 1u);
  EXPECT_EQ(out.report.hypothesis_fields.at("radio_state (global type 10 header fallback) [hypothesis]"), 1u);
  EXPECT_EQ(out.report.hypothesis_fields.at("radio_station (global type 10 header fallback) [hypothesis]"), 1u);
  EXPECT_EQ(out.report.left_out.count("global_table: type 10 layout unmapped"), 0u);
  // Two categories, the radio's state and its station, make the 2 in the text. `back` also
  // requires this warning to be the last one added.
  EXPECT_EQ(out.report.warnings.back(),
            "wrote 2 [hypothesis] .fos field category/categories into .tmrsave (see hypothesis_fields and "
            "docs/spec-notes/save-files.md \u00a76.6)");

  save = testing::convert_save();
  // PISTOL is a base form and not a placed reference, so the station stays unset and is reported,
  // while the radio's off state is still read.
  save.global(10, radio(0, {FosRef::form(PISTOL)}));
  out = run();
  EXPECT_FALSE(out.body.snapshot.pipboy_radio_on);
  EXPECT_FALSE(out.body.snapshot.pipboy_station);
  EXPECT_EQ(out.report.left_out.at("radio_station: not a placed reference of load order"), 1u);

  save = testing::convert_save();
  save.global(10, {1, 2, 3});  // fewer than 8 bytes: no radio record
  out = run();
  EXPECT_EQ(out.report.left_out.at("global_table: type 10 layout unmapped"), 1u);
  EXPECT_FALSE(out.report.converted.contains("radio_state"));
}

TEST_F(GlobalData, OtherTypesAreReportedAndTheEndMarkerIsNot) {
  // Empty bodies suffice, since the report goes by the type alone for these.
  for (std::uint32_t type : {4u, 5u, 6u, 7u, 9u, 1000u, 1u}) save.global(type, {});
  const FosConversion out = run();
  for (const char* text : {"global_table: type 4 layout unmapped", "global_table: type 5 layout unmapped",
                           "global_table: type 6 layout unmapped", "global_table: type 7 layout unmapped",
                           "global_table: type 9 layout unmapped"})
    EXPECT_EQ(out.report.left_out.count(text), 1u) << text;
  // Types 1000 and 1 must pass in silence, though their bodies are as empty as those reported
  // above.
  EXPECT_FALSE(out.report.left_out.contains("global_table: type 1000 layout unmapped"));
  EXPECT_FALSE(out.report.left_out.contains("global_table: type 1 layout unmapped"));
}

}  // namespace
}  // namespace ziz::game
