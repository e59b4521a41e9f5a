/*
 * Tests the karma levels, bounded karma changes and karmic titles, along with the crime settings
 * that supply the thresholds. karma_game builds a game with three actor bases, fixed settings and
 * whatever a KarmaSetup adds. Each test, and each case of the change table, builds its own game,
 * because the cached thresholds and the crime log would otherwise carry over.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/karma.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId PLAYER = 0x14;
constexpr std::uint16_t AV_KARMA = 23;
constexpr FormId KARMA_GOOD = 0x3A10;
constexpr FormId KARMA_EVIL = 0x3A11;
constexpr FormId SAINT = 0x5A00;      // karma 900, its traits from nowhere
constexpr FormId TEMPLATED = 0x5A01;  // karma -900, its traits from SAINT
constexpr FormId PLAIN = 0x5A02;      // karma -900, no template

// An empty member leaves the setting or global out of the game altogether, which is not the same
// as 0: a missing maximum bounds nothing, while a maximum of 0 does.
struct KarmaSetup {
  std::optional<std::int32_t> karma_max, karma_min;
  std::optional<float> good;  // the KarmaGood global
  bool text_max = false;       // iKarmaMax as a text setting
};

testing::RulesGame karma_game(KarmaSetup s = {}) {
  return testing::rules_game({
      .data =
          [&](snap::GameData& d) {
            snap::ActorBaseData saint;
            saint.signature = snap::NPC_SIGNATURE;
            saint.karma = 900;
            d.actor_bases.emplace(SAINT, saint);
            // Copied from SAINT but with the opposite karma of its own, so the level shows which
            // of the two records was read.
            snap::ActorBaseData templated = saint;
            templated.karma = -900;
            templated.template_id = SAINT;
            templated.template_traits = true;
            d.actor_bases.emplace(TEMPLATED, templated);
            snap::ActorBaseData plain = saint;
            plain.karma = -900;
            d.actor_bases.emplace(PLAIN, plain);
          },
      .sim =
          [&](snap::SimData& sim) {
            if (s.good) {
              sim.global_ids["karmagood"] = KARMA_GOOD;
              sim.global_values[KARMA_GOOD] = *s.good;
            }
            // Present in each of these games, so Evil starts at -100 here and not at the default
            // of -250.
            sim.global_ids["karmaevil"] = KARMA_EVIL;
            sim.global_values[KARMA_EVIL] = -100;
            // The fixture stores names in lower case, while the rules ask for them in mixed case.
            if (s.karma_max) sim.settings["ikarmamax"] = *s.karma_max;
            if (s.karma_min) sim.settings["ikarmamin"] = *s.karma_min;
            // Written after the number, so the text replaces it if both are asked for.
            if (s.text_max) sim.settings["ikarmamax"] = std::string("1000");
            sim.settings["fkarmamodstealing"] = std::int32_t{-7};
            sim.settings["fkarmamodkillingevilactor"] = std::string("lots");
            // These entries cover the title lookup: both spellings present, an empty two-digit
            // text with a plain one behind it, and a number where a text is wanted.
            sim.settings["skarmictitleevil07"] = std::string("Two digits");
            sim.settings["skarmictitleevil7"] = std::string("One digit");
            sim.settings["skarmictitlegood03"] = std::string("");
            sim.settings["skarmictitlegood3"] = std::string("Plain three");
            sim.settings["skarmictitleneutral2"] = std::int32_t{5};
          },
  });
}

// NaN equals nothing, itself included, so an unreadable karma fails whatever value a test expects.
double karma(testing::RulesGame& g) { return actor_value(*g, PLAYER, AV_KARMA).value_or(NAN); }

TEST(CrimeSettings, GlobalsAndSettingsOverDefaults) {
  auto g = karma_game({.good = 400});
  const CrimeSettings s = crime_settings(*g);
  EXPECT_EQ(s.karma_good, 400);
  EXPECT_EQ(s.karma_evil, -100);
  EXPECT_EQ(s.karma_very_evil, -750);  // no global: the default
  EXPECT_EQ(s.karma_mod_stealing, -7);  // an integer setting counts as a number
  EXPECT_EQ(s.karma_mod_killing_evil_actor, 100);  // a text setting does not
  EXPECT_EQ(s.cool_down_days, 3);
  // Calling crime_settings directly reads the values afresh and leaves the cache empty.
  EXPECT_FALSE(g->crime_settings_cache);
}

TEST(CrimeSettings, CachedOnFirstUseAndNeverRefreshed) {
  auto g = karma_game({.good = 400});
  ASSERT_TRUE(set_actor_value_base(*g, PLAYER, AV_KARMA, 300));
  // This first call fills the cache with 400, which makes 300 Neutral. Under the later 200 it
  // would be Good, so the last check can tell the cached thresholds from fresh ones.
  EXPECT_EQ(karma_level(*g, PLAYER), KarmaLevel::Neutral);
  ASSERT_TRUE(sim::set_global(g->sim, KARMA_GOOD, 200));
  EXPECT_EQ(crime_settings(*g).karma_good, 200);
  EXPECT_EQ(karma_level(*g, PLAYER), KarmaLevel::Neutral);  // the cached 400 still holds
}

TEST(KarmaLevels, ThresholdsFallAwayFromNeutral) {
  // Default settings, with thresholds at 250 and 750 on either side of 0. The cases stand on each
  // threshold and just short of it.
  const CrimeSettings s;
  const std::pair<double, KarmaLevel> cases[] = {
      {-751, KarmaLevel::VeryEvil}, {-750, KarmaLevel::VeryEvil}, {-749.9, KarmaLevel::Evil},
      {-250, KarmaLevel::Evil},     {-249.9, KarmaLevel::Neutral}, {0, KarmaLevel::Neutral},
      {249.9, KarmaLevel::Neutral}, {250, KarmaLevel::Good},       {749.9, KarmaLevel::Good},
      {750, KarmaLevel::VeryGood},  {1e9, KarmaLevel::VeryGood},
      {std::numeric_limits<double>::quiet_NaN(), KarmaLevel::Neutral},
  };
  for (auto [value, level] : cases) EXPECT_EQ(karma_level_of(s, value), level) << value;
  EXPECT_EQ(karma_level_name(KarmaLevel::VeryEvil), "Very Evil");
  EXPECT_EQ(karma_level_name(KarmaLevel::VeryGood), "Very Good");
}

TEST(KarmaLevels, BasesThroughTheirTraitsTemplate) {
  auto g = karma_game();
  EXPECT_EQ(karma_level(*g, SAINT), KarmaLevel::VeryGood);
  EXPECT_EQ(karma_level(*g, TEMPLATED), KarmaLevel::VeryGood);  // the template's karma
  // Its own -900 lies below the default -750. TEMPLATED has the same number, so only the template
  // explains the different answer above.
  EXPECT_EQ(karma_level(*g, PLAIN), KarmaLevel::VeryEvil);
  // A form with no readable Karma counts as 0.
  EXPECT_EQ(karma_level(*g, 0x00FFFFF0), KarmaLevel::Neutral);
}

TEST(ChangeKarma, BoundedByMaxThenMinAndAlwaysLogged) {
  struct Case {
    const char* name;
    KarmaSetup setup;
    double start, delta;
    // The change as logged, and the karma read back afterwards.
    double applied, after;
  };
  // Where the bounds cross, 5 - 100 = -95 passes the maximum of 0 and is then raised to the
  // minimum of 10, a change of 5. A 32-bit float cannot hold 16777217 and stores 16777216, which
  // leaves 216 of the 1000. In the last row fmin would drop the NaN and return 1000, so an
  // unchecked delta would lift karma by 10.
  const Case cases[] = {
      {"unbounded", {}, 990, 5000, 5000, 5990},
      {"under the maximum", {.karma_max = 1000}, 990, 100, 10, 1000},
      {"at the maximum", {.karma_max = 1000}, 1000, 5, 0, 1000},
      {"under the minimum", {.karma_min = -1000}, -990, -50, -10, -1000},
      {"the minimum wins over a lower maximum", {.karma_max = 0, .karma_min = 10}, 5, -100, 5, 10},
      {"a text maximum bounds nothing", {.text_max = true}, 990, 100, 100, 1090},
      {"an integer maximum reads as a 32-bit float", {.karma_max = 16777217}, 16777000, 1000, 216, 16777216},
      {"no number, unbounded", {}, 990, std::nan(""), 0, 990},
      {"no number is not the maximum", {.karma_max = 1000}, 990, std::nan(""), 0, 990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = karma_game(c.setup);
    ASSERT_TRUE(set_actor_value_base(*g, PLAYER, AV_KARMA, c.start));
    change_karma(*g, c.delta, "Stealing");
    EXPECT_EQ(karma(g), c.after);
    // One entry is expected even where the applied change is 0.
    ASSERT_EQ(g->crime_log.size(), 1u);
    EXPECT_EQ(std::get<KarmaChange>(g->crime_log[0]), (KarmaChange{"Stealing", c.applied, c.after}));
  }
}

TEST(KarmicTitles, TwoDigitsFirstThenPlainAndOnlyNonEmptyTexts) {
  auto g = karma_game();
  // Both "07" and "7" have a text for this title, so the answer shows which is tried first.
  EXPECT_EQ(karmic_title(g->sim, 2, 7), "Two digits");
  EXPECT_EQ(karmic_title(g->sim, 0, 3), "Plain three");  // sKarmicTitleGood03 is empty
  EXPECT_EQ(karmic_title(g->sim, 1, 2), std::nullopt);   // not a text
  EXPECT_EQ(karmic_title(g->sim, 0, 9), std::nullopt);
  EXPECT_EQ(karmic_title(g->sim, 3, 7), std::nullopt);   // no such alignment
}

}  // namespace
}  // namespace ziz::game
