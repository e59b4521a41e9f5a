/*
 * These tests call the shared query and easing operations directly on hand-built data, with no
 * script dispatcher between. The inventory and easing checks need only plain values, while the
 * others build a DataGame from DataParts and then write game state such as quests, cursor traits
 * and radius overrides into it. Each test owns its game, but within a test later expectations
 * depend on the writes above them, so the order of statements matters.
 */
#include "ziz/game/extender/game_state_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/data_fixture.hpp"
#include "ziz/game/menus/hud_bar_ease.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;
namespace sample = testing::sample;

// UNTYPED is given no record type in the sorting test, so it can only come out among the forms of
// other types.
constexpr FormId WEAPON_A = 0x7400, WEAPON_B = 0x7401, MISC = 0x7402, NOTE = 0x7403, UNTYPED = 0x7404;
constexpr FormId LAMP = 0x7410, FIRE = 0x7411, CANDLE = 0x7414;

TEST(SharedOperations, EquippedStacksUniqueItemsQuestsAndMarkers) {
  sim::Inventory inv;
  sim::ItemStack plain{2, {}};
  sim::ItemStack worn{1, {}};
  worn.extra.equipped = true;
  worn.extra.condition = 0.5f;
  worn.extra.mods = 3;
  sim::ItemStack worn_whole{1, {}};
  worn_whole.extra.equipped = true;
  // The unequipped stack stands first and must be skipped. Of the two equipped ones the earlier
  // wins, which gives condition 0.5 and mods 3 instead of 1.0 and 0.
  inv.items[WEAPON_A] = {plain, worn, worn_whole};
  inv.items[WEAPON_B] = {worn_whole};
  inv.items[MISC] = {plain};
  EXPECT_EQ(equipped_stack_info(inv, WEAPON_A), (EquippedStack{0.5, 3}));  // the first equipped stack
  // An equipped stack with no stored condition reads as whole, 1.0.
  EXPECT_EQ(equipped_stack_info(inv, WEAPON_B), (EquippedStack{1.0, 0}));
  EXPECT_EQ(equipped_stack_info(inv, MISC), std::nullopt);
  EXPECT_EQ(equipped_stack_info(inv, NOTE), std::nullopt);

  DataGame g(DataParts{});
  g.game.unique_items.insert(sample::PISTOL);
  EXPECT_TRUE(is_item_unique(g.game, sample::PISTOL_REF));  // the reference's base
  EXPECT_TRUE(is_item_unique(g.game, sample::PISTOL));
  EXPECT_FALSE(is_item_unique(g.game, sample::HAT));

  g.game.quests[0x7420].failed = true;
  g.game.quests[0x7421].completed = true;
  EXPECT_TRUE(quest_failed(g.game, 0x7420));
  EXPECT_FALSE(quest_failed(g.game, 0x7421));
  // 0x7422 has no quest entry, and a missing entry counts as not failed.
  EXPECT_FALSE(quest_failed(g.game, 0x7422));

  const snap::FormTable<std::string> names{{LAMP, "Lamp Post"}};
  const std::string renamed = "Home";
  // A name passed by pointer wins over the table; null falls back to the table.
  EXPECT_EQ(map_marker_name(&renamed, names, LAMP), "Home");
  EXPECT_EQ(map_marker_name(nullptr, names, LAMP), "Lamp Post");
  EXPECT_EQ(map_marker_name(nullptr, names, FIRE), std::nullopt);
}

TEST(SharedOperations, SortingFormsByType) {
  DataParts p;
  p.set_type(WEAPON_A, "WEAP");
  p.set_type(WEAPON_B, "WEAP");
  p.set_type(MISC, "MISC");
  p.set_type(NOTE, "NOTE");
  DataGame g(p);
  const std::vector<FormId> ids{WEAPON_A, MISC, UNTYPED, WEAPON_B, NOTE};
  const auto sorted = [&](std::vector<std::int32_t> types) {
    std::vector<ScriptValue> out;
    // The types share one output, so their order in the argument decides the order of the groups.
    for (std::int32_t t : types) collect_forms_of_type(g.game, ids, t, out);
    collect_forms_of_other_types(g.game, ids, types, out);
    std::vector<FormId> got;
    for (const ScriptValue& v : out) got.push_back(v.as_ref()->id);
    return got;
  };
  // Each wanted type from the last id to the first, then the rest in order.
  EXPECT_EQ(sorted({40}), (std::vector<FormId>{WEAPON_B, WEAPON_A, MISC, UNTYPED, NOTE}));
  // Type 49 yields NOTE, then 31 yields MISC, and the three ids left keep the order they have in
  // ids.
  EXPECT_EQ(sorted({49, 31}), (std::vector<FormId>{NOTE, MISC, WEAPON_A, UNTYPED, WEAPON_B}));
  EXPECT_EQ(sorted({}), ids);
}

TEST(SharedOperations, EasingShapes) {
  struct Case {
    double duration;
    std::uint8_t shape;
    double elapsed, value;
  };
  // Each row is duration, shape, elapsed time and expected value on the way from 0 to 10. In the
  // first row shape 1 is at 5 after 0.5, halfway up its rise.
  const Case cases[] = {
      {6, 1, 0.5, 5}, {6, 1, 3, 10}, {6, 1, 5.5, 5}, {6, 1, 6, 0}, {6, 1, 7, 0},  // in and out
      {2, 2, 0.5, 5}, {2, 2, 1, 10}, {2, 2, 1.5, 5}, {2, 2, 2, 0},                 // triangle
      {2, 3, 3, 5},   {2, 0, 3, 10}, {2, 0, 1, 5},                                  // sawtooth, once
      {0, 2, 5, 10},  {0, 1, 5, 0},  {-1, 0, 5, 10},                                // no duration
      {2, 0, -1, 0},  {2, 2, -0.5, 0}, {6, 1, -1, 0},                               // before the start
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(hud_bar_ease(0, 10, c.duration, c.shape, c.elapsed), c.value)
        << "shape " << int(c.shape) << " duration " << c.duration << " at " << c.elapsed;
}

TEST(SharedOperations, TweenChannels) {
  DataGame g(DataParts{});
  CursorTrait& tween = g.game.cursor_traits[3];
  // The tween runs from 0 to 10 over 6 with shape 1, starting at time 100, and 7 is the stored
  // value. Time 103 is thus 3 elapsed and gives 10, and 100.5 is 0.5 elapsed and gives 5.
  tween = {CursorTrait::Mode::Gradual, 0, 10, 6, 1, 100, 7};
  EXPECT_DOUBLE_EQ(tween_channel_value(g.game, 3, 103, true), 10);
  EXPECT_DOUBLE_EQ(tween_channel_value(g.game, 3, 100.5, true), 5);
  EXPECT_DOUBLE_EQ(tween_channel_value(g.game, 3, 103, false), 7);  // the stored value
  tween.mode = CursorTrait::Mode::Plain;
  EXPECT_DOUBLE_EQ(tween_channel_value(g.game, 3, 103, true), 7);
  EXPECT_DOUBLE_EQ(tween_channel_value(g.game, 6, 0, false), 0);
  // Traits 1 and 2 start unset and answer their fallbacks; trait 0 has none.
  g.game.cursor_trait_fallbacks = {11, 22};
  // NAN marks a trait as unset, and without a fallback it comes back as it is.
  g.game.cursor_traits[0].value = NAN;
  EXPECT_DOUBLE_EQ(tween_channel_value(g.game, 1, 0, false), 11);
  EXPECT_DOUBLE_EQ(tween_channel_value(g.game, 2, 0, true), 22);
  EXPECT_TRUE(std::isnan(tween_channel_value(g.game, 0, 0, false)));
}

// A reference's light radius: the one scripts set, else its placed one.
TEST(SharedOperations, ReferenceRadius) {
  DataParts p;
  p.place(CANDLE, sample::ROCK, "REFR", sample::CELL).extras.edit().radius = 30.0f;
  p.place(LAMP, sample::ROCK, "REFR", sample::CELL);
  DataGame g(std::move(p));
  EXPECT_EQ(reference_radius(g.game, CANDLE), 30.0f);
  EXPECT_EQ(reference_radius(g.game, LAMP), std::nullopt);
  // An id that names no reference answers like one without a radius.
  EXPECT_EQ(reference_radius(g.game, 0x7FFFFF), std::nullopt);
  g.game.radius_overrides.insert_or_assign(LAMP, 15.0f);
  EXPECT_EQ(reference_radius(g.game, LAMP), 15.0f);
}

}  // namespace
}  // namespace ziz::game
