#include "ziz/game/extender/nvse_refs/nvse_refs_commands.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/game_fixture.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace {

using script::CommandResult;
using script::ScriptValue;

CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

constexpr FormId BOX = 0x00D20001, BOX_REF = 0x00D20002, OWNED_REF = 0x00D20003, OUT_REF = 0x00D20004,
                 OUTSIDE = 0x00D20005, WORLD = 0x00D20006, KEY = 0x00D20007, TRADER = 0x00D20008,
                 GUILD = 0x00D20009;

testing::DataParts refs_parts() {
  testing::DataParts p;
  p.add_record(BOX, "CONT", {});
  p.set_type(KEY, "KEYM");
  p.place(BOX_REF, BOX, "REFR", testing::sample::INTERIOR);
  p.place(OWNED_REF, BOX, "REFR", testing::sample::INTERIOR).owner = GUILD;
  p.place(OUT_REF, BOX, "REFR", OUTSIDE);
  p.world.cell_worldspaces.insert_or_assign(OUTSIDE, WORLD);
  return p;
}

struct RefsGame : ::testing::Test {
  testing::DataGame g{refs_parts()};
  CommandResult run(std::string_view name, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), {});
  }
};

TEST_F(RefsGame, NextRefHandsOutTheWalkOnce) {
  EXPECT_EQ(run("getnextref"), ref(0));
  module_state(g.game).data.ref_walk = {BOX_REF, OUT_REF};
  EXPECT_EQ(run("getnextref"), ref(BOX_REF));
  EXPECT_EQ(run("getnextref", OUT_REF), ref(OUT_REF));  // one walk whoever asks
  EXPECT_EQ(run("getnextref"), ref(0));
  EXPECT_TRUE(module_state(g.game).data.ref_walk.empty());
}

TEST_F(RefsGame, OwnerOfPlacedLiveAndInventoryReferences) {
  EXPECT_EQ(run("getowner"), ref(0));
  EXPECT_EQ(run("getowner", BOX_REF), ref(0));
  EXPECT_EQ(run("getowner", OWNED_REF), ref(GUILD));
  EXPECT_EQ(run("getowner", 0x00D2FFFF), ref(0));
  // Once live, the world's owner speaks, also for having none.
  sim::ref_mut(g.game.sim, OWNED_REF).value()->extra.owner = std::nullopt;
  EXPECT_EQ(run("getowner", OWNED_REF), ref(0));
  sim::ref_mut(g.game.sim, BOX_REF).value()->extra.owner = TRADER;
  EXPECT_EQ(run("getowner", BOX_REF), ref(TRADER));

  // An inventory reference: the container's first stack of the item, else
  // the inventory reference's own (none).
  sim::RefState* box = sim::ref_mut(g.game.sim, BOX_REF).value();
  box->inventory.emplace();
  g.game.temp_inventory_refs = {{BOX_REF, KEY}};
  EXPECT_EQ(run("getowner", 0xFE400000), ref(0));
  box->inventory->items[KEY] = {snap::ItemStack{1, {.owner = GUILD}}, snap::ItemStack{1, {.owner = TRADER}}};
  EXPECT_EQ(run("getowner", 0xFE400000), ref(GUILD));
  EXPECT_EQ(run("getowner", 0xFE400001), ref(0));  // no such slot
}

TEST_F(RefsGame, ParentWorldspaceAndPermanence) {
  EXPECT_EQ(run("getparentworldspace", OUT_REF), ref(WORLD));
  EXPECT_EQ(run("getparentworldspace", BOX_REF), ref(0));  // an interior
  EXPECT_EQ(run("getparentworldspace"), ref(0));
  EXPECT_EQ(run("getparentworldspace", 0x00D2FFFF), ref(0));
  EXPECT_EQ(run("ispersistent"), CommandResult{ScriptValue::num(0)});
  EXPECT_EQ(run("ispersistent", PLAYER_REF), CommandResult{ScriptValue::num(1)});
}

}  // namespace
}  // namespace ziz::game
