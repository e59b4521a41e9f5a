/*
 * Checks the form type filter, the stack lookup and the float reader of the list helpers. The
 * first two use a small data set with one weapon, one ingestible and one miscellaneous item; the
 * float reader needs no game at all.
 */
#include "ziz/game/extender/gaps/list_operations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;

// UNKNOWN gets no type in parts(), and it also serves as a reference the world does not hold.
constexpr FormId PISTOL = 0x100, STIMPAK = 0x103, TOY = 0x8601, UNKNOWN = 0x86FF;

testing::DataParts parts() {
  testing::DataParts p;
  p.add_record(TOY, "MISC", {});
  p.set_type(PISTOL, "WEAP");
  p.set_type(STIMPAK, "ALCH");
  return p;
}

TEST(GapsListOperations, ItemsOfOneFormType) {
  testing::DataGame g(parts());
  const std::vector<FormId> items{TOY, PISTOL, UNKNOWN, STIMPAK};
  EXPECT_EQ(items_of_type(items, 40, g.game), std::vector<ScriptValue>{ScriptValue::ref(PISTOL)});
  EXPECT_EQ(items_of_type(items, 31, g.game), std::vector<ScriptValue>{ScriptValue::ref(TOY)});
  EXPECT_EQ(items_of_type(items, 0, g.game).size(), items.size());  // 0 keeps every id, in order
  EXPECT_TRUE(items_of_type(items, 99, g.game).empty());
  // A clone, and a clone of it, are of the type of the form they come from.
  constexpr FormId CLONE = 0xFF000001, CLONE_OF_CLONE = 0xFF000002;
  // The second clone takes two steps to its type: 0xFF000002 to 0xFF000001 to 0x100, a weapon,
  // which is type 40.
  g.game.instance_parents = {{CLONE, PISTOL}, {CLONE_OF_CLONE, CLONE}};
  const std::vector<FormId> clones{CLONE, TOY, CLONE_OF_CLONE};
  EXPECT_EQ(items_of_type(clones, 40, g.game),
            (std::vector<ScriptValue>{ScriptValue::ref(CLONE), ScriptValue::ref(CLONE_OF_CLONE)}));
}

TEST(GapsListOperations, StackStateOfTheFirstStackConsidered) {
  testing::DataGame g(parts());
  ASSERT_TRUE(sim::add_item(g.game.sim, PLAYER_REF, PISTOL, 2, sim::AddCondition::keep()));
  std::vector<sim::ItemStack>& stacks = (*sim::inventory_mut(g.game.sim, PLAYER_REF))->items.at(PISTOL);
  // Leaves exactly one stack, however the two pistols were stacked when added.
  stacks.resize(1);
  stacks[0].extra.condition = 0.5f;
  stacks[0].extra.mods = 5;
  EXPECT_EQ(item_stack_state(g.game.sim, PLAYER_REF, PISTOL, false), (ItemStackState{0.5f, 5}));
  // Only an unequipped stack: the equipped-only walk finds nothing.
  EXPECT_EQ(item_stack_state(g.game.sim, PLAYER_REF, PISTOL, true), ItemStackState{});
  sim::ItemStack worn = stacks[0];
  worn.extra.equipped = true;
  worn.extra.condition.reset();
  worn.extra.mods = 2;
  // The worn stack goes second, so the equipped-only lookup must pass over the first. Its mods of
  // 2 and missing condition tell it apart from the first stack's 5 and 0.5.
  stacks.push_back(worn);
  EXPECT_EQ(item_stack_state(g.game.sim, PLAYER_REF, PISTOL, true), (ItemStackState{std::nullopt, 2}));
  EXPECT_EQ(item_stack_state(g.game.sim, PLAYER_REF, STIMPAK, false), ItemStackState{});
  EXPECT_EQ(item_stack_state(g.game.sim, UNKNOWN, PISTOL, false), ItemStackState{});
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->deleted = true;
  // The inventory is still in place here; the deleted flag alone empties the answer.
  EXPECT_EQ(item_stack_state(g.game.sim, PLAYER_REF, PISTOL, false), ItemStackState{});
}

TEST(GapsListOperations, ArgumentsAsFloats) {
  const std::vector<ScriptValue> args{ScriptValue::num(1.5), ScriptValue::str("2"), ScriptValue::num(1e300),
                                      ScriptValue::ref(7)};
  // Six values are asked of four arguments, so positions 4 and 5 have nothing behind them.
  const std::vector<float> v = args_as_floats(args, 0, 6);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0], 1.5f);
  EXPECT_EQ(v[1], 0.0f);  // a text is no number
  EXPECT_TRUE(std::isinf(v[2]));
  for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(v[i], 0.0f) << i;  // a reference, then missing arguments
  // Starting at 2 puts the third argument first in the result.
  EXPECT_EQ(args_as_floats(args, 2, 1), std::vector<float>{static_cast<float>(1e300)});
}

}  // namespace
}  // namespace ziz::game
