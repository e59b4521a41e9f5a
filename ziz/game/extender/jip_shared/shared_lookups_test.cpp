#include "ziz/game/extender/jip_shared/shared_lookups.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId LIST = 0x8000, STATUE = 0x8001, CELL = 0x8002, STATUE_REF = 0x8003, BARE_REF = 0x8004,
                 BARE = 0x8005;

TEST(ValueIsFormList, TagOneAndAListRecord) {
  snap::GameData data;
  data.record_types[LIST] = testing::sig("FLST");
  data.record_types[STATUE] = testing::sig("STAT");
  EXPECT_TRUE(value_is_form_list(1, LIST, data));
  EXPECT_FALSE(value_is_form_list(0, LIST, data));
  EXPECT_FALSE(value_is_form_list(1, STATUE, data));
  EXPECT_FALSE(value_is_form_list(1, 0x8FFF, data));
}

TEST(Vec3FromArgs, FiniteNumbersAtThePositions) {
  const std::vector<ScriptValue> args{ScriptValue::num(1.5), ScriptValue::str("x"), ScriptValue::num(INFINITY),
                                      ScriptValue::num(-2)};
  const std::size_t positions[3] = {3, 0, 2};
  EXPECT_EQ(vec3_from_args(positions, args), (std::array<float, 3>{-2, 1.5, 0}));
  const std::size_t past[3] = {1, 9, 0};
  EXPECT_EQ(vec3_from_args(past, args), (std::array<float, 3>{0, 0, 1.5}));
}

TEST(InventoryItems, HeldItemsWithTheirEquippedFlagAndCondition) {
  sim::Inventory inv;
  inv.items[0x30] = {snap::ItemStack{.count = 2, .extra = {.condition = 0.25f}}, snap::ItemStack{.count = 1}};
  sim::insert_items(inv, 0x10, 1, sim::ItemExtra{.equipped = true});
  sim::sync_equipped_index(inv, 0x10);
  inv.items[0x20].push_back(snap::ItemStack{.count = 0});
  EXPECT_EQ(inventory_items(inv), (std::vector<std::pair<FormId, bool>>{{0x10, true}, {0x30, false}}));
  EXPECT_EQ(item_condition(0x30, inv), 0.25f);
  EXPECT_EQ(item_condition(0x10, inv), 1.0f);
  EXPECT_EQ(item_condition(0x40, inv), std::nullopt);
}

TEST(ReferenceCenter, PositionMovedToTheMiddleOfTheBounds) {
  DataParts p;
  p.data.i16_sextuples[STATUE] = {-10, 0, 0, 30, 20, 101};
  p.place(STATUE_REF, STATUE, "REFR", CELL).pos = {100, 200, 300};
  p.place(BARE_REF, BARE, "REFR", CELL).pos = {1, 2, 3};
  DataGame g(p);
  EXPECT_EQ(reference_center(g.game, STATUE_REF), (std::array<float, 3>{110, 210, 350.5}));
  EXPECT_EQ(reference_center(g.game, BARE_REF), (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(reference_center(g.game, 0x8FFF), std::nullopt);
}

TEST(LightAmountAt, BaseLevelThenEachLightInReach) {
  LightState state;
  state.base_levels = {0.25, 0.5};
  EXPECT_EQ(light_amount_at(state, {0, 0, 0}), (LightAmount{50, 50}));
  state.selector = 1;
  EXPECT_EQ(light_amount_at(state, {0, 0, 0}), (LightAmount{25, 25}));
  state.lights = {{0, 0, 0, 10, 2}, {100, 0, 0, 10, 9}};
  // At distance 5 of the first light: (1 - 0.25) × 2; the second is out of reach.
  EXPECT_EQ(light_amount_at(state, {3, 4, 0}), (LightAmount{100, 175}));
  state.base_levels = {-3, 0};
  EXPECT_EQ(light_amount_at(state, {10, 0, 0}), (LightAmount{0, -300}));
}

}  // namespace
}  // namespace ziz::game
