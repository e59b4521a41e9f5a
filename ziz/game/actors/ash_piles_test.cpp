/*
 * Places piles for a raider in a small sample world and checks the reference made, the links, the
 * log line and the player's statistic. The cases start from game_with, which fixes the raider's
 * place, rotation and scale, and they use a rock as the pile's base. Failure cases check that
 * nothing was linked or counted.
 */
#include "ziz/game/actors/ash_piles.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/log_capture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;
// OTHER_ACTOR serves as a killer that is not the player.
constexpr FormId ACTOR = sample::RAIDER_REF, OTHER_ACTOR = 0x7F00;
// Has to match the index attach_ash_pile passes to add_misc_stat.
constexpr std::uint16_t PILES_LEFT_BY_THE_PLAYER = 29;

// An actor_scale of nullopt leaves the raider without a scale of its own, which is a different
// start from an explicit 1.
testing::RulesGame game_with(std::optional<float> actor_scale, bool scale_piles) {
  testing::RulesGame g = testing::rules_game();
  g->tweaks.bScaleAshpileSize = scale_piles;
  sim::RefState& live = **sim::ref_mut(g->sim, ACTOR);
  // The fractions make the log's rounding visible: 1024.4 prints as 1024 and -2048.6 as -2049,
  // while the pile itself must keep the exact values.
  live.pos = {1024.4f, -2048.6f, 7.0f};
  live.rot = {0.5f, 0.25f, 1.5f};
  live.scale = actor_scale;
  return g;
}

// A statistic that was never added to has no map entry, so absence reads as 0.
double piles_stat(const Game& g) {
  auto it = g.player.misc_stats.find(PILES_LEFT_BY_THE_PLAYER);
  return it == g.player.misc_stats.end() ? 0 : it->second;
}

TEST(AshPiles, ThePileTakesTheBodysPlaceAndIsLinkedToIt) {
  ziz::testing::CapturingSink sink;
  auto g = game_with(std::nullopt, false);
  const Result<FormId> pile = attach_ash_pile(*g, ACTOR, sample::ROCK);
  ASSERT_TRUE(pile) << pile.error().message;
  const sim::RefState* made = g->sim.live_ref(*pile);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->base, sample::ROCK);
  EXPECT_EQ(made->pos, (std::array<float, 3>{1024.4f, -2048.6f, 7.0f}));
  EXPECT_EQ(made->rot, (std::array<float, 3>{0, 0, 1.5f}));  // upright, facing the actor's way
  EXPECT_EQ(actor_entry(*g, ACTOR)->ash_pile, *pile);
  EXPECT_EQ(actor_entry(*g, *pile)->ash_pile_source, ACTOR);

  const auto logged = sink.events("ziz_game::ash_piles", log::Level::info);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].message.ends_with(" replaces the body of 0x00001001 at [1024, -2049, 7]"))
      << logged[0].message;
  EXPECT_TRUE(logged[0].message.starts_with(fmt::format("ash pile: 0x{:08X} (", *pile))) << logged[0].message;

  // A second call answers the first pile and places nothing.
  const std::size_t refs = g->sim.live_refs.size();
  // The second result is compared with the whole first Result, so it must be a success with the
  // same form.
  EXPECT_EQ(attach_ash_pile(*g, ACTOR, sample::ROCK), pile);
  EXPECT_EQ(g->sim.live_refs.size(), refs);
  EXPECT_EQ(sink.events("ziz_game::ash_piles", log::Level::info).size(), 1u);
}

TEST(AshPiles, ScaledToTheActorWithinHalfAndTwiceWhenTheTweakIsOn) {
  struct Case {
    std::optional<float> actor;
    bool tweak;
    std::optional<float> pile;
  };
  // An empty third value means no scale is written on the pile. That holds for 1.0005, which lies
  // within 0.001 of 1, for a raider without a scale, and for 3.0 with the tweak off.
  const Case cases[] = {
      {3.0f, true, 2.0f},   {0.2f, true, 0.5f},           {1.3f, true, 1.3f},
      {1.0005f, true, {}},  {std::nullopt, true, {}},     {3.0f, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.actor.value_or(-1) << (c.tweak ? " tweak on" : " tweak off"));
    auto g = game_with(c.actor, c.tweak);
    const Result<FormId> pile = attach_ash_pile(*g, ACTOR, sample::ROCK);
    ASSERT_TRUE(pile);
    // Exact comparison works for 1.3f because widening a float to double and narrowing it again
    // gives the same float.
    EXPECT_EQ(g->sim.live_ref(*pile)->scale, c.pile);
  }
}

TEST(AshPiles, OnlyThePlayersKillsCountTheirPiles) {
  struct Case {
    std::optional<FormId> killer;
    double counted;
  };
  for (const Case& c : {Case{PLAYER_REF, 1}, Case{OTHER_ACTOR, 0}, Case{std::nullopt, 0}}) {
    SCOPED_TRACE(c.killer.value_or(0));
    auto g = game_with(std::nullopt, false);
    // Without a killer the entry is not touched here, so attach_ash_pile itself has to create it
    // before reading the killer.
    if (c.killer) actor_entry_mut(*g, ACTOR).killer = c.killer;
    ASSERT_TRUE(attach_ash_pile(*g, ACTOR, sample::ROCK));
    EXPECT_EQ(piles_stat(*g), c.counted);
  }
}

TEST(AshPiles, AWorldErrorLeavesNoLinkAndNoStatistic) {
  auto g = game_with(std::nullopt, false);
  // With the player as killer, a count of 0 below can only come from the call stopping before the
  // statistic.
  actor_entry_mut(*g, ACTOR).killer = PLAYER_REF;
  // A base the world does not know cannot be placed.
  EXPECT_FALSE(attach_ash_pile(*g, ACTOR, 0x00ABCDEF));
  EXPECT_FALSE(actor_entry(*g, ACTOR)->ash_pile);
  EXPECT_EQ(piles_stat(*g), 0);
  // Nor can a pile replace an actor the world does not know.
  EXPECT_FALSE(attach_ash_pile(*g, 0x00FEDCBA, sample::ROCK));
  // The actor lookup fails before touch_actor runs, so the unknown id gains no entry.
  EXPECT_EQ(actor_entry(*g, 0x00FEDCBA), nullptr);
}

}  // namespace
}  // namespace ziz::game
