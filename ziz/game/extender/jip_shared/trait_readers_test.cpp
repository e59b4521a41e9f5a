/*
 * Builds one set of records whose values reveal where they were read from, then walks the trait
 * indexes and compares each answer. Many fields hold their own index or position, so a reader that
 * picks a neighbouring field fails visibly. The bare records lack subrecords or fields and pin
 * down the answers for missing data. Every fixture test gets its own game, so the overrides one
 * test writes do not reach another.
 */
#include "ziz/game/extender/jip_shared/trait_readers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId WEATHER = 0x7900, WEATHER_CLONE = 0xFF000900, BARE_WEATHER = 0x7901, IMAGESPACE = 0x7902,
                 MODIFIER = 0x7903, SOUND = 0x7904, BARE_SOUND = 0x7905;

// The "rest" text of floats, little-endian bytes as hexadecimal pairs.
std::string rest_of(const std::vector<float>& values) {
  std::string text;
  for (float v : values) {
    const auto word = std::bit_cast<std::uint32_t>(v);
    // Lowest byte first: 1.0f is 0x3F800000 and becomes "0000803F".
    for (int i = 0; i < 4; ++i) text += fmt::format("{:02X}", (word >> (8 * i)) & 0xFF);
  }
  return text;
}

// The second item of -1 is a decoy: a reader that took any key frame but the first would answer
// -1. The doubled braces are the format string's escapes for single ones.
std::string value_list(double v) { return fmt::format(R"([{{"value":{}}},{{"value":-1}}])", v); }

// Numbers here are chosen for their scaled results, such as ONAM 5100 for 5100 / 2550 = 2, so a
// change to one must be matched in the expectations below.
DataParts parts() {
  DataParts p;
  p.add_record(WEATHER, "WTHR",
               {{"ONAM", "[2550,5100,7650,10200]"},
                {"DATA", R"({"wind_speed":51,"trans_delta":250,"sun_glare":255,"sun_damage":0,)"
                         R"("precipitation_begin_fade_in":102,"precipitation_end_fade_out":153,)"
                         R"("lightning_begin_fade_in":204,"lightning_end_fade_out":25.5,"lightning_frequency":-51,)"
                         R"("flags":{"value":9,"set":["a"]},"lightning_color":[255,128,0]})"},
                {"FNAM", R"({"day_near":1,"day_far":2,"night_near":3,"night_far":4,"day_power":5,"night_power":6})"},
                {"NAM0", R"([{"red":1,"green":2,"blue":3},{"red":4,"green":5,"blue":6},{"red":7,"green":8,"blue":9}])"},
                {"PNAM", "[" + [] {
                   std::string items;
                   // 24 entries are four cloud layers of six times each; the red of each is its
                   // own position, so the colour read names the item it came from.
                   for (int i = 0; i < 24; ++i) items += fmt::format("{}{{\"red\":{},\"green\":0,\"blue\":0}}", i ? "," : "", i);
                   return items;
                 }() + "]"}});
  // Only two cloud speeds and no DATA, for an index past the end of a list and for a whole
  // subrecord that is missing.
  p.add_record(BARE_WEATHER, "WTHR", {{"ONAM", "[2550,5100]"}});

  // Float n answers trait 14 + n, so 18 floats reach exactly to index 31 and index 32 is the first
  // one past the end.
  std::vector<float> rest(18, 0.0f);
  rest[6] = 0.5f;   // index 20
  rest[7] = 0.5f;   // index 21
  rest[8] = -0.5f;  // index 22
  rest[15] = 0.2f;  // index 29
  p.add_record(IMAGESPACE, "IMGS",
               {{"DNAM", fmt::format(R"({{"eye_adapt_speed":0,"blur_radius":1,"blur_passes":2,"emissive_mult":3,)"
                                     R"("target_lum":4,"upper_lum_clamp":5,"bright_scale":6,"bright_clamp":7,)"
                                     R"("lum_ramp_no_tex":8,"lum_ramp_min":9,"lum_ramp_max":10,"sunlight_dimmer":11,)"
                                     R"("grass_dimmer":12,"tree_dimmer":13,"rest":"{}"}})",
                                     rest_of(rest))}});

  // 51 floats make positions 49 and 50, read as traits 1 and 2, the last two.
  std::vector<float> mod_rest(51, 0.0f);
  mod_rest[49] = 1.0f;
  mod_rest[50] = 2.0f;
  std::vector<std::pair<std::string, std::string>> mod{
      {"DNAM", fmt::format(R"({{"duration":0,"animatable":64,"rest":"{}"}})", rest_of(mod_rest))},
      {"BNAM", value_list(45)},
      {"VNAM", value_list(46)},
      {"TNAM", R"([{"red":0.2,"green":0.4,"blue":0.6,"alpha":0.8}])"},
      {"NAM3", R"([{"red":1,"green":0.5,"blue":0,"alpha":0.25}])"}};
  for (std::uint64_t i = 3; i <= 44; ++i) {
    // The same mapping as in the reader, written out again: index 3 gives byte 0 and index 44
    // gives 'T'.
    const char first = static_cast<char>(i % 2 == 1 ? (i - 3) / 2 : 64 + (i - 4) / 2);
    // The braces build the string from four characters, which keeps the zero byte at index 3; a C
    // string would end there.
    mod.emplace_back(std::string{first, 'I', 'A', 'D'}, value_list(static_cast<double>(i)));
  }
  const char* lists[] = {"RNAM", "SNAM", "UNAM", "NAM1", "NAM2", "WNAM", "XNAM", "YNAM", "NAM4"};
  for (std::uint64_t i = 55; i <= 63; ++i) mod.emplace_back(lists[i - 55], value_list(static_cast<double>(i)));
  p.add_record(MODIFIER, "IMAD", mod);

  p.add_record(SOUND, "SOUN",
               {{"FNAM", R"("fx\\door.wav")"},
                {"SNDD", R"({"min_attenuation_distance":2,"max_attenuation_distance":3,)"
                         R"("frequency_adjustment_percent":-4,"static_attenuation_cdb":250,"stop_time":5,)"
                         R"("start_time":6,"attenuation_curve":[7,8,9,10,11],"reverb_attenuation_control":12,)"
                         R"("priority":13})"}});
  // A number where the file name should be text, and an SNDD that is present but has no fields.
  p.add_record(BARE_SOUND, "SOUN", {{"FNAM", "7"}, {"SNDD", "{}"}});
  return p;
}

class TraitReaders : public ::testing::Test {
 protected:
  // The clone gets a parent entry but no record, so whatever it answers must come from WEATHER.
  TraitReaders() : g(parts()) { g.game.instance_parents[WEATHER_CLONE] = WEATHER; }
  DataGame g;
};

TEST_F(TraitReaders, WeatherTraitsPerIndex) {
  // One entry per index from 0 to 21; the last, 21, is the first index without a trait and answers
  // 0.
  const double expected[] = {1,   2,   3,   4,        // cloud speeds ÷ 2550
                             0.2, 0.25, 1,  0,        // wind, transition ÷ 1000, glare, damage
                             0.4, 0.6, 0.8, 0.1, -0.2,  // fades and frequency ÷ 255
                             9,   255128000,            // flags, lightning colour
                             1,   2,   3,   4,   5,   6, 0};
  for (std::uint64_t i = 0; i < std::size(expected); ++i) {
    EXPECT_DOUBLE_EQ(weather_trait_numeric(g.game, WEATHER, i), expected[i]) << i;
    EXPECT_DOUBLE_EQ(weather_trait_numeric(g.game, WEATHER_CLONE, i), expected[i]) << i;
  }
  // Index 2 is past the two speeds and answers 0, while index 1 is still present; index 14 finds
  // no DATA.
  EXPECT_EQ(weather_trait_numeric(g.game, BARE_WEATHER, 2), 0);
  EXPECT_EQ(weather_trait_numeric(g.game, BARE_WEATHER, 1), 2);
  EXPECT_EQ(weather_trait_numeric(g.game, BARE_WEATHER, 14), 0);
}

TEST_F(TraitReaders, WeatherColoursByTypeTimeAndCloudLayer) {
  EXPECT_EQ(weather_color(g.game, WEATHER, 0, 1, 0), 4005006);
  // NAM0 holds just three colours here, so time 3 has no item.
  EXPECT_EQ(weather_color(g.game, WEATHER, 0, 3, 0), 0);  // past the end
  // Layers outside 0 to 3 are clamped: 7 reads item 3 × 6 + 1 = 19, and -1 reads item 1. With
  // layer 1 and time 5 the item is 1 × 6 + 5 = 11.
  EXPECT_EQ(weather_color(g.game, WEATHER, 2, 1, 7), 19000000);  // group 3
  EXPECT_EQ(weather_color(g.game, WEATHER, 2, 1, -1), 1000000);  // group 0
  EXPECT_EQ(weather_color(g.game, WEATHER, 2, 5, 1), 11000000);
  EXPECT_EQ(weather_color(g.game, BARE_WEATHER, 0, 0, 0), 0);
}

TEST_F(TraitReaders, ImageSpaceFieldsThenTheRemainderWithColoursAsBytes) {
  // The named fields hold 0 to 13 in trait order, so each answers its own index.
  for (std::uint64_t i = 0; i < 14; ++i) EXPECT_EQ(imagespace_trait(g.game, IMAGESPACE, i), static_cast<double>(i));
  EXPECT_EQ(imagespace_trait(g.game, IMAGESPACE, 20), 0.5);
  EXPECT_EQ(imagespace_trait(g.game, IMAGESPACE, 21), 128);   // 127.5 away from zero
  EXPECT_EQ(imagespace_trait(g.game, IMAGESPACE, 22), -128);
  // 0.2f times 255 is not exactly 51; the exact comparison holds because the reader rounds.
  EXPECT_EQ(imagespace_trait(g.game, IMAGESPACE, 29), 51);
  EXPECT_EQ(imagespace_trait(g.game, IMAGESPACE, 31), 0);
  EXPECT_EQ(imagespace_trait(g.game, IMAGESPACE, 32), 0);    // past the remainder
}

TEST_F(TraitReaders, ImageSpaceModifierTraitsPerIndex) {
  EXPECT_EQ(imagespace_modifier_trait(g.game, MODIFIER, 1), 1);
  EXPECT_EQ(imagespace_modifier_trait(g.game, MODIFIER, 2), 2);
  // Each key-frame list holds its own index as its first value.
  for (std::uint64_t i = 3; i <= 46; ++i)
    EXPECT_EQ(imagespace_modifier_trait(g.game, MODIFIER, i), static_cast<double>(i)) << i;
  // The gap from 47 to 54 is left out because those traits read colour components, checked below.
  for (std::uint64_t i = 55; i <= 63; ++i)
    EXPECT_EQ(imagespace_modifier_trait(g.game, MODIFIER, i), static_cast<double>(i)) << i;
  // The scaled colours are compared with DOUBLE_EQ because products such as 0.6 * 255 are inexact.
  // The alpha at 54 stays 0.25, and 65 is past the last trait.
  const std::pair<std::uint64_t, double> colours[] = {{47, 0.2 * 255}, {48, 0.4 * 255}, {49, 0.6 * 255},
                                                      {50, 0.8 * 255}, {51, 255},       {52, 127.5},
                                                      {53, 0},         {54, 0.25},      {64, 64},
                                                      {0, 0},          {65, 0}};
  for (const auto& [i, v] : colours) EXPECT_DOUBLE_EQ(imagespace_modifier_trait(g.game, MODIFIER, i), v) << i;
}

TEST_F(TraitReaders, SoundTraitsPerIndex) {
  // Scaled entries are 2 × 5 = 10, 3 × 100 = 300 and 250 / -100 = -2.5. Index 13 has no trait and
  // answers 0.
  const double expected[] = {10, 300, -4, -2.5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0};
  for (std::uint64_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(sound_trait_numeric(g.game, SOUND, i), expected[i]) << i;
  const double missing = sound_trait_numeric(g.game, BARE_SOUND, 3);
  EXPECT_EQ(missing, 0);
  // The comparison with 0 passes for -0.0 as well, so the sign needs this check of its own.
  EXPECT_TRUE(std::signbit(missing));
  EXPECT_EQ(sound_source_file(g.game, SOUND), "fx\\door.wav");
  EXPECT_EQ(sound_source_file(g.game, BARE_SOUND), "");
}

TEST_F(TraitReaders, OverridesAreKeyedByFormKindAndIndex) {
  // The kinds are written as plain numbers, which ties the test to the values of TraitKind:
  // renumbering the enum would break these lookups.
  g.game.numeric_trait_edits[{SOUND, 0, 4}] = 2.5;
  g.game.numeric_trait_edits[{WEATHER, 1, 4}] = 7;
  EXPECT_EQ(trait_override(SOUND, g.game, TraitKind::sound, 4), 2.5);
  EXPECT_EQ(trait_override(SOUND, g.game, TraitKind::sound, 5), std::nullopt);
  EXPECT_EQ(trait_override(WEATHER, g.game, TraitKind::weather, 4), 7);
  // Same form and index under another kind finds nothing.
  EXPECT_EQ(trait_override(WEATHER, g.game, TraitKind::sound, 4), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
