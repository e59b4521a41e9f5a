/*
 * Runs the three package procedures on a small cooked game and checks what each one leaves behind:
 * the queued idles, the topic handed to the fake run machinery and the event log. The fixture
 * builds the cooked data, makes a game from it and installs the fake, and then SetUp writes the
 * package into the game's edits. A test may still change that package or the actor before it runs
 * a procedure.
 */
#include "ziz/game/runs/package_procedures.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/game_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId ACTOR = testing::sample::RAIDER_REF;
constexpr FormId PACKAGE = 0x6300;
constexpr FormId TOPIC = 0x6301;
// One idle per procedure position, and one without an animation file.
constexpr FormId BEGIN_IDLE = 0x6310, END_IDLE = 0x6311, CHANGE_IDLE = 0x6312, MESH_IDLE = 0x6313;

std::unique_ptr<testing::CookedGame> package_game() {
  snap::GameData data = testing::sample_game_data();
  for (const FormId id : {BEGIN_IDLE, END_IDLE, CHANGE_IDLE}) data.idles[id].animation_file = "Idles\\Sit.kf";
  data.idles[MESH_IDLE].animation_file = "Idles\\Sit.nif";
  return testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data,
                                      testing::sample_records(1));
}

class PackageProcedures : public ::testing::Test {
 protected:
  // Declaration order matters: the game is made from the cooked data and the fake is installed
  // into the game, so `cooked` comes first and is destroyed last.
  std::unique_ptr<testing::CookedGame> cooked = package_game();
  Game g = cooked->new_game();
  testing::FakeRuns& runs = testing::install_fake_runs(g);

  void SetUp() override {
    // The index into `events` is the PackageProcedure value, and each pair holds the topic, then
    // the idle.
    snap::PackageData& p = g.package_edits[PACKAGE];
    p.events[0] = {TOPIC, BEGIN_IDLE};
    p.events[1] = {std::nullopt, END_IDLE};
    p.events[2] = {std::nullopt, CHANGE_IDLE};
  }
};

TEST_F(PackageProcedures, EachPositionAsksForItsIdleAsItsRequester) {
  run_package_procedure(g, ACTOR, PACKAGE, PackageProcedure::Begin);
  run_package_procedure(g, ACTOR, PACKAGE, PackageProcedure::End);
  run_package_procedure(g, ACTOR, PACKAGE, PackageProcedure::Change);
  EXPECT_EQ(g.pending_idles, (std::vector<PendingIdle>{{ACTOR, BEGIN_IDLE, IDLE_BY_PACKAGE_BEGIN, IDLE_MODE_DEFAULT},
                                                       {ACTOR, END_IDLE, IDLE_BY_PACKAGE_END, IDLE_MODE_DEFAULT},
                                                       {ACTOR, CHANGE_IDLE, IDLE_BY_PACKAGE_CHANGE, IDLE_MODE_DEFAULT}}));
  // Only Begin has a topic, so three procedures make one say.
  EXPECT_EQ(runs.says, (std::vector<testing::FakeRuns::Say>{{ACTOR, std::nullopt, TOPIC}}));
}

TEST_F(PackageProcedures, ADeadActorSaysNothingButStillAsksForTheIdle) {
  // The dead check guards the topic alone; the idle request follows it unconditionally.
  actor_entry_mut(g, ACTOR).dead = true;
  run_package_procedure(g, ACTOR, PACKAGE, PackageProcedure::Begin);
  EXPECT_TRUE(runs.says.empty());
  EXPECT_EQ(g.pending_idles.size(), 1u);
}

TEST_F(PackageProcedures, AnIdleWithoutAnimationIsRefused) {
  g.package_edits[PACKAGE].events[1] = {std::nullopt, MESH_IDLE};
  run_package_procedure(g, ACTOR, PACKAGE, PackageProcedure::End);
  EXPECT_TRUE(g.pending_idles.empty());
  // MESH_IDLE does have a file name, but one ending in .nif, and that counts as no animation file.
  const GameEvent refused = event::IdleRefused{"names no animation file", ACTOR, MESH_IDLE, IDLE_BY_PACKAGE_END};
  EXPECT_TRUE(std::ranges::any_of(g.event_log, [&](const LoggedEvent& e) { return e.event == refused; }));
}

}  // namespace
}  // namespace ziz::game
