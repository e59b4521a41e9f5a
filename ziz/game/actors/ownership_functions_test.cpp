/*
 * Runs small console scripts against a sample world and checks both the script's result and the
 * state left in the game. The fixture names the forms the scripts mention, builds three regions
 * with the same square area and declares the functions' parameters. A case gives the script and
 * the expected ActorsResult, then optionally a step that prepares the game and one that inspects
 * it afterwards. Errors raised by the functions are tested apart from the cases, at the end of the
 * region test.
 */
#include "ziz/game/actors/ownership_functions.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

// Serves as an owner in the ownership cases and as a form that is not a region in the error check.
constexpr FormId FACTION = 0x6700;
constexpr FormId SQUARE = 0x6701;  // a region of the sample worldspace: 0..100 both ways
constexpr FormId ANYWHERE = 0x6702;  // a region of no worldspace: the same square
constexpr FormId ELSEWHERE = 0x6703;  // the square in another worldspace

class OwnershipFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  OwnershipFunctions() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(FACTION, "Settlers", "FACT");
    parts.name(sample::CELL, "SampleCell", "CELL");
    // The corners run round the square in order. All three regions share it, so their results can
    // differ only through the worldspace.
    const snap::RegionArea square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (auto [id, name, world] : {std::tuple{SQUARE, "Square", std::optional<FormId>(sample::WORLDSPACE)},
                                   std::tuple{ANYWHERE, "Anywhere", std::optional<FormId>()},
                                   std::tuple{ELSEWHERE, "Elsewhere", std::optional<FormId>(0x3001)}}) {
      snap::RegionData r;
      r.world = world;
      r.areas = {square};
      parts.data.regions.insert_or_assign(id, r);
      parts.name(id, name, "REGN");
    }
    for (const char* f : {"SetOwnership", "IsOwner", "SetTalkingActivatorActor", "IsPlayerInRegion", "PlayerInRegion"})
      parts.declare(f, {"form"});
    parts.declare("SetCellOwnership", {"form", "form"});
    parts.declare("SetCellPublicFlag", {"form", "Integer"});
    parts.declare("SetBroadcastState", {"Integer"});
    parts.declare("SetMinimalUse", {"Integer"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  // Builds a preparing step that puts the player's live state in the given cell and position. The
  // cell and coordinates are captured by value because the step runs after this function has
  // returned.
  static std::function<void(Game&)> player_at(std::optional<FormId> cell, float x, float y) {
    return [=](Game& g) {
      sim::RefState* p = *sim::ref_mut(g.sim, PLAYER_REF);
      p->cell = cell;
      p->pos = {x, y, 0};
    };
  }
};

// The first case adds two answers, so 2 means that both the missing argument and `player` matched
// the default owner. The last one plants an override beforehand, to show that ClearOwnership
// removes it along with the owner.
TEST_F(OwnershipFunctions, OwnersOfReferences) {
  const Case cases[] = {
      {"ChestRef.SetOwnership\nset ActorsResult to ChestRef.IsOwner + ChestRef.IsOwner player", 2},
      // The reference itself is stored; asking with it compares its base.
      {"ChestRef.SetOwnership SettlerRef\nset ActorsResult to ChestRef.IsOwner SettlerRef", 0},
      {"ChestRef.SetOwnership Settler\nset ActorsResult to ChestRef.IsOwner SettlerRef", 1},
      {"ChestRef.SetOwnership Settlers\nset ActorsResult to ChestRef.IsOwner Settlers", 1},
      {"ChestRef.SetOwnership\nChestRef.ClearOwnership\nset ActorsResult to ChestRef.IsOwner", 0,
       [](Game& g) { g.owner_overrides.insert_or_assign(sample::CHEST_REF, FACTION); },
       [](Game& g) { EXPECT_FALSE(g.owner_overrides.contains(sample::CHEST_REF)); }},
  };
  for (const Case& c : cases) run(c);
}

// These functions give the script nothing worth comparing, so the scripts set ActorsResult to 1
// just to show that they ran to that line; the real checks are in the inspecting steps.
TEST_F(OwnershipFunctions, CellsAndSwitches) {
  const Case cases[] = {
      {"SetCellOwnership SampleCell\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.forms.cell_owners.at(sample::CELL), PLAYER_BASE); }},
      {"SetCellOwnership SampleCell Settlers\nset ActorsResult to 1", 1,
       [](Game& g) { g.owner_overrides.insert_or_assign(sample::CELL, std::nullopt); },
       [](Game& g) {
         // The override planted before the script must be gone, and the owner given must stand in
         // its place.
         EXPECT_EQ(g.forms.cell_owners.at(sample::CELL), FACTION);
         EXPECT_FALSE(g.owner_overrides.contains(sample::CELL));
       }},
      {"SetCellPublicFlag SampleCell 0\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_FALSE(g.forms.public_cells.at(sample::CELL)); }},
      {"SetCellPublicFlag SampleCell\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_TRUE(g.forms.public_cells.at(sample::CELL)); }},
      {"RockRef.SetTalkingActivatorActor\nset ActorsResult to 1", 1, {}, [](Game& g) {
         const ActorEntry* e = actor_entry(g, sample::ROCK_REF);
         ASSERT_NE(e, nullptr);
         // Called without an actor, the function must still record that it was called, with the
         // actor left empty.
         EXPECT_TRUE(e->talking_actor_set);
         EXPECT_FALSE(e->talking_actor);
       }},
      {"RockRef.SetBroadcastState 0\nRockRef.SetMinimalUse\nset ActorsResult to 1", 1, {}, [](Game& g) {
         // The first switch is given 0 and must be off; the second is given nothing and must be
         // on.
         EXPECT_EQ(actor_entry(g, sample::ROCK_REF)->broadcast, false);
         EXPECT_EQ(actor_entry(g, sample::ROCK_REF)->minimal_use, true);
       }},
  };
  for (const Case& c : cases) run(c);
}

// At (50, 50) the player is inside the square, and at x 150 outside it. The same spot counts for
// the region of the sample worldspace and for the one without a worldspace, but not for the one
// elsewhere, nor when the player is in the interior or in no cell.
TEST_F(OwnershipFunctions, Regions) {
  const Case cases[] = {
      {"set ActorsResult to IsPlayerInRegion Square", 1, player_at(sample::CELL, 50, 50)},
      {"set ActorsResult to PlayerInRegion Anywhere", 1, player_at(sample::CELL, 50, 50)},
      {"set ActorsResult to PlayerInRegion Elsewhere", 0, player_at(sample::CELL, 50, 50)},
      {"set ActorsResult to IsPlayerInRegion Square", 0, player_at(sample::CELL, 150, 50)},
      {"set ActorsResult to IsPlayerInRegion Anywhere", 0, player_at(sample::INTERIOR, 50, 50)},
      {"set ActorsResult to IsPlayerInRegion Anywhere", 0, player_at(std::nullopt, 50, 50)},
  };
  for (const Case& c : cases) run(c);

  testing::DataGame g(parts);
  // Settlers is a known form but a faction, so it gets past the argument and fails as a region.
  // ClearOwnership fails for want of a calling reference.
  for (const char* source : {"set ActorsResult to IsPlayerInRegion Settlers", "ClearOwnership"}) {
    const testing::ScriptOutcome out = testing::run_console(g.game, source);
    // A failing function does not stop the script: the run itself has no error, and the message is
    // found in the list of function errors.
    ASSERT_FALSE(out.error) << *out.error;
    ASSERT_EQ(out.function_errors.size(), 1u) << source;
    EXPECT_EQ(out.function_errors[0], std::string(source).starts_with("set") ? "Settlers is not a region"
                                                                              : "no calling reference");
  }
}

}  // namespace
}  // namespace ziz::game
