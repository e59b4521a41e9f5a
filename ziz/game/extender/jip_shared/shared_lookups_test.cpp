/*
 * Checks the lookups and the placement call against small hand-built states: plain data tables, a
 * bare inventory, a light state, or a whole game made from DataParts. The lookups only read, so
 * those tests compare one answer per case, with an unknown form or missing item answering false or
 * nullopt. The placement test runs as one sequence on a single game: later checks count on the
 * sets left by earlier moves, so the order of its calls matters.
 */
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId LIST = 0x8000, STATUE = 0x8001, CELL = 0x8002, STATUE_REF = 0x8003, BARE_REF = 0x8004,
                 BARE = 0x8005;

// Both halves are needed: the tag must be 1 and the form's record type FLST. 0x8FFF has no record
// type at all and so is no list.
TEST(ValueIsFormList, TagOneAndAListRecord) {
  snap::GameData data;
  data.record_types[LIST] = testing::sig("FLST");
  data.record_types[STATUE] = testing::sig("STAT");
  EXPECT_TRUE(value_is_form_list(1, LIST, data));
  EXPECT_FALSE(value_is_form_list(0, LIST, data));
  EXPECT_FALSE(value_is_form_list(1, STATUE, data));
  EXPECT_FALSE(value_is_form_list(1, 0x8FFF, data));
}

TEST(ItemCondition, TheFirstStacksOwnElseFull) {
  sim::Inventory inv;
  // The first stack has its own condition and the second has none, so 0.25 shows that the first
  // one answers.
  inv.items[0x30] = {snap::ItemStack{.count = 2, .extra = {.condition = 0.25f}}, snap::ItemStack{.count = 1}};
  // This stack exists but carries no condition, which reads as 1.0; an item with no entry (0x40)
  // gives nullopt instead.
  sim::insert_items(inv, 0x10, 1, sim::ItemExtra{.equipped = true});
  sim::sync_equipped_index(inv, 0x10);
  inv.items[0x20].push_back(snap::ItemStack{.count = 0});
  EXPECT_EQ(item_condition(0x30, inv), 0.25f);
  EXPECT_EQ(item_condition(0x10, inv), 1.0f);
  EXPECT_EQ(item_condition(0x40, inv), std::nullopt);
}

TEST(ReferenceCenter, PositionMovedToTheMiddleOfTheBounds) {
  DataParts p;
  // The middle of these bounds is (10, 10, 50.5), which added to the position (100, 200, 300)
  // gives (110, 210, 350.5). BARE has no bounds, so its reference answers its bare position.
  p.data.object_bounds[STATUE] = {-10, 0, 0, 30, 20, 101};
  p.place(STATUE_REF, STATUE, "REFR", CELL).pos = {100, 200, 300};
  p.place(BARE_REF, BARE, "REFR", CELL).pos = {1, 2, 3};
  DataGame g(p);
  EXPECT_EQ(reference_center(g.game, STATUE_REF), (std::array<float, 3>{110, 210, 350.5}));
  EXPECT_EQ(reference_center(g.game, BARE_REF), (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(reference_center(g.game, 0x8FFF), std::nullopt);
}

TEST(LightAmountAt, BaseLevelThenEachLightInReach) {
  LightState state;
  // With the selector untouched the second level counts, 0.5 giving 50; selector 1 takes the
  // first, 0.25 giving 25.
  state.base_levels = {0.25, 0.5};
  EXPECT_EQ(light_amount_at(state, {0, 0, 0}), (LightAmount{50, 50}));
  state.selector = 1;
  EXPECT_EQ(light_amount_at(state, {0, 0, 0}), (LightAmount{25, 25}));
  // Each light is x, y, z, radius and strength. The first adds 1.5, or 150, to the base 25: the
  // second amount is the raw 175, while the first is capped at 100.
  state.lights = {{0, 0, 0, 10, 2}, {100, 0, 0, 10, 9}};
  // At distance 5 of the first light: (1 - 0.25) × 2; the second is out of reach.
  EXPECT_EQ(light_amount_at(state, {3, 4, 0}), (LightAmount{100, 175}));
  // The point lies exactly at the first light's radius, where it adds nothing. The base of -3 then
  // shows the lower bound: the first amount stops at 0, the second keeps -300.
  state.base_levels = {-3, 0};
  EXPECT_EQ(light_amount_at(state, {10, 0, 0}), (LightAmount{0, -300}));
}

TEST(SetRefPlacement, WhereAReferenceIsWithTheBookkeepingOfAMove) {
  constexpr FormId WORLD = 0x8010, WEST = 0x8011, EAST = 0x8012, ROOM = 0x8013, NPC = 0x8014, SCRIPT = 0x8015,
                   ROCK_REF = 0x8020, NPC_REF = 0x8021, SCRIPTED_REF = 0x8022, PLAYER = 0x14;
  DataParts p;
  // Two neighbouring cells of one worldspace. ROOM gets neither a grid entry nor a worldspace,
  // which makes it the interior case.
  p.world.cell_grid[WORLD].insert_or_assign({0, 0}, WEST);
  p.world.cell_grid[WORLD].insert_or_assign({1, 0}, EAST);
  p.world.cell_worldspaces.insert_or_assign(WEST, WORLD);
  p.world.cell_worldspaces.insert_or_assign(EAST, WORLD);
  p.set_type(NPC, "NPC_");
  p.add_script(SCRIPT, testing::compiled_script("Watcher"));
  p.data.base_scripts[BARE] = SCRIPT;
  p.place(ROCK_REF, STATUE, "REFR", WEST).rot = {1, 2, 3};
  p.place(NPC_REF, NPC, "ACHR", WEST);
  p.place(SCRIPTED_REF, BARE, "REFR", WEST);
  DataGame g(p);
  // Emptied so that the exact set comparisons below see only what the placements add.
  g.game.scripted_refs.clear();
  g.game.moved.clear();
  g.game.moved_non_actors.clear();

  // A position in the next grid cell east puts the rock there.
  EXPECT_TRUE(set_ref_placement(g.game, ROCK_REF, WEST, {5000, 10, 20}, {0, 0, 1}));
  const sim::RefState* rock = g.game.sim.live_ref(ROCK_REF);
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->cell, EAST);
  EXPECT_EQ(rock->pos, (sim::Vec3{5000, 10, 20}));
  EXPECT_EQ(rock->rot, (sim::Vec3{0, 0, 1}));
  // An interior is kept; no cell puts the reference nowhere.
  EXPECT_TRUE(set_ref_placement(g.game, NPC_REF, ROOM, {5000, 0, 0}, {}));
  EXPECT_EQ(g.game.sim.live_ref(NPC_REF)->cell, ROOM);
  EXPECT_TRUE(set_ref_placement(g.game, SCRIPTED_REF, std::nullopt, {1, 1, 1}, {}));
  EXPECT_EQ(g.game.sim.live_ref(SCRIPTED_REF)->cell, std::nullopt);
  // All three moves are recorded, the NPC is left out of the non-actors, and only the reference
  // whose base has a script enters scripted_refs.
  EXPECT_EQ(g.game.moved, (FormSet{ROCK_REF, NPC_REF, SCRIPTED_REF}));
  EXPECT_EQ(g.game.moved_non_actors, (FormSet{ROCK_REF, SCRIPTED_REF}));
  EXPECT_EQ(g.game.scripted_refs, FormSet{SCRIPTED_REF});

  // The player keeps his rotation and stays out of the moved sets.
  g.game.sim.live_refs.insert_or_assign(PLAYER, sim::RefState{.base = 7, .rot = {0, 0, 2}});
  EXPECT_TRUE(set_ref_placement(g.game, PLAYER, WEST, {10, 10, 0}, {0, 0, 3}));
  EXPECT_EQ(g.game.sim.live_ref(PLAYER)->rot, (sim::Vec3{0, 0, 2}));
  EXPECT_EQ(g.game.sim.live_ref(PLAYER)->cell, WEST);
  EXPECT_FALSE(g.game.moved.contains(PLAYER));

  // An actor placed from a TempCloneForm of an NPC moves as an actor.
  constexpr FormId CLONE = 0xFF000040, CLONE_REF = 0xFF000041;
  // The clone has no record type of its own here; its parent entry leads to the NPC, and that
  // decides that the reference is an actor.
  g.game.instance_parents[CLONE] = NPC;
  g.game.sim.live_refs.insert_or_assign(CLONE_REF, sim::RefState{.base = CLONE});
  EXPECT_TRUE(set_ref_placement(g.game, CLONE_REF, WEST, {10, 10, 0}, {}));
  EXPECT_TRUE(g.game.moved.contains(CLONE_REF));
  EXPECT_FALSE(g.game.moved_non_actors.contains(CLONE_REF));

  // A copy taken before the failing call, to show that an unknown reference returns false and
  // leaves the moved set as it was.
  const FormSet moved = g.game.moved;
  EXPECT_FALSE(set_ref_placement(g.game, 0x8FFF, WEST, {}, {}));
  EXPECT_EQ(g.game.moved, moved);
}

}  // namespace
}  // namespace ziz::game
