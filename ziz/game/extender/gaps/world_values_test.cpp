/*
 * Checks the climate, image space and climate hour lookups on a small made-up set of worldspaces,
 * cells and climates. The records are built once in parts(), and the fixture then moves the player
 * between cells or plants edits, so each test states only what differs. The climate in force is
 * read through the script commands themselves, which covers their dispatch along with the lookups.
 * Steps within a test build on one another, so their order matters.
 */
#include "ziz/game/extender/gaps/world_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId CHILD = 0x7600, PARENT = 0x7601, ORPHAN = 0x7602, SELFISH = 0x7603, OTHER_SPACE = 0x7604;
constexpr FormId CHAIN = 0x7610;  // CHAIN .. CHAIN + 4: each takes its climate from the next
constexpr FormId OWN_CLIMATE = 0x7620, PARENT_CLIMATE = 0x7621, EDITED_CLIMATE = 0x7622, BOUND = 0x7623;
constexpr FormId CHILD_CELL = 0x7630, OTHER_CELL = 0x7631, INTERIOR = 0x7632, CELL_CLONE = 0xFF000700;
constexpr FormId SPACE = 0x7640, TABLE_SPACE = 0x7641;

std::string hex(FormId id) { return fmt::format("\"0x{:08X}\"", id); }

DataParts parts() {
  DataParts p;
  // The parent and PNAM are optional so that a worldspace can lack either subrecord, not merely
  // hold a zero.
  const auto space = [&](FormId id, std::optional<FormId> parent, std::optional<std::int64_t> pnam, FormId climate) {
    std::vector<std::pair<std::string, std::string>> subs{{"CNAM", hex(climate)}};
    if (parent) subs.emplace_back("WNAM", hex(*parent));
    if (pnam) subs.emplace_back("PNAM", std::to_string(*pnam));
    p.add_record(id, "WRLD", subs);
  };
  // The extra bit 1 shows that PNAM is masked, not compared whole.
  space(CHILD, PARENT, 16 | 1, OWN_CLIMATE);
  space(PARENT, std::nullopt, std::nullopt, PARENT_CLIMATE);
  space(ORPHAN, OWN_CLIMATE, 16, OWN_CLIMATE);  // its parent is no worldspace
  space(SELFISH, SELFISH, 16, OWN_CLIMATE);
  space(OTHER_SPACE, std::nullopt, 32, OWN_CLIMATE);
  // The last link names 0x7615, which has no record, so the chain ends there. The climates from
  // 0x7700 on have no records either.
  for (FormId i = 0; i < 5; ++i) space(CHAIN + i, CHAIN + i + 1, 16, 0x7700 + i);
  // The three fields take three shapes: a plain number, an object with a value, and a text that is
  // no number.
  for (FormId c : {OWN_CLIMATE, PARENT_CLIMATE, EDITED_CLIMATE, BOUND})
    p.add_record(c, "CLMT", {{"TNAM", R"({"sunrise_begin":36,"sunset_end":{"value":120,"set":["x"]},"moons":"x"})"}});
  p.add_record(CHILD_CELL, "CELL", {{"XCIM", hex(SPACE)}});
  p.add_record(OTHER_CELL, "CELL", {});
  p.add_record(INTERIOR, "CELL", {});
  p.add_record(SPACE, "IMGS", {});
  // INTERIOR gets no entry here, and that alone makes it an interior.
  p.world.cell_worldspaces.insert_or_assign(CHILD_CELL, CHILD);
  p.world.cell_worldspaces.insert_or_assign(OTHER_CELL, OTHER_SPACE);
  return p;
}

struct Worlds : DataGame {
  // Makes CELL_CLONE a clone whose source is CHILD_CELL.
  Worlds() : DataGame(parts()) { game.instance_parents[CELL_CLONE] = CHILD_CELL; }
  void stand_in(std::optional<FormId> cell) { (*sim::ref_mut(game.sim, PLAYER_REF))->cell = cell; }
  void edit_climate(FormId space, FormId value) {
    // Writes the overlay directly under the key climate_of asks for; another spelling of the key
    // would not be found.
    game.field_edits.values.insert_or_assign(FieldKey{space, "CNAM/"}, script::ScriptValue::ref(value));
  }
  std::optional<FormId> climate_of(FormId space, bool edits_only = false) {
    return worldspace_form_field(game, space, "CNAM/", "CNAM", "CLMT", WORLDSPACE_USES_PARENT_CLIMATE, edits_only);
  }
};

TEST(WorldspaceFormField, ParentsSelfLinksAndTheChainLimit) {
  Worlds g;
  EXPECT_EQ(g.climate_of(CHILD), PARENT_CLIMATE);
  EXPECT_EQ(g.climate_of(ORPHAN), OWN_CLIMATE);
  EXPECT_EQ(g.climate_of(SELFISH), OWN_CLIMATE);
  EXPECT_EQ(g.climate_of(OTHER_SPACE), OWN_CLIMATE);  // it takes its image space only
  // The fifth worldspace of the chain is never read: the fourth's own.
  EXPECT_EQ(g.climate_of(CHAIN), 0x7703u);
  // Started one link later, the walk's fourth worldspace is CHAIN + 4. Its parent is no
  // worldspace, so its own climate 0x7704 comes back.
  EXPECT_EQ(g.climate_of(CHAIN + 1), 0x7704u);
  EXPECT_EQ(g.climate_of(OWN_CLIMATE), std::nullopt);  // no worldspace
  // No edit exists yet, so the parent's record value ends the search with none.
  EXPECT_EQ(g.climate_of(CHILD, true), std::nullopt);

  // Edits: only a reference to a climate counts, and in edits-only mode
  // it is found up the chain.
  g.edit_climate(PARENT, SPACE);
  // SPACE is an image space, so the edit is passed over and the record's climate stands.
  EXPECT_EQ(g.climate_of(CHILD), PARENT_CLIMATE);
  g.edit_climate(PARENT, 0);
  EXPECT_EQ(g.climate_of(PARENT), PARENT_CLIMATE);
  g.edit_climate(PARENT, EDITED_CLIMATE);
  EXPECT_EQ(g.climate_of(CHILD), EDITED_CLIMATE);
  EXPECT_EQ(g.climate_of(CHILD, true), EDITED_CLIMATE);
  EXPECT_EQ(g.climate_of(ORPHAN, true), std::nullopt);
}

// The climates in force are the ones the climate commands set, read by
// GetCurrentClimate as a script calls it.
TEST(CurrentClimate, ForcedBoundAndInteriors) {
  Worlds g;
  const auto run = [&](std::string_view name, std::vector<script::ScriptValue> args = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  };
  const auto current = [&] { return run("getcurrentclimate"); };
  const auto ref = [](FormId id) { return script::CommandResult{script::ScriptValue::ref(id)}; };
  g.stand_in(CHILD_CELL);
  EXPECT_EQ(current(), ref(PARENT_CLIMATE));
  // The climate just answered came from a record, which is no override.
  EXPECT_EQ(climate_override(g.game), std::nullopt);
  // Set in one worldspace, in force only there.
  g.stand_in(OTHER_CELL);
  // The command binds to the worldspace the player is in at the call, so the move to OTHER_CELL
  // has to come first.
  run("setcurrentclimate", {script::ScriptValue::ref(BOUND)});
  EXPECT_EQ(current(), ref(BOUND));
  g.stand_in(CHILD_CELL);
  EXPECT_EQ(current(), ref(PARENT_CLIMATE));
  // The binding outlasts the player's leaving and applies again on return.
  g.stand_in(OTHER_CELL);
  EXPECT_EQ(current(), ref(BOUND));
  // Forced: everywhere outdoors.
  g.stand_in(CHILD_CELL);
  run("forceclimate", {script::ScriptValue::ref(EDITED_CLIMATE)});
  EXPECT_EQ(current(), ref(EDITED_CLIMATE));
  g.stand_in(INTERIOR);
  EXPECT_EQ(current(), ref(0));
  // The override still holds indoors, so the empty answer above comes from the missing worldspace,
  // not from a lifted climate.
  EXPECT_EQ(climate_override(g.game), EDITED_CLIMATE);
  g.stand_in(std::nullopt);
  EXPECT_EQ(current(), ref(0));
  // A form that is no climate lifts the forced one.
  g.stand_in(CHILD_CELL);
  run("forceclimate", {script::ScriptValue::ref(SPACE)});
  EXPECT_EQ(current(), ref(PARENT_CLIMATE));
}

TEST(CellImageSpace, TheTableUnderTheIdThenTheSourceThenTheRecord) {
  Worlds g;
  EXPECT_EQ(cell_image_space(g.game, CHILD_CELL), SPACE);
  // The clone has no table entry yet, so the record of its source answers.
  EXPECT_EQ(cell_image_space(g.game, CELL_CLONE), SPACE);
  EXPECT_EQ(cell_image_space(g.game, OTHER_CELL), std::nullopt);
  EXPECT_EQ(cell_image_space(g.game, CHILD), std::nullopt);  // no cell
  g.game.forms.cell_image_spaces[CHILD_CELL] = TABLE_SPACE;
  // An entry for the source serves the clone as long as the clone has none of its own.
  EXPECT_EQ(cell_image_space(g.game, CELL_CLONE), TABLE_SPACE);
  g.game.forms.cell_image_spaces[CELL_CLONE] = 0x1234;
  // 0x1234 names no record here, so the table's value comes back without a type check.
  EXPECT_EQ(cell_image_space(g.game, CELL_CLONE), 0x1234u);
}

TEST(ClimateHours, TensOfMinutesAsHours) {
  Worlds g;
  // 36 / 6 is 6 hours, and 120 / 6 below is 20.
  EXPECT_EQ(climate_hours(g.game, OWN_CLIMATE, "sunrise_begin"), 6.0);
  EXPECT_EQ(climate_hours(g.game, OWN_CLIMATE, "sunset_end"), 20.0);
  EXPECT_EQ(climate_hours(g.game, OWN_CLIMATE, "moons"), 0.0);
  // A worldspace has no TNAM, and the missing field reads as 0.
  EXPECT_EQ(climate_hours(g.game, CHILD, "sunrise_begin"), 0.0);
}

}  // namespace
}  // namespace ziz::game
