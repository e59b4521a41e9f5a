/*
 * Runs console scripts against a small sample world and checks where references end up, how they
 * are turned and which sets and logs of the game record the move. The fixture names the references
 * and declares the functions that the scripts use. Tables of cases pair a script with its expected
 * result, while tests that need several steps on one game build a DataGame and look into its state
 * between them. The last test also calls place_reference directly, without a script.
 */
#include "ziz/game/actors/positions.hpp"

#include <cmath>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

// GetDistance is expected to give this when no distance can be measured, as between an exterior
// and an interior or when one side has no cell.
constexpr double FAR = 3.4028234663852886e38;

class Positions : public ::testing::Test {
 protected:
  // Names and functions go in here first; the games that the tests run are built from it
  // afterwards.
  testing::ActorParts parts;

  Positions() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(sample::SAFE_REF, "SafeRef", "REFR");
    parts.name(sample::DOOR_REF, "DoorRef", "REFR");
    parts.name(GHOST_REF, "GhostRef", "REFR");
    parts.name(0x14, "PlayerRef", "ACHR");
    for (const char* f : {"GetPos", "GetAngle", "GetStartingPos", "GetStartingAngle"}) parts.declare(f, {"axis"});
    for (const char* f : {"SetPos", "SetAngle", "Rotate"}) parts.declare(f, {"axis", "Float"});
    // The three numbers are offsets from the target. Scripts below also leave them out, which
    // counts as 0 for each.
    for (const char* f : {"MoveTo", "MoveToMarkerWithFade"}) parts.declare(f, {"form", "Float", "Float", "Float"});
    parts.declare("GetDistance", {"form"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  // Neither dereference is checked, so ref must be one that the world can make live; GHOST_REF is
  // not.
  static sim::RefState& live(Game& game, FormId ref) { return **sim::ref_mut(game.sim, ref); }
};

TEST_F(Positions, PositionsAndAngles) {
  using sample::CELL, sample::CELL_WEST, sample::ROCK_REF;
  // A case holds the script, the value expected in ActorsResult, a step before the run and a check
  // after it. An empty {} skips the step, and a script that does not set the result expects 0.
  const Case cases[] = {
      {"set ActorsResult to RockRef.GetPos X", 103},
      {"set ActorsResult to RockRef.GetPos z", 10},
      {"RockRef.SetPos Y 250\nset ActorsResult to RockRef.GetPos Y", 250, {},
       [](Game& g) { EXPECT_EQ(live(g, ROCK_REF).cell, CELL); }},
      // Across the grid line the reference changes to the cell of its worldspace there.
      {"RockRef.SetPos X -100\nset ActorsResult to RockRef.GetStartingPos X", 103, {},
       [](Game& g) {
         EXPECT_EQ(live(g, ROCK_REF).cell, CELL_WEST);
         EXPECT_TRUE(g.moved_non_actors.contains(ROCK_REF));
         EXPECT_FALSE(g.moved.contains(ROCK_REF));
       }},
      {"SettlerRef.SetPos X 50", 0, {},
       [](Game& g) {
         // An actor goes into moved and stays out of moved_non_actors, the reverse of the rock
         // above.
         EXPECT_TRUE(g.moved.contains(SETTLER_REF));
         EXPECT_FALSE(g.moved_non_actors.contains(SETTLER_REF));
       }},
      // GetAngle answers the angle from before the first SetAngle on that axis.
      {"RockRef.SetAngle X 90\nset ActorsResult to RockRef.GetAngle X", 0, {},
       [](Game& g) { EXPECT_FLOAT_EQ(live(g, ROCK_REF).rot[0], static_cast<float>(std::numbers::pi / 2)); }},
      {"RockRef.SetAngle X 90\nRockRef.SetAngle X 45\nset ActorsResult to RockRef.GetAngle X", 0},
      {"RockRef.SetAngle Z 90\nset ActorsResult to RockRef.GetAngle X", 30,
       [](Game& g) { live(g, ROCK_REF).rot[0] = static_cast<float>(std::numbers::pi / 6); }},
      {"set ActorsResult to PlayerRef.GetStartingPos X", 0, [](Game& g) { live(g, 0x14).pos = {5, 5, 5}; }},
      // The placed rotation, 1.5 radians, whatever happened since.
      {"RockRef.SetAngle Z 180\nset ActorsResult to RockRef.GetStartingAngle Z", 1.5 * 57.29577951308232},
      {"RockRef.Rotate Z 45", 0, {},
       [](Game& g) { EXPECT_EQ(g.rotations.at(ROCK_REF), (std::pair<std::uint8_t, double>{2, 45})); }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(Positions, MovesOntoReferences) {
  using sample::CELL, sample::CELL_WEST, sample::CHEST_REF, sample::ROCK_REF;
  const Case cases[] = {
      {"RockRef.MoveTo ChestRef -200 0 0", 0, {},
       [](Game& g) {
         // The chest stands at x 100, so an offset of -200 gives -100, across the grid line at 0.
         EXPECT_EQ(live(g, ROCK_REF).cell, CELL_WEST);
         EXPECT_EQ(live(g, ROCK_REF).pos, (Vec3{-100, 200, 10}));
       }},
      // No cell of the worldspace holds the new position: the marker's cell.
      {"RockRef.MoveTo ChestRef 5000 0 0", 0, {}, [](Game& g) { EXPECT_EQ(live(g, ROCK_REF).cell, CELL); }},
      {"RockRef.MoveTo SafeRef", 0, {},
       [](Game& g) {
         EXPECT_EQ(live(g, ROCK_REF).cell, sample::INTERIOR);
         EXPECT_EQ(live(g, ROCK_REF).rot, live(g, sample::SAFE_REF).rot);
       }},
      {"PlayerRef.MoveTo ChestRef", 0,
       [](Game& g) {
         live(g, CHEST_REF).rot = {1, 2, 3};
         live(g, 0x14).rot = {0, 0.5f, 0};
         // Starting from an empty list means the check below sees just the request that this move
         // makes.
         g.front_end_requests.emplace();
       },
       [](Game& g) {
         // The player takes x and z from the chest's {1, 2, 3} but keeps its own 0.5 on the middle
         // axis.
         EXPECT_EQ(live(g, 0x14).rot, (Vec3{1, 0.5f, 3}));
         EXPECT_EQ(live(g, 0x14).cell, CELL);
         ASSERT_TRUE(g.front_end_requests);
         EXPECT_EQ(*g.front_end_requests, std::vector<FrontEndRequest>{{2}});
       }},
      {"SettlerRef.MoveTo PlayerRef", 0,
       [](Game& g) {
         // The whole state is copied first to put the player in the chest's cell. Rotation and
         // position must follow, or the copy would overwrite them.
         live(g, 0x14) = live(g, CHEST_REF);
         live(g, 0x14).rot = {1, 2, 3};
         live(g, 0x14).pos = {7, 8, 9};
       },
       [](Game& g) {
         // Of the target's {1, 2, 3} an actor other than the player takes just the turn about z.
         EXPECT_EQ(live(g, SETTLER_REF).rot, (Vec3{0, 0, 3}));
         EXPECT_EQ(live(g, SETTLER_REF).pos, (Vec3{7, 8, 9}));
         EXPECT_TRUE(g.moved.contains(SETTLER_REF));
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(Positions, FadedMovesKeepTheirFirstDeadline) {
  testing::DataGame g(parts);
  g.game.time = 10;
  ASSERT_FALSE(testing::run_console(g.game, "RockRef.MoveToMarkerWithFade ChestRef 1 2 3").error);
  g.game.time = 11;
  ASSERT_FALSE(testing::run_console(g.game, "RockRef.MoveToMarkerWithFade SafeRef").error);
  // The second call replaces target and offsets but not the deadline: the first, at time 10, set
  // 12, and the one at 11 does not push it to 13.
  EXPECT_EQ(g.game.fade_moves.at(sample::ROCK_REF), (FadeMove{sample::SAFE_REF, {0, 0, 0}, 12}));
  // One entry for two calls: the fade already under way is not started again.
  EXPECT_EQ(g.game.fade_starts, (std::vector<std::pair<FormId, std::uint8_t>>{{sample::ROCK_REF, 0}}));
  // Nothing moved yet.
  EXPECT_EQ(live(g.game, sample::ROCK_REF).cell, sample::CELL);

  // A disabled reference moves at once.
  ASSERT_FALSE(testing::run_console(g.game, "DoorRef.MoveToMarkerWithFade SafeRef").error);
  EXPECT_FALSE(g.game.fade_moves.contains(sample::DOOR_REF));
  EXPECT_EQ(live(g.game, sample::DOOR_REF).cell, sample::INTERIOR);
}

TEST_F(Positions, Distances) {
  using sample::CHEST_REF;
  // The rock stands at x 103 and the chest at 100, which gives 3; with the chest at -100 the same
  // line gives 203.
  const Case cases[] = {
      {"set ActorsResult to RockRef.GetDistance ChestRef", 3},
      {"set ActorsResult to RockRef.GetDistance SafeRef", FAR},
      // Two exterior cells of one worldspace: the true distance.
      {"ChestRef.SetPos X -100\nset ActorsResult to RockRef.GetDistance ChestRef", 203},
      {"set ActorsResult to RockRef.GetDistance ChestRef", FAR, [](Game& g) { live(g, CHEST_REF).cell.reset(); }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(Positions, WorldErrorsChangeNothing) {
  testing::DataGame g(parts);
  for (const char* source : {"GhostRef.Rotate Z 45", "GhostRef.SetAngle X 10", "RockRef.MoveTo GhostRef"}) {
    SCOPED_TRACE(source);
    const testing::ScriptOutcome out = testing::run_console(g.game, source);
    // A reference that cannot be made live gives one function error, whether it is the caller or
    // the MoveTo target.
    EXPECT_EQ(out.function_errors.size(), 1u);
  }
  // Rotate and SetAngle must find the reference before they store anything, or entries for the
  // ghost would remain here.
  EXPECT_TRUE(g.game.rotations.empty());
  EXPECT_TRUE(g.game.angle_memory.empty());
  EXPECT_EQ(live(g.game, sample::ROCK_REF).pos, (Vec3{103, 200, 10}));
}

TEST_F(Positions, PlaceReferenceAndTrackedPositions) {
  testing::DataGame g(parts);
  // Events are counted from here, as building the game may already have logged some.
  const std::size_t mark = g.game.event_log.size();
  // The call asks for CELL, but x -10 lies west of the grid line, so the position decides the
  // cell.
  place_reference(g.game, sample::ROCK_REF, sample::CELL, Vec3{-10, 5, 0}, std::nullopt);
  EXPECT_EQ(live(g.game, sample::ROCK_REF).cell, sample::CELL_WEST);
  // Unlike SetPos on the same rock, place_reference files it in both sets.
  EXPECT_TRUE(g.game.moved.contains(sample::ROCK_REF));
  EXPECT_TRUE(g.game.moved_non_actors.contains(sample::ROCK_REF));
  ASSERT_EQ(g.game.event_log.size(), mark + 1);
  EXPECT_EQ(*g.game.event_log.back().event.as<event::ReferenceMoved>(),
            (event::ReferenceMoved{sample::CELL_WEST, sample::ROCK_REF, {-10, 5, 0}}));
  // A reference the world cannot make live is left alone, unreported.
  place_reference(g.game, GHOST_REF, sample::CELL, Vec3{}, std::nullopt);
  EXPECT_EQ(g.game.event_log.size(), mark + 1);

  g.game.tracked_refs.insert(sample::ROCK_REF);
  ASSERT_FALSE(testing::run_console(g.game, "RockRef.SetPos Z 77\nChestRef.SetPos Z 1").error);
  // The chest moved too but is not tracked, so it has no entry. The rock's x and y are still those
  // place_reference gave it.
  EXPECT_EQ(g.game.tracked_positions, (std::map<FormId, Vec3>{{sample::ROCK_REF, {-10, 5, 77}}}));
}

}  // namespace
}  // namespace ziz::game
