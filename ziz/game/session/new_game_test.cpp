/*
 * Builds new games from cooked sample data and checks the state they start in: fixed values, the
 * two random generators, the starting weather, the bases of placed actors and a global that
 * follows the plugin list. new_game reads the data while it builds the game, so a test changes
 * records, data or world first and looks at the finished game after. The cooked object must stay
 * alive as long as its games, which borrow the data from it.
 */
#include "ziz/game/session/new_game.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;
namespace sample = testing::sample;

TEST(NewGame, StartsEveryFieldAtItsStartingValue) {
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  EXPECT_EQ(g.next_lambda_handle, 0xFE800000u);
  EXPECT_EQ(g.next_script_id, 0xFE200000u);
  EXPECT_EQ(g.next_effect, 1u);
  EXPECT_EQ(g.nest_stack_limit, 0x20000u);
  EXPECT_EQ(g.difficulty, 2);
  EXPECT_EQ(g.custom_difficulty, (std::array<double, 3>{1.0, 1.0, 1.0}));
  EXPECT_EQ(g.game_volumes, (std::array<float, 6>{100, 50, 60, 100, 60, 50}));
  EXPECT_FALSE(g.hud_cursor);
  EXPECT_TRUE(g.vanity_wheel);
  EXPECT_TRUE(g.camera_collision);
  EXPECT_EQ(g.mouse_movement, 3);
  for (bool key : g.itr_keys) EXPECT_TRUE(key);
  EXPECT_EQ(g.cursor_traits[0].value, 255);
  // NaN is unequal to itself, so these two cannot be checked with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(g.cursor_traits[1].value));
  EXPECT_TRUE(std::isnan(g.cursor_traits[2].value));
  for (std::size_t i : {3u, 4u, 5u}) EXPECT_EQ(g.cursor_traits[i].value, 255);
  EXPECT_EQ(g.cursor_trait_fallbacks, (std::array<double, 2>{32, 32}));
  EXPECT_TRUE(g.arrays.arrays.empty());
  EXPECT_EQ(g.arrays.next, 0u);
  EXPECT_FALSE(g.menu);
  EXPECT_FALSE(g.menu_under);
  EXPECT_EQ(g.frame, 0u);
  EXPECT_EQ(g.time, 0.0);
  EXPECT_EQ(g.message_serial, 0u);
  EXPECT_TRUE(g.instances.empty());
  EXPECT_TRUE(g.extra.empty());
  ASSERT_NE(g.ui, nullptr);
  // Compares addresses: the game must refer to the caller's data and not hold a copy.
  EXPECT_EQ(&g.data, &cooked->data);
}

TEST(NewGame, ConfigPresetsDifferOnlyInTheFrame) {
  const GameConfig conversion = GameConfig::conversion();
  const GameConfig verification = GameConfig::verification();
  EXPECT_EQ(conversion.frame_seconds, 1.0 / 60.0);
  EXPECT_EQ(verification.frame_seconds, 1.0 / 30.0);
  for (const GameConfig& c : {conversion, verification}) {
    EXPECT_FALSE(c.package_updates);
    EXPECT_EQ(c.seed, 0u);
    EXPECT_EQ(c.step_limit, 100000u);
    EXPECT_FALSE(c.stop_on_error);
    EXPECT_FALSE(c.trace_var_writes);
    EXPECT_TRUE(c.message_boxes);
    EXPECT_FALSE(c.notify_single_button);
  }
  auto cooked = testing::sample_cooked_game();
  EXPECT_EQ(cooked->new_game(verification).config, verification);
}

TEST(NewGame, RandomGeneratorsFollowTheSeed) {
  auto cooked = testing::sample_cooked_game();
  GameConfig c;
  Game a = cooked->new_game(c);
  Game b = cooked->new_game(c);
  c.seed = 1;
  Game other = cooked->new_game(c);
  // The first draw computes the first refill.
  EXPECT_EQ(a.rng.read_index(), 64u);
  EXPECT_EQ(a.rng.block_counter(), 0u);
  std::vector<std::uint32_t> wa, wb, wo, anim;
  // 70 draws go past the 64 words of the first refill, so the comparison covers the second one as
  // well.
  for (int i = 0; i < 70; ++i) {
    wa.push_back(a.rng.next_u32());
    wb.push_back(b.rng.next_u32());
    wo.push_back(other.rng.next_u32());
    anim.push_back(a.anim_rng.next_u32());
  }
  EXPECT_EQ(wa, wb);
  EXPECT_NE(wa, wo);
  EXPECT_NE(wa, anim);
  // Each generator is keyed by the seed combined with its own constant.
  ChaCha8 main = ChaCha8::from_seed(0x5C217000);
  ChaCha8 anim_ref = ChaCha8::from_seed(0xA11F01D5);
  EXPECT_EQ(wa.front(), main.next_u32());
  EXPECT_EQ(anim.front(), anim_ref.next_u32());
}

TEST(NewGame, StartingWeatherComesFromItsRecord) {
  struct Case {
    std::optional<std::int64_t> flags;  // none: no weather record
    std::optional<std::uint8_t> weather_class;
    bool raining;
  };
  // Rain is the bit 0x4 of the class. 0x1FD is cut to 0xFD, which has that bit. For -3 the low 8
  // bits would be 0xFD too and bring rain, so the expected 1 shows that a negative number is
  // turned down before it is cut.
  const Case cases[] = {
      {std::nullopt, std::nullopt, false},
      {1, 1, false},
      {4, 4, true},
      {0x1FD, 0xFD, true},  // the low 8 bits
      {-3, 1, false},       // not a non-negative integer: pleasant
  };
  for (const Case& c : cases) {
    // The trace needs a number for the case without a record, and -1000 is none of the flags in
    // the table.
    SCOPED_TRACE(c.flags ? *c.flags : -1000);
    auto cooked = testing::sample_cooked_game(c.flags);
    Game g = cooked->new_game();
    EXPECT_EQ(g.weather_class, c.weather_class);
    EXPECT_EQ(g.raining, c.raining);
    EXPECT_EQ(g.weather_shown.has_value(), c.weather_class.has_value());
    EXPECT_EQ(g.weather_percent, c.weather_class ? std::optional<float>(1.0f) : std::nullopt);
  }
}

TEST(NewGame, WeatherOfAnotherRecordTypeOrWithoutFlags) {
  {
    auto records = testing::sample_records(std::nullopt);
    // The record has the id of the starting weather but another type. Finding the id is not
    // enough: the signature must be WTHR, or no weather is set.
    esm::RecordHeader h{esm::make_signature("STAT"), 0, 0, WEATHER, 0, 15, 0};
    records.push_back({WEATHER, h, {}, 0, std::nullopt});
    auto cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(),
                                               testing::sample_game_data(), records);
    Game g = cooked->new_game();
    EXPECT_FALSE(g.weather_shown);
    EXPECT_FALSE(g.raining);
  }
  {
    esm::RecordHeader h{esm::make_signature("WTHR"), 0, 0, WEATHER, 0, 15, 0};
    // DATA is there but has no flags, so the class falls back to 1. The wind of 4 would mean rain
    // if it were taken for the flags.
    std::vector<testing::StoredRecord> records{
        {WEATHER, h, {}, 0, std::vector<std::pair<std::string, std::string>>{{"DATA", "{\"wind\":4}"}}}};
    auto cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(),
                                               testing::sample_game_data(), records);
    Game g = cooked->new_game();
    EXPECT_EQ(g.weather_shown, WEATHER);
    EXPECT_EQ(g.weather_class, 1);
    EXPECT_FALSE(g.raining);
  }
}

TEST(NewGame, PlacedLeveledActorsGetTheirEffectiveBase) {
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  // The leveled actor resolves to its one entry; the plain actor keeps its
  // base and gets no entry; references of other types are never looked at.
  EXPECT_EQ(g.sim.placed_actor_bases, (std::map<FormId, FormId>{{LEVELED_REF, GUARD}}));
  // The world copies a reference when it is first asked for. The copy has to show GUARD already,
  // so the base must be settled before that.
  auto live = sim::ref_mut(g.sim, LEVELED_REF);
  ASSERT_TRUE(live);
  EXPECT_EQ((*live)->base, GUARD);
}

TEST(NewGame, PlacedActorsFoundBeforeAreTakenOnlyFromTheSameWorldData) {
  auto cooked = testing::sample_cooked_game();
  // The same world data with no actor placed: its list must not stand in
  // for the cooked world's.
  snap::WorldData without_actors = cooked->world;
  // With every reference turned into a REFR, the list made from this copy is empty, and using it
  // by mistake would leave LEVELED_REF without a base.
  for (auto& [id, placed] : without_actors.refs) placed.signature = testing::sig("REFR");
  const sim::PlacedActors none = sim::placed_actors(without_actors);
  const sim::PlacedActors own = sim::placed_actors(cooked->world);
  for (const sim::PlacedActors* given : {&own, &none, static_cast<const sim::PlacedActors*>(nullptr)}) {
    Game g = new_game(cooked->data, cooked->new_world(), GameConfig::conversion(), given);
    EXPECT_EQ(g.sim.placed_actor_bases, (std::map<FormId, FormId>{{LEVELED_REF, GUARD}}));
  }

  // One more leveled actor placed after the list was made: the list is of
  // the table as it stood, and the new game finds the actors again.
  constexpr FormId SECOND_LEVELED = 0x1FFFF;
  // The new id sorts after all the others, and room for it is reserved before the list is made.
  // The addition can then leave the existing entries where they are, so the list must be found out
  // of date even if the table has not moved.
  ASSERT_GT(SECOND_LEVELED, cooked->world.refs.rbegin()->first);
  const snap::PlacedRef leveled = cooked->world.refs.at(LEVELED_REF);
  cooked->world.refs.reserve(cooked->world.refs.size() + 1);
  const sim::PlacedActors before = sim::placed_actors(cooked->world);
  cooked->world.refs[SECOND_LEVELED] = leveled;
  Game g = new_game(cooked->data, cooked->new_world(), GameConfig::conversion(), &before);
  // The second reference is a copy of the first, so it resolves to the same base. With the old
  // list it would be missing here.
  EXPECT_EQ(g.sim.placed_actor_bases, (std::map<FormId, FormId>{{LEVELED_REF, GUARD}, {SECOND_LEVELED, GUARD}}));
}

TEST(NewGame, CompanionControlIndexFollowsThePluginPosition) {
  for (bool loaded : {false, true}) {
    snap::GameData data = testing::sample_game_data();
    if (loaded)
      data.plugin_names = {"FalloutNV.esm", "DeadMoney.esm", "HonestHearts.esm", "OldWorldBlues.esm",
                           "LonesomeRoad.esm", "JIP Companions Command & Control.esp"};
    auto cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(),
                                               data, testing::sample_records(1));
    Game g = cooked->new_game();
    auto v = sim::global_value(g.sim, CCC_GLOBAL);
    ASSERT_TRUE(v);
    // Positions count from 0, so the sixth plugin gives 5. Without the plugin the global keeps the
    // sample's own value, 7.
    EXPECT_EQ(*v, loaded ? 5.0f : 7.0f);
  }
}

}  // namespace
}  // namespace ziz::game
