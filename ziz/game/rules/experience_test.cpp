/*
 * Checks the level thresholds, the level cap, the perk offer, the clock in hours and the awards
 * against small games built by the fixtures. Plugin names, settings, perks and globals go in as a
 * game is built; the level, tweaks, held perks and multiplier are set on the finished game. Unless
 * a test sets its own, the expected numbers match the fallback settings: 200 and 150 for the
 * thresholds, 30 for the cap.
 */
#include "ziz/game/rules/experience.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::sample::DAYS_PASSED;

snap::PerkData perk(std::string name, std::uint8_t min_level, std::uint8_t ranks = 1) {
  snap::PerkData p;
  p.name = std::move(name);
  p.min_level = min_level;
  p.ranks = ranks;
  p.playable = true;
  return p;
}

TEST(Experience, LevelThresholds) {
  struct Case {
    std::int32_t level;
    double start, next;
  };
  auto g = testing::rules_game();
  // Level 3 starts at 2 * (200 + 0.5 * 150) = 550 and level 4 at 3 * (200 + 150) = 1050; level 0
  // has both bounds at 0.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 200}, Case{2, 200, 550}, Case{3, 550, 1050}}) {
    g->player.level = c.level;
    const XpSettings xp = xp_settings(*g);
    EXPECT_EQ(xp.level, c.level);
    EXPECT_EQ(xp.level_start, c.start) << c.level;
    EXPECT_EQ(xp.next_level, c.next) << c.level;
  }
  // Without a stored level the summary counts the player as level 1 and still carries the
  // fractional experience unchanged.
  g->player.level.reset();
  g->player.xp = 321.5;
  EXPECT_EQ(xp_settings(*g), (XpSettings{321.5, 0, 200, 1, 30}));
}

TEST(Experience, IntegerBaseSetting) {
  // The setting is an integer under a lower-case key, yet must be found by a float lookup of
  // iXPBase; level 2 then starts at 1 * 300.
  auto g = testing::rules_game({.sim = [](snap::SimData& s) { s.settings["ixpbase"] = std::int32_t{300}; }});
  g->player.level = 2;
  EXPECT_EQ(xp_settings(*g).level_start, 300);
}

TEST(Experience, LevelCap) {
  struct Case {
    std::vector<std::string> plugins;
    std::uint32_t tweak;
    std::optional<float> setting;
    std::uint32_t cap;
  };
  // A name in other letter case counts, a repeated one counts once, and a longer name does not
  // match. The four add-ons give 30 + 4 * 5 = 50, and 1e10 saturates at the largest signed 32-bit
  // value.
  const Case cases[] = {
      {{"FalloutNV.esm"}, 0, {}, 30},
      {{"FalloutNV.esm", "honesthearts.esm"}, 0, {}, 35},
      {{"FalloutNV.esm", "LonesomeRoad.esm", "LONESOMEROAD.ESM"}, 0, {}, 35},
      {{"DeadMoney.esm", "HonestHearts.esm", "OldWorldBlues.esm", "LonesomeRoad.esm"}, 0, {}, 50},
      {{"DeadMoney.esm", "HonestHearts.esm"}, 40, {}, 40},
      {{"DeadMoney.esm.bak"}, 0, {}, 30},
      {{}, 0, 1e10f, 2147483647u},
  };
  for (const Case& c : cases) {
    auto g = testing::rules_game({.data = [&](snap::GameData& d) { d.plugin_names = c.plugins; },
                                  .sim = [&](snap::SimData& s) {
                                    if (c.setting) s.settings["imaxcharacterlevel"] = *c.setting;
                                  }});
    g->tweaks.iMaxCharacterLevel = c.tweak;
    EXPECT_EQ(max_character_level(*g), c.cap) << c.plugins.size() << " " << c.tweak;
  }
}

TEST(Experience, PerkOffer) {
  constexpr FormId ZETA = 0x8001, ALPHA = 0x8002, ALPHA_TOO = 0x8003, LATE = 0x8004, NEVER = 0x8005,
                   HELD = 0x8006, TRAIT = 0x8007, GUARDED = 0x8008, ONE_RANK = 0x8009;
  auto g = testing::rules_game({.data = [&](snap::GameData& d) {
    d.perks[ZETA] = perk("Zeta", 2);
    d.perks[ALPHA_TOO] = perk("Alpha", 2);
    d.perks[ALPHA] = perk("Alpha", 2);
    d.perks[LATE] = perk("Late", 10);
    d.perks[LATE].conditions = snap::ConditionList{snap::Condition{}};  // never evaluated below level 10
    d.perks[NEVER] = perk("Never", 0);
    d.perks[HELD] = perk("Held", 2, 2);
    d.perks[TRAIT] = perk("Trait", 2);
    d.perks[TRAIT].is_trait = true;
    d.perks[GUARDED] = perk("Guarded", 4);
    snap::Condition fails;
    fails.function = 0x7FF;
    fails.operand = 1.0;
    d.perks[GUARDED].conditions = snap::ConditionList{fails};
    // A rank count of 0 still counts as full once one rank is held, so this perk is left out.
    d.perks[ONE_RANK] = perk("OneRank", 2, 0);
    d.perks[0xFE00B001] = perk("Hidden by id", 2);
  }});
  g.runs->vanilla[0x17FF] = 0;  // and the condition of LATE has no function to call at all
  g->player.perks = {{HELD, 1}, {ONE_RANK, 1}};
  g->tweaks.iPerksPerLevel = 2;
  const PerkOffer offer = offered_perks(*g, 4);
  // At level 4 the eligible perks share minimum level 2 and go by name, the two Alphas by id.
  // GUARDED meets its level but fails its condition, LATE needs level 10, and those two follow by
  // minimum level.
  EXPECT_EQ(offer.perks, (std::vector<FormId>{ALPHA, ALPHA_TOO, HELD, ZETA, GUARDED, LATE}));
  EXPECT_EQ(offer.eligible, (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(offer.picks, 2u);
  EXPECT_EQ(offer.taken, 0u);
  EXPECT_FALSE(offer.choice);
}

// The list a script edited (SetConditionFormThree and its kin, the perk's own
// list under first index -1) is the one the offer tests, either way.
TEST(Experience, PerkOfferTestsTheEditedConditionList) {
  constexpr FormId OPEN = 0x8001, GUARDED = 0x8002, OTHER = 0x8003;
  snap::Condition fails;
  fails.function = 0x7FF;
  fails.operand = 1.0;
  auto g = testing::rules_game({.data = [&](snap::GameData& d) {
    d.perks[OPEN] = perk("Open", 2);
    d.perks[GUARDED] = perk("Guarded", 2);
    d.perks[GUARDED].conditions = snap::ConditionList{fails};
    d.perks[OTHER] = perk("Other", 2);
  }});
  g.runs->vanilla[0x17FF] = 0;
  // OPEN gains a failing list in place of none, and GUARDED's failing list is replaced by an empty
  // one, so the two swap eligibility.
  condition_overrides(*g)[ConditionKey{2, OPEN, -1, 0}] = snap::ConditionList{fails};
  condition_overrides(*g)[ConditionKey{2, GUARDED, -1, 0}] = {};
  condition_overrides(*g)[ConditionKey{2, OTHER, 0, 0}] = snap::ConditionList{fails};  // an entry's tab, not the perk's
  const PerkOffer offer = offered_perks(*g, 4);
  EXPECT_EQ(offer.perks, (std::vector<FormId>{GUARDED, OTHER, OPEN}));
  EXPECT_EQ(offer.eligible, (std::vector<bool>{true, true, false}));
}

TEST(Experience, HoursFromTheDaysGlobal) {
  auto g = testing::rules_game({.sim = [](snap::SimData& s) { s.global_values[DAYS_PASSED] = 2.5f; }});
  // 2.5 days * 24 = 60 hours.
  EXPECT_EQ(game_hours_passed(*g), 60.0);
}

namespace sample = testing::sample;
using testing::DataGame;
using testing::DataParts;

TEST(Experience, AwardsAreWholeNumbersAfterTheMultiplier) {
  DataGame d{DataParts{}};
  Game& g = d.game;
  struct Case {
    XpReason reason;
    double amount;
    double multiplier;
    double added;
    const char* log;  // none: nothing logged
  };
  // A zero or NaN amount returns before the log line, while an endless negative one is logged as
  // +0 because its total cannot be stored. The negative multiplier's product of -20 is raised to
  // 0.
  const Case cases[] = {
      {XpReason::Kill, 0.0, 1, 0, nullptr},
      {XpReason::Script, -12.7, 3, -12, "xp: -12 XP from a script"},  // no multiplier below zero
      {XpReason::PickedLock, 10.9996, 1, 11, "xp: +11 XP from a picked lock"},  // rounded to 11.000 first
      {XpReason::DisarmedMine, 10.4, 1, 10, "xp: +10 XP from a disarmed mine"},
      {XpReason::Repair, 20, 0.5, 10, "xp: +10 XP from a repair"},
      {XpReason::PocketPicked, 20, -1, 0, "xp: +0 XP from a pocket picked"},
      {XpReason::Kill, NAN, 1, 0, nullptr},  // no award: the total stays a number
      {XpReason::Script, -INFINITY, 1, 0, "xp: +0 XP from a script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    g.xp_multiplier = c.multiplier;
    // The cases share one game and its total carries over, so each is measured from its own start.
    const double before = g.player.xp;
    // A new sink for each case, made before the award, holds that case's lines alone.
    ziz::testing::CapturingSink sink;
    EXPECT_EQ(award_xp(g, c.reason, c.amount), c.added);
    EXPECT_EQ(g.player.xp - before, c.added);
    const auto logged = sink.events("ziz_game::experience", log::Level::info);
    if (c.log == nullptr) {
      EXPECT_TRUE(logged.empty());
    } else {
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0].message, c.log);
    }
  }
}

}  // namespace
}  // namespace ziz::game
