/*
 * Checks the world routines at two levels: directly, by calling functions by name or
 * add_casino_winnings on a fresh game, and through script text run by the console case runner. The
 * fixture cooks the sample game anew for each test, so switches, traps and winnings never carry
 * over from one test to another. The script cases share one set of parts, and each brings its own
 * setup and checks. Most expectations look at the game state a call leaves behind, the rest at its
 * error text.
 */
#include "ziz/game/functions/world_routines.hpp"

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

class WorldRoutines : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
};

// Each accepted kind of argument is tried once: a number with a fraction, a reference and a form
// text.
TEST_F(WorldRoutines, NavmeshSwitches) {
  EXPECT_EQ(call_function(game, "EnableNavMesh", {num_arg(1234.7)}).error, std::nullopt);
  EXPECT_EQ(call_function(game, "DisableNavmesh", {ref_arg(0x4321)}).error, std::nullopt);
  EXPECT_EQ(call_function(game, "EnableNavMesh", {text_arg("0x00000ABC")}).error, std::nullopt);
  EXPECT_EQ(game.nav_switches.navmeshes, (std::map<FormId, bool>{{0xABC, true}, {1234, true}, {0x4321, false}}));
  EXPECT_EQ(call_function(game, "EnableNavMesh", {num_arg(0.5)}).error, "parameter 1 is not a form");
  EXPECT_EQ(call_function(game, "EnableNavMesh", {text_arg("NoSuchMesh")}).error, "no form named NoSuchMesh");
  // The two failed calls above must not have added an entry.
  EXPECT_EQ(game.nav_switches.navmeshes.size(), 3u);
}

// The second call moves the stored time from 5 to 8 without logging again.
TEST_F(WorldRoutines, SwingTrapsLogOnce) {
  ziz::testing::CapturingSink sink;
  game.time = 5;
  call_function(game, "trapUpdate", {}, sample::ROCK_REF);
  game.time = 8;
  call_function(game, "trapUpdate", {}, sample::ROCK_REF);
  EXPECT_EQ(sink.events("ziz_game::swing_traps", log::Level::info).size(), 1u);
  EXPECT_EQ(game.swing_traps.at(sample::ROCK_REF), 8);
  EXPECT_EQ(call_function(game, "trapUpdate").error, "no calling reference");
}

TEST_F(WorldRoutines, CasinoWinningsLevelNeverDrops) {
  constexpr FormId CASINO = 0x7700;
  // The sums run 249, 250, 999, 1000 and 100, either side of the first and last thresholds of a
  // maximum of 1000. The final 100 alone would give level 0, yet 4 must stay.
  const std::pair<std::int64_t, std::int32_t> steps[] = {{249, 0}, {1, 1}, {749, 3}, {1, 4}, {-900, 4}};
  std::int64_t sum = 0;
  for (auto [amount, level] : steps) {
    sum += amount;
    EXPECT_EQ(add_casino_winnings(game, CASINO, amount, 1000), sum);
    EXPECT_EQ(game.player.casino_levels.at(CASINO), level) << sum;
  }
}

TEST(WorldRoutinesScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  static constexpr FormId MESH = 0x7900;
  testing::ActorParts parts;
  parts.add_script_library();
  parts.name(MESH, "Mesh", "NAVM");
  for (const char* f : {"EnableNavMesh", "DisableNavmesh", "IsTalkingActivatorActor"}) parts.declare(f, {"form"});
  for (const char* f : {"setAllReachable", "SetAllVisible", "SetNoAvoidance"}) parts.declare(f, {"Integer"});
  // The failing EnableNavMesh 0 still expects a result of 1, so the script goes on after the
  // error. In the case that expects 10, the first answer weighs ten and the second one:
  // talking_actor alone satisfies IsTalkingActivatorActor but not the other function.
  const testing::ConsoleCase cases[] = {
      {"EnableNavMesh Mesh\nDisableNavmesh Mesh\nsetAllReachable 1\nSetAllVisible 1\nSetNoAvoidance 1\nset "
       "ActorsResult to 1",
       1, {},
       [](Game& g) {
         // Disabling came last, so the mesh holds one entry, false; the true beside it is
         // all_reachable.
         EXPECT_EQ(g.nav_switches, (NavSwitches{{{MESH, false}}, true}));
         EXPECT_TRUE(g.all_visible);
         EXPECT_TRUE(g.no_avoidance);
       }},
      {"EnableNavMesh 0\nset ActorsResult to 1", 1, {}, {}, "parameter 1 is not a form"},
      {"DogRef.trapUpdate\nset ActorsResult to 1", 1, {}, [](Game& g) { EXPECT_TRUE(g.swing_traps.contains(DOG_REF)); }},
      {"set ActorsResult to (DogRef.IsTalkingActivatorActor SettlerRef) * 10 + DogRef.IsActorTalkingThroughActivator",
       10, [](Game& g) { actor_entry_mut(g, DOG_REF).talking_actor = SETTLER_REF; }},
      {"set ActorsResult to SettlerRef.IsActorTalkingThroughActivator", 1,
       [](Game& g) { g.speech.push_back(SpeechLine{.speaker = SETTLER_REF, .through = DOG_REF}); }},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
